/*
 * Turns the collected pictures into one string of HTML and puts that string on disk. Write gets
 * the whole page from Html before it sends a byte to the file. Html walks the pictures in the
 * order they were added, passing names, notes and trace lines through Escaped and file names
 * through Link. Neither method changes the pictures, so the page can be built again after more are
 * added.
 */
#include "app/ContactSheet.h"

#include <cctype>
#include <cstdio>
#include <fstream>

namespace zelto::app {
namespace {

// Works in a single pass over the input, so the ampersand of a replacement just written is not
// escaped a second time. The apostrophe passes unchanged, so an attribute that holds the result
// must stand in double quotes, as those in Html do.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// File names are our own (letters, digits, "-", "_", "."), yet a link keeps to what a path may hold.
std::string Link(const std::string& file) {
    std::string out;
    // The loop variable is unsigned because std::isalnum is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    for (unsigned char c : file) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            // A percent sign, two hex digits and the terminator fill the four bytes exactly: a
            // space becomes %20.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:16px;background:#f4f4f4;color:#222}"
    "h1{font-size:20px}"
    ".pic{display:inline-block;vertical-align:top;width:290px;margin:0 12px 18px 0;background:#fff;"
    "padding:8px;border-radius:6px;box-shadow:0 1px 3px #0003}"
    ".pic img{width:270px;height:480px;object-fit:contain;background:#000;display:block;margin:auto}"
    ".head{font-size:13px;margin:6px 0}.num{font-weight:bold}.time{color:#666;float:right}"
    ".note{font-size:12px;color:#a40}details{font-size:11px}pre{white-space:pre-wrap;word-break:break-all;max-height:"
    "260px;overflow:auto;"
    "background:#f8f8f8;margin:4px 0;padding:4px}";

}  // namespace

std::string ContactSheet::Html(const std::string& title) const {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Escaped(title) +
                       "</title>\n<style>" + kStyle + "</style></head>\n<body>\n<h1>" + Escaped(title) + " (" +
                       std::to_string(pictures_.size()) + " pictures)</h1>\n";
    for (const auto& p : pictures_) {
        char number[16], time[32];
        // Padded to three digits at least: 7 gives 007 and the element id p007, while 1000 keeps
        // its four digits.
        std::snprintf(number, sizeof number, "%03d", p.number);
        std::snprintf(time, sizeof time, "t=%.3f s", p.time);
        page += "<div class=\"pic\" id=\"p" + std::string(number) + "\">\n<a href=\"" + Link(p.file) +
                "\"><img src=\"" + Link(p.file) + "\" alt=\"" + Escaped(p.name) +
                "\" loading=\"lazy\"></a>\n<div class=\"head\"><span " + "class=\"num\">" + number + "</span> " +
                Escaped(p.name) + " <span class=\"time\">" + time + "</span></div>\n" +
                (p.note.empty() ? std::string() : "<div class=\"note\">" + Escaped(p.note) + "</div>\n") +
                "<details><summary>" + std::to_string(p.trace.size()) + " trace lines</summary><pre>";
        for (const auto& line : p.trace) page += Escaped(line) + "\n";
        page += "</pre></details>\n</div>\n";
    }
    page += "</body></html>\n";
    return page;
}

engine::Result<std::filesystem::path> ContactSheet::Write(const std::filesystem::path& folder) const {
    std::filesystem::path file = folder / "index.html";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string page = Html("Zelto screen pictures");
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    // Closing comes before the check because buffered bytes may fail only when they are flushed. A
    // file that could not be opened is caught here too, since the stream stays failed.
    out.close();
    if (!out) return engine::MakeError(engine::ErrorKind::Io, "contact sheet not written to " + file.string());
    return file;
}

}  // namespace zelto::app
