#include "platform/JsonPieces.h"

#include <cstring>

namespace platform {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The comma just before `at` (white space aside) when "}" comes just before it, else kNone.
size_t CommaAfterObject(std::string_view text, size_t at) {
    size_t i = at;
    while (i > 0 && IsSpace(text[i - 1])) --i;
    if (i == 0 || text[i - 1] != ',') return kNone;
    size_t comma = i - 1;
    i = comma;
    while (i > 0 && IsSpace(text[i - 1])) --i;
    return i > 0 && text[i - 1] == '}' ? comma : kNone;
}

// Where the array `member` holds its first element, and that element's "{" and quoted first key (`lead`);
// kNone where the text has no such array.
size_t FirstElement(std::string_view text, std::string_view member, std::string_view& lead) {
    constexpr size_t kLongestKey = 64;
    std::string opening = "\"" + std::string(member) + "\":";
    for (size_t at = 0; at < text.size();) {
        const void* hit = ::memmem(text.data() + at, text.size() - at, opening.data(), opening.size());
        if (!hit) return kNone;
        size_t found = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        at = found + 1;
        size_t open = found + opening.size();
        while (open < text.size() && IsSpace(text[open])) ++open;
        if (open >= text.size() || text[open] != '[') continue;
        ++open;
        while (open < text.size() && IsSpace(text[open])) ++open;
        if (text.substr(open, 2) != "{\"") continue;
        size_t keyEnd = text.substr(0, std::min(text.size(), open + kLongestKey)).find('"', open + 2);
        if (keyEnd == std::string_view::npos) continue;
        std::string_view key = text.substr(open + 2, keyEnd - open - 2);
        if (key.empty() || key.find('\\') != std::string_view::npos) continue;
        lead = text.substr(open, keyEnd + 1 - open);
        return open;
    }
    return kNone;
}

// The first `lead` in [from, to) after "},"; returns the comma before it.
size_t NextCut(std::string_view text, size_t from, size_t to, std::string_view lead) {
    for (size_t at = from; at < to;) {
        const void* hit =
            ::memmem(text.data() + at, std::min(text.size(), to + lead.size()) - at, lead.data(), lead.size());
        if (!hit) return kNone;
        size_t open = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        if (size_t comma = CommaAfterObject(text, open); comma != kNone) return comma;
        at = open + 1;
    }
    return kNone;
}

// What Fill puts around the pieces: the first is closed, a middle one bracketed, and the last opens with
// the array's member.
constexpr std::string_view kFirstClose = "]}";
constexpr std::string_view kLastOpen = "{\"", kLastOpenAfterName = "\":[";

size_t LastOpening(std::string_view member) {
    return kLastOpen.size() + member.size() + kLastOpenAfterName.size();
}

}  // namespace

JsonPieces JsonPieces::Cut(std::string_view text, size_t pieces, std::string_view member) {
    JsonPieces out;
    std::string_view lead;
    size_t first = pieces >= 3 ? FirstElement(text, member, lead) : kNone;
    if (first == kNone) return out;
    // The elements' part of the text is shared out evenly; each cut is looked for up to the next one's
    // place, so that no piece grows past two of its share.
    const size_t share = (text.size() - first) / pieces;
    size_t last = first;
    for (size_t i = 1; i < pieces; ++i) {
        size_t from = std::max(first + share * i, last + 1);
        size_t to = std::min(text.size(), first + share * (i + 1));
        if (from >= to) continue;
        size_t cut = NextCut(text, from, to, lead);
        if (cut == kNone || cut <= last) continue;  // the comma before an element begun at `from`
        out.cuts_.push_back(cut);
        last = cut;
    }
    if (out.cuts_.size() < 2) out.cuts_.clear();
    return out;
}

std::pair<size_t, size_t> JsonPieces::Source(std::string_view text, size_t i) const {
    size_t begin = i == 0 ? 0 : cuts_[i - 1] + 1;
    size_t end = i < cuts_.size() ? cuts_[i] : text.size();
    return {begin, end};
}

void JsonPieces::Fill(std::string_view text, size_t i, std::string_view member, PaddedBuffer& out) const {
    auto [begin, end] = Source(text, i);
    std::string_view body = text.substr(begin, end - begin);
    std::string_view before, after;
    if (i == 0) {
        after = kFirstClose;
    } else if (i < cuts_.size()) {
        before = "[";
        after = "]";
    }
    size_t size = before.size() + body.size() + after.size() + (i == cuts_.size() ? LastOpening(member) : 0);
    out.Resize(size);
    char* at = out.data();
    auto put = [&at](std::string_view s) {
        if (!s.empty()) std::memcpy(at, s.data(), s.size());
        at += s.size();
    };
    if (i == cuts_.size()) {
        put(kLastOpen);
        put(member);
        put(kLastOpenAfterName);
    }
    put(before);
    put(body);
    put(after);
}

size_t JsonPieces::LongestPiece(std::string_view text, std::string_view member) const {
    size_t longest = 0;
    for (size_t i = 0; i < count(); ++i) {
        auto [begin, end] = Source(text, i);
        longest = std::max(longest, end - begin);
    }
    return longest + std::max(kFirstClose.size(), LastOpening(member));
}

bool ParsePieces(std::string_view text, const JsonPieces& pieces, std::string_view member, size_t threads,
                 FunctionRef<void(FunctionRef<void()> work)> onThread,
                 FunctionRef<bool(size_t piece, JsonValue root, JsonReadError& err)> read) {
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const size_t longest = pieces.LongestPiece(text, member);
    RunParts(threads, [&](size_t) {
        onThread([&] {
            JsonPieceParser parser;
            PaddedBuffer buffer(longest);
            if (!parser.Reserve(longest)) {
                failed = true;
                return;
            }
            for (size_t i; !failed.load(std::memory_order_relaxed) && (i = next++) < pieces.count();) {
                pieces.Fill(text, i, member, buffer);
                auto parsed =
                    parser.Parse(buffer, [&](JsonValue root, JsonReadError& err) { return read(i, root, err); });
                if (!parsed) failed = true;
            }
        });
    });
    return !failed;
}

}  // namespace platform
