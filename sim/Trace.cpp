#include "sim/Trace.h"

#include "engine/Time.h"
#include "platform/Json.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

namespace sim {
namespace {

// The widest kind the program traces ("manipulation"): the fields of every line start in one column.
constexpr int kKindWidth = 12;

std::string Text(const TraceValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* d = std::get_if<double>(&v)) {
        std::ostringstream o;
        o << *d;
        return o.str();
    }
    if (auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    return std::get<bool>(v) ? "true" : "false";
}

// Where a rich-text tag that begins at `at` ends (one past its ">"), or npos: "<b>", "</color>",
// "<color=orange>", "<#A8A8A8>", "<link='0'>". Only the toolkit's own tags: "<data>" or "a < b" are text.
size_t TagEnd(std::string_view text, size_t at) {
    static constexpr std::string_view kTags[] = {
        "align",     "alpha",     "b",         "br",          "color",   "cspace",  "font",    "i",      "indent",
        "link",      "mark",      "material",  "mspace",      "nobr",    "pos",     "rotate",  "s",      "size",
        "space",     "style",     "sub",       "sup",         "u",       "voffset", "width",   "margin", "line-height",
        "lowercase", "uppercase", "smallcaps", "line-indent", "noparse", "sprite",  "gradient"};
    size_t i = at + 1;
    if (i < text.size() && text[i] == '/') ++i;
    size_t close = text.find_first_of("<>\n", i);
    if (close == std::string_view::npos || text[close] != '>') return std::string_view::npos;
    std::string_view inside = text.substr(i, close - i);
    if (inside.starts_with('#')) return close + 1;
    std::string_view name = inside.substr(0, inside.find_first_of("= "));
    return std::ranges::find(kTags, name) != std::end(kTags) ? close + 1 : std::string_view::npos;
}

}  // namespace

std::string Trace::Plain(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t end = text[i] == '<' ? TagEnd(text, i) : std::string_view::npos;
        if (end != std::string_view::npos) {
            i = end;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void Trace::Emit(std::string_view kind, const TraceFields& fields) {
    Emit(engine::Time::unscaledTime(), kind, fields);
}

void Trace::Emit(double t, std::string_view kind, const TraceFields& fields) {
    // The app's texts carry its rich-text tags; the trace gives them as the user reads them.
    TraceFields plain = fields;
    for (auto& [key, value] : plain)
        if (auto* text = std::get_if<std::string>(&value); text && text->find('<') != std::string::npos)
            *text = Plain(*text);
    std::string line = pretty_ ? PrettyLine(t, kind, plain) : JsonLine(t, kind, plain);
    std::lock_guard lock(mutex_);
    out_ << line << '\n';
    out_.flush();
    // A reader that has gone (a closed pipe) ends the run, as it ends any command-line tool.
    if (!out_ && onWriteFailed_) onWriteFailed_();
    ++lines_;
    if (listener_) listener_(line);
    for (auto& [k, n] : counts_)
        if (k == kind) return void(++n);
    counts_.emplace_back(std::string(kind), 1);
}

std::string Trace::JsonLine(double t, std::string_view kind, const TraceFields& fields) const {
    std::vector<std::pair<std::string, platform::JsonScalar>> members;
    members.emplace_back("t", std::round(t * 1000) / 1000);
    members.emplace_back("kind", std::string(kind));
    for (auto& field : fields)
        std::visit([&](auto& v) { members.emplace_back(field.first, platform::JsonScalar(v)); }, field.second);
    return platform::JsonLine(members);
}

std::string Trace::PrettyLine(double t, std::string_view kind, const TraceFields& fields) const {
    std::ostringstream o;
    o << std::fixed << std::setprecision(3) << std::setw(9) << t << "  " << std::left << std::setw(kKindWidth) << kind
      << "  ";
    bool first = true;
    for (auto& [key, value] : fields) {
        if (!first) o << "  ";
        first = false;
        // One happening a line: line breaks inside a text print as blanks.
        std::string text = Text(value);
        std::ranges::replace(text, '\n', ' ');
        o << key << "=" << text;
    }
    return o.str();
}

void Trace::SetListener(std::function<void(const std::string& line)> listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

size_t Trace::count(std::string_view kind) const {
    std::lock_guard lock(mutex_);
    for (auto& [k, n] : counts_)
        if (k == kind) return n;
    return 0;
}

size_t Trace::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

}  // namespace sim
