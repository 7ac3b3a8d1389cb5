#include "sim/Trace.h"

#include "engine/Time.h"
#include "platform/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

namespace sim {
namespace {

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

}  // namespace

void Trace::Emit(std::string_view kind, const TraceFields& fields) {
    Emit(engine::Time::unscaledTime(), kind, fields);
}

void Trace::Emit(double t, std::string_view kind, const TraceFields& fields) {
    std::string line = pretty_ ? PrettyLine(t, kind, fields) : JsonLine(t, kind, fields);
    std::lock_guard lock(mutex_);
    out_ << line << '\n';
    out_.flush();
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
    o << std::fixed << std::setprecision(3) << std::setw(9) << t << "  " << std::left << std::setw(10) << kind;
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
