#include "platform/Json.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace platform {

using simdjson::dom::element;

static_assert(PaddedBuffer::kPadding >= simdjson::SIMDJSON_PADDING);

namespace {

// The library's element is its document and a word index, copied as it stands.
struct ElementLayout {
    const simdjson::dom::document* document;
    size_t index;
};
static_assert(sizeof(ElementLayout) == sizeof(element) && std::is_trivially_copyable_v<element>);

JsonTape TapeOf(const simdjson::dom::document& doc) {
    return {doc.tape.get(), doc.string_buf.get(), &doc};
}

engine::Result<void> ParseFailure(simdjson::error_code code) {
    return engine::MakeError(engine::ErrorKind::Parse, std::string("JSON: ") + simdjson::error_message(code));
}

engine::Result<void> ReadRoot(const JsonTape& tape, FunctionRef<bool(JsonValue, JsonReadError&)> read) {
    JsonReadError err;
    if (!read(JsonValue(&tape, 1), err)) {
        std::string where = err.path.empty() ? "the root" : err.path.front() == '.' ? err.path.substr(1) : err.path;
        return engine::MakeError(engine::ErrorKind::Parse, "JSON: " + err.what + " at " + where);
    }
    return {};
}

}  // namespace

struct JsonValueAccess {
    static element Element(const JsonValue& v) {
        ElementLayout layout{static_cast<const simdjson::dom::document*>(v.tape_->document), v.index_};
        element e;
        std::memcpy(static_cast<void*>(&e), &layout, sizeof e);
        return e;
    }
};

bool JsonValue::FindMember(std::string_view key, JsonValue& out) const {
    bool exact = false, found = false;
    ForEachMember([&](std::string_view name, JsonValue value) {
        if (name == key) {
            out = value;
            exact = found = true;
            return false;
        }
        if (!found && json_detail::EqualsIgnoreCase(name, key)) {
            out = value;
            found = true;
        }
        return true;
    });
    return exact || found;
}

std::string JsonValue::ToString() const {
    if (!tape_) return "null";
    return simdjson::minify(JsonValueAccess::Element(*this));
}

bool json_detail::EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

engine::Result<void> ParseJson(std::string_view text, FunctionRef<bool(JsonValue, JsonReadError&)> read) {
    // One parser per thread keeps its buffers between documents; a read that parses again from inside
    // a read (a custom codec) gets a parser of its own.
    thread_local simdjson::dom::parser threadParser;
    thread_local bool busy = false;
    std::optional<simdjson::dom::parser> nested;
    simdjson::dom::parser& parser = busy ? nested.emplace() : threadParser;
    bool outer = !busy;
    busy = true;
    struct Release {
        bool outer;
        ~Release() {
            if (outer) busy = false;
        }
    } release{outer};

    element root;
    if (auto code = parser.parse(text.data(), text.size()).get(root); code != simdjson::SUCCESS) {
        return ParseFailure(code);
    }
    JsonTape tape = TapeOf(parser.doc);
    return ReadRoot(tape, read);
}

// ---- documents of their own ----

constexpr size_t kLargeDocument = size_t{4} << 20;

