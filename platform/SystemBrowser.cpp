/*
 * Decides which addresses count as web addresses and holds the installed browser. The browser sits
 * in a function-local static that starts as a recording one, and installing null puts a fresh
 * recording one back, with an empty list.
 */
#include "platform/SystemBrowser.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {
std::shared_ptr<SystemBrowser>& Installed() {
    static std::shared_ptr<SystemBrowser> browser = std::make_shared<RecordingSystemBrowser>();
    return browser;
}

// The size test must come first: std::equal reads prefix.size() characters from text without
// checking its end.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}
}  // namespace

bool SystemBrowser::IsWebAddress(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
    // No blanks or control characters anywhere: the browser would read them differently from us.
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters.
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

SystemBrowser& SystemBrowser::Instance() {
    return *Installed();
}

void SystemBrowser::Install(std::shared_ptr<SystemBrowser> browser) {
    Installed() = browser ? std::move(browser) : std::make_shared<RecordingSystemBrowser>();
}

}  // namespace platform