namespace {

// Hands back the whole huge-page-sized blocks inside [from, from + size); the range stays mapped and
// reads as zero if touched again.
constexpr uintptr_t kGiveBackStep = uintptr_t{2} << 20;

uintptr_t GiveBackRange(uintptr_t from, uintptr_t to) {
    from = (from + kGiveBackStep - 1) & ~(kGiveBackStep - 1);
    to &= ~(kGiveBackStep - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    return std::max(from, to);
}

void GiveBack(const void* data, size_t size) {
    auto from = reinterpret_cast<uintptr_t>(data);
    GiveBackRange(from, from + size);
}

}  // namespace

// What of a document read once has gone back so far.
struct JsonTapeRelease {
    uintptr_t words = 0;    // word memory before this has gone
    uintptr_t strings = 0;  // string memory before this has gone
    size_t end = 0;         // the index of the root's last word
};

void JsonValue::ReleaseBefore(const JsonTape& tape, size_t index) {
    JsonTapeRelease& done = *tape.release;
    auto words = reinterpret_cast<uintptr_t>(tape.words + index);
    if (words < done.words + kGiveBackStep) return;
    done.words = GiveBackRange(done.words, words);
    // Strings lie in document order: those before the next string from `index` on have been read.
    for (size_t i = index, steps = 0; i < done.end && steps < 16; ++steps) {
        uint64_t w = tape.words[i];
        char tag = static_cast<char>(w >> 56);
        if (tag == '"') {
            auto at = reinterpret_cast<uintptr_t>(tape.strings + (w & 0x00FFFFFFFFFFFFFFull));
            // A part whose own words hold no string has no string memory to give back (UINTPTR_MAX).
            if (done.strings != UINTPTR_MAX && at >= done.strings + kGiveBackStep) {
                done.strings = GiveBackRange(done.strings, at);
            }
            return;
        }
        i += tag == 'l' || tag == 'u' || tag == 'd' ? 2 : 1;
    }
}

JsonPartView::JsonPartView(const JsonTape& tape, JsonValue first) : tape_(tape) {
    tape_.release = nullptr;
    if (!tape.release) return;
    release_ = std::make_unique<JsonTapeRelease>(*tape.release);
    size_t index = first.Position();
    release_->words = reinterpret_cast<uintptr_t>(tape.words + index);
    // The part's strings start at its first string; the words before it hold none of the part's.
    release_->strings = UINTPTR_MAX;
    for (size_t i = index; i < release_->end;) {
        uint64_t w = tape.words[i];
        char tag = static_cast<char>(w >> 56);
        if (tag == '"') {
            release_->strings = reinterpret_cast<uintptr_t>(tape.strings + (w & 0x00FFFFFFFFFFFFFFull));
            break;
        }
        i += tag == 'l' || tag == 'u' || tag == 'd' ? 2 : 1;
    }
    tape_.release = release_.get();
}

JsonPartView::~JsonPartView() = default;

struct JsonPieceParser::Impl {
    simdjson::dom::parser parser;
};

JsonPieceParser::JsonPieceParser() : impl_(std::make_unique<Impl>()) {}
JsonPieceParser::~JsonPieceParser() = default;

engine::Result<void> JsonPieceParser::Reserve(size_t size) {
    if (size <= impl_->parser.capacity()) return {};
    // Small pages: a piece's buffers would take a whole huge page each.
    if (auto code = impl_->parser.allocate(size); code != simdjson::SUCCESS) return ParseFailure(code);
    return {};
}

engine::Result<void> JsonPieceParser::Parse(const PaddedBuffer& text,
                                            FunctionRef<bool(JsonValue root, JsonReadError& err)> read) {
    element root;
    if (auto code = impl_->parser.parse(text.data(), text.size(), false).get(root); code != simdjson::SUCCESS) {
        return ParseFailure(code);
    }
    JsonTape tape = TapeOf(impl_->parser.doc);
    return ReadRoot(tape, read);
}

struct JsonDocument::Impl {
    simdjson::dom::parser parser;
    JsonTape tape;
    size_t textSize = 0;
};

JsonDocument::JsonDocument() = default;
JsonDocument::~JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;

engine::Result<JsonDocument> JsonDocument::Parse(const PaddedBuffer& text) {
    JsonDocument document;
    document.impl_ = std::make_unique<Impl>();
    auto& parser = document.impl_->parser;
    if (text.size() >= kLargeDocument) {
        // The parser's buffers are sized for the worst case and touched only in part; huge pages turn the
        // faults of the part it fills from tens of thousands into hundreds.
        if (auto code = parser.allocate(text.size()); code != simdjson::SUCCESS) return ParseFailure(code).error();
        // The document's own buffers are otherwise made inside the parse, too late for the advice.
        if (auto code = parser.doc.allocate(text.size()); code != simdjson::SUCCESS) {
            return ParseFailure(code).error();
        }
        PaddedBuffer::AdviseHugePages(parser.doc.tape.get(), text.size() * sizeof(uint64_t));
        PaddedBuffer::AdviseHugePages(parser.doc.string_buf.get(), text.size() / 3 * 5);
        PaddedBuffer::AdviseHugePages(parser.implementation->structural_indexes.get(), text.size() * sizeof(uint32_t));
    }
    element root;
    // The buffer carries the padding, so the parser reads it where it lies.
    if (auto code = parser.parse(text.data(), text.size(), false).get(root); code != simdjson::SUCCESS) {
        return ParseFailure(code).error();
    }
    document.impl_->tape = TapeOf(parser.doc);
    document.impl_->textSize = text.size();
    // The structural indexes serve the parse only; a large document gives their memory back at once.
    if (text.size() >= kLargeDocument) {
        GiveBack(parser.implementation->structural_indexes.get(),
                 (size_t{parser.implementation->n_structural_indexes} + 1) * sizeof(uint32_t));
    }
    return document;
}

engine::Result<JsonDocument> JsonDocument::Parse(std::string_view text) {
    PaddedBuffer padded(text.size());
    if (!text.empty()) std::memcpy(padded.data(), text.data(), text.size());
    return Parse(padded);
}

size_t JsonDocument::TextSize() const {
    return impl_ ? impl_->textSize : 0;
}

JsonValue JsonDocument::Root() const {
    return impl_ ? JsonValue(&impl_->tape, 1) : JsonValue();
}

engine::Result<void> JsonDocument::Read(FunctionRef<bool(JsonValue, JsonReadError&)> read) const {
    if (!impl_) return engine::MakeError(engine::ErrorKind::Parse, "JSON: no document");
    return ReadRoot(impl_->tape, read);
}

engine::Result<void> JsonDocument::Consume(FunctionRef<bool(JsonValue, JsonReadError&)> read) {
    if (!impl_) return engine::MakeError(engine::ErrorKind::Parse, "JSON: no document");
    JsonTapeRelease release;
    release.words = reinterpret_cast<uintptr_t>(impl_->tape.words);
    release.strings = reinterpret_cast<uintptr_t>(impl_->tape.strings);
    release.end = static_cast<size_t>(impl_->tape.words[0] & 0x00FFFFFFFFFFFFFFull);
    impl_->tape.release = &release;
    auto result = ReadRoot(impl_->tape, read);
    impl_.reset();
    return result;
}

// ---- writing ----

struct JsonWriter::Impl {
    nlohmann::ordered_json root;
    std::vector<nlohmann::ordered_json*> stack;
    std::string key;

    nlohmann::ordered_json& Put(nlohmann::ordered_json value) {
        if (stack.empty()) {
            root = std::move(value);
            return root;
        }
        auto& top = *stack.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return top.back();
        }
        auto& slot = top[key];
        slot = std::move(value);
        return slot;
    }
};

JsonWriter::JsonWriter() : impl_(std::make_unique<Impl>()) {}
JsonWriter::~JsonWriter() = default;

void JsonWriter::BeginObject() {
    impl_->stack.push_back(&impl_->Put(nlohmann::ordered_json::object()));
}
void JsonWriter::EndObject() {
    if (!impl_->stack.empty()) impl_->stack.pop_back();
}
void JsonWriter::BeginArray() {
    impl_->stack.push_back(&impl_->Put(nlohmann::ordered_json::array()));
}
void JsonWriter::EndArray() {
    if (!impl_->stack.empty()) impl_->stack.pop_back();
}
void JsonWriter::Key(std::string_view name) {
    impl_->key.assign(name);
}
void JsonWriter::Null() {
    impl_->Put(nullptr);
}
void JsonWriter::Bool(bool value) {
    impl_->Put(value);
}
void JsonWriter::Int(int64_t value) {
    impl_->Put(value);
}
void JsonWriter::UInt(uint64_t value) {
    impl_->Put(value);
}
void JsonWriter::Double(double value) {
    impl_->Put(value);
}
void JsonWriter::String(std::string_view value) {
    impl_->Put(std::string(value));
}

std::string JsonWriter::Dump(int indent) const {
    // Broken UTF-8 in a text becomes U+FFFD instead of failing the whole document.
    return impl_->root.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string JsonLine(const std::vector<std::pair<std::string, JsonScalar>>& members) {
    JsonWriter w;
    w.BeginObject();
    for (const auto& [name, value] : members) {
        w.Key(name);
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::nullptr_t>) {
                    w.Null();
                } else if constexpr (std::is_same_v<V, bool>) {
                    w.Bool(v);
                } else if constexpr (std::is_same_v<V, int64_t>) {
                    w.Int(v);
                } else if constexpr (std::is_same_v<V, double>) {
                    w.Double(v);
                } else {
                    w.String(v);
                }
            },
            value);
    }
    w.EndObject();
    return w.Dump();
}

}  // namespace platform
