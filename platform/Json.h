#pragma once

// JSON record mapping. A record lists its members once and the same list serves reading and writing:
//
//     struct Price {
//         std::string Currency;
//         double Amount = 0;
//         static constexpr auto fields =
//             std::tuple{platform::Field("Currency", &Price::Currency), platform::Field("Amount", &Price::Amount)};
//     };
//     auto price = platform::FromJson<Price>(text);   // engine::Result<Price>
//     std::string text = platform::ToJson(price.value());
//
// Reading matches member names without regard to case (an exact match wins), skips members the record
// does not name, leaves missing members (and members that are null) at their defaults, and reports a value
// of the wrong type as a Parse error naming where it sits. Writing keeps the declared member order.
// Types: records, bool, integers (range checked), enums (as their number), floating point, std::string,
// std::optional, std::vector, and maps from string. A type with its own wire form specialises JsonCodec.
// Reading runs on any thread, with one parser kept per thread.

#include "engine/Result.h"
#include "platform/PaddedBuffer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// A non-owning reference to a callable, valid for the call it is passed to.
template <class Sig>
class FunctionRef;

template <class R, class... A>
class FunctionRef<R(A...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, A...>)
        FunctionRef(F&& f)  // NOLINT: implicit on purpose, like a function pointer
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))), call_([](void* o, A... a) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
          }) {}

    R operator()(A... a) const { return call_(object_, std::forward<A>(a)...); }

private:
    void* object_;
    R (*call_)(void*, A...);
};

// Where a read went wrong: the path is built on the way back out ("Items[2].Price").
struct JsonReadError {
    std::string path;
    std::string what;

    bool Fail(std::string message) {
        what = std::move(message);
        return false;
    }
    void Prefix(std::string_view segment) { path.insert(0, segment); }
};

// A parsed document's words and strings as the parser lays them out: one 64-bit word per value (a type
// byte over a payload; numbers take a second word; an object or array word holds the index past its end),
// and each string's length and bytes in a buffer of their own. Read in place, without copying.
struct JsonTapeRelease;
struct JsonTape {
    const uint64_t* words = nullptr;
    const uint8_t* strings = nullptr;
    const void* document = nullptr;  // the library's own document, for writing a value back out
    // Set while a document is read once (JsonDocument::ConsumeInto): the memory behind the read goes.
    JsonTapeRelease* release = nullptr;
};

// A view of one value of a parsed document, valid while the document is being read. The accessors are
// inline, since the record mapping calls them once per member of tens of thousands of records.
class JsonValue {
public:
    enum class Type { Null, Bool, Int64, Uint64, Double, String, Array, Object };

    JsonValue() = default;
    JsonValue(const JsonTape* tape, size_t index) : tape_(tape), index_(index) {}

    Type type() const {
        switch (Tag()) {
            case '[':
                return Type::Array;
            case '{':
                return Type::Object;
            case 'l':
                return Type::Int64;
            case 'u':
                return Type::Uint64;
            case 'd':
                return Type::Double;
            case '"':
                return Type::String;
            case 't':
            case 'f':
                return Type::Bool;
            default:
                return Type::Null;
        }
    }
    bool IsNull() const { return !tape_ || Tag() == 'n'; }
    bool IsNumber() const {
        char t = Tag();
        return t == 'l' || t == 'u' || t == 'd';
    }

    bool GetBool(bool& out) const {
        char t = Tag();
        if (t != 't' && t != 'f') return false;
        out = t == 't';
        return true;
    }
    // Also from an integral double in range (the back end's reader takes "3.0" for 3); never fractional.
    bool GetInt64(int64_t& out) const {
        switch (Tag()) {
            case 'l':
                out = static_cast<int64_t>(Next());
                return true;
            case 'd': {
                double d = NextDouble();
                if (!IntegralDouble(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) return false;
                out = static_cast<int64_t>(d);
                return true;
            }
            default:
                return false;  // only values above INT64_MAX are stored as unsigned
        }
    }
    bool GetUint64(uint64_t& out) const {  // likewise
        switch (Tag()) {
            case 'l': {
                auto n = static_cast<int64_t>(Next());
                if (n < 0) return false;
                out = static_cast<uint64_t>(n);
                return true;
            }
            case 'u':
                out = Next();
                return true;
            case 'd': {
                double d = NextDouble();
                if (!IntegralDouble(d) || d < 0 || d >= 1.8446744073709552e19) return false;
                out = static_cast<uint64_t>(d);
                return true;
            }
            default:
                return false;
        }
    }
    bool GetDouble(double& out) const {  // from any number
        switch (Tag()) {
            case 'l':
                out = static_cast<double>(static_cast<int64_t>(Next()));
                return true;
            case 'u':
                out = static_cast<double>(Next());
                return true;
            case 'd':
                out = NextDouble();
                return true;
            default:
                return false;
        }
    }
    bool GetString(std::string_view& out) const {
        if (Tag() != '"') return false;
        out = StringAt(index_);
        return true;
    }

    // In document order; stops when fn returns false, and then returns false.
    // Where the next member or element starts is read before fn runs, so in a document read once the
    // words behind the read may go while fn reads.
    template <class F>
    bool ForEachMember(F&& fn) const {
        if (Tag() != '{') return true;
        size_t end = End() - 1;
        for (size_t i = index_ + 1; i < end;) {
            size_t next = After(i + 1);
            if (!fn(StringAt(i), JsonValue(tape_, i + 1))) return false;
            i = next;
        }
        return true;
    }
    template <class F>
    bool ForEachElement(F&& fn) const {
        if (Tag() != '[') return true;
        size_t end = End() - 1;
        for (size_t i = index_ + 1; i < end;) {
            size_t next = After(i);
            if (!fn(JsonValue(tape_, i))) return false;
            if (tape_->release) ReleaseBefore(*tape_, next);
            i = next;
        }
        return true;
    }
    // Elements of an array, members of an object (as the parser counted them, up to 2^24 - 1).
    size_t Count() const {
        char t = Tag();
        return t == '[' || t == '{' ? static_cast<size_t>((Word() >> 32) & 0xFFFFFF) : 0;
    }
    // A member by name, an exact match first, then one that differs only in case.
    bool FindMember(std::string_view key, JsonValue& out) const;
    // The value written back as compact JSON text.
    std::string ToString() const;

    // The same value read through another view of its document's tape (a copy without the release, for
    // reading parts of a document read once on other threads).
    const JsonTape* tape() const { return tape_; }
    JsonValue On(const JsonTape* tape) const { return JsonValue(tape, index_); }
    // Where the value starts among its document's words, and where the next one would: the distance tells
    // its size.
    size_t Position() const { return index_; }
    size_t PositionAfter() const { return tape_ ? After(index_) : index_; }
    // In a document read once, once this value has been read whole: the memory behind it may go.
    void ReleaseRead() const {
        if (tape_ && tape_->release) ReleaseBefore(*tape_, End());
    }

private:
    friend struct JsonValueAccess;
    // Gives back the whole pages of words and strings before the value at `index`.
    static void ReleaseBefore(const JsonTape& tape, size_t index);
    uint64_t Word() const { return tape_->words[index_]; }
    char Tag() const { return tape_ ? static_cast<char>(Word() >> 56) : 'n'; }
    uint64_t Next() const { return tape_->words[index_ + 1]; }
    double NextDouble() const { return std::bit_cast<double>(Next()); }
    static bool IntegralDouble(double d) { return std::isfinite(d) && std::trunc(d) == d; }
    size_t End() const { return static_cast<uint32_t>(Word()); }
    std::string_view StringAt(size_t i) const {
        const uint8_t* at = tape_->strings + (tape_->words[i] & 0x00FFFFFFFFFFFFFFull);
        uint32_t length = uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
        return {reinterpret_cast<const char*>(at + 4), length};
    }
    // The index of the value after the one at i.
    size_t After(size_t i) const {
        uint64_t w = tape_->words[i];
        switch (static_cast<char>(w >> 56)) {
            case '{':
            case '[':
                return static_cast<uint32_t>(w);
            case 'l':
            case 'u':
            case 'd':
                return i + 2;
            default:
                return i + 1;
        }
    }

    const JsonTape* tape_ = nullptr;
    size_t index_ = 0;
};

// Builds a document in order; Dump gives its text.
// One part of a document read once, read on a thread of its own: values read through it give back the
// memory of what the part has read as they go, and never any of another part's. Without the release (a
// document read more than once), it only reads.
class JsonPartView {
public:
    // The part starts at `first`; `tape` is the document's own.
    JsonPartView(const JsonTape& tape, JsonValue first);
    ~JsonPartView();
    JsonPartView(const JsonPartView&) = delete;
    JsonPartView& operator=(const JsonPartView&) = delete;

    JsonValue operator()(JsonValue v) const { return v.On(&tape_); }

private:
    JsonTape tape_;
    std::unique_ptr<JsonTapeRelease> release_;
};

class JsonWriter {
public:
    JsonWriter();
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view name);  // inside an object, before each value
    void Null();
    void Bool(bool value);
    void Int(int64_t value);
    void UInt(uint64_t value);
    void Double(double value);
    void String(std::string_view value);

    // indent < 0: one line.
    std::string Dump(int indent = -1) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Specialise for a type with its own wire form:
//     template <> struct JsonCodec<T> {
//         static bool Read(JsonValue v, T& out, JsonReadError& err);
//         static void Write(JsonWriter& w, const T& value);
//     };
template <class T>
struct JsonCodec {};

template <class C, class M>
struct JsonField {
    std::string_view name;
    M C::*member;
};

template <class C, class M>
constexpr JsonField<C, M> Field(std::string_view name, M C::*member) {
    return {name, member};
}

// Parses text and hands its root to `read`; a syntax error or a failed read becomes a Parse error.
engine::Result<void> ParseJson(std::string_view text, FunctionRef<bool(JsonValue root, JsonReadError& err)> read);

// A parsed document that owns its parser's memory, for a large text that is read once: the text is
// parsed where it lies when it carries the parser's padding, and the document's memory goes with it, so
// the caller can free the text as soon as the document exists and the document as soon as it is read.
class JsonDocument {
public:
    JsonDocument();
    ~JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;

    static engine::Result<JsonDocument> Parse(const PaddedBuffer& text);
    static engine::Result<JsonDocument> Parse(std::string_view text);  // copied into padded memory first

    JsonValue Root() const;
    // The length of the text it was parsed from; 0 once read with Consume.
    size_t TextSize() const;
    // Hands the root to `read`; a failed read becomes a Parse error naming where it went wrong.
    engine::Result<void> Read(FunctionRef<bool(JsonValue root, JsonReadError& err)> read) const;
    template <class T>
    engine::Result<void> ReadInto(T& out) const;
    // Reads the document once, front to back, giving its memory back behind the read as it goes (the
    // record mapping never looks back); the document holds nothing afterwards.
    engine::Result<void> Consume(FunctionRef<bool(JsonValue root, JsonReadError& err)> read);
    template <class T>
    engine::Result<void> ConsumeInto(T& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Parses texts one after another on one thread, keeping its buffers from one text to the next: for the
// many pieces of a large document read side by side (JsonPieces.h), where a parser each would fault its
// memory in again for every piece.
class JsonPieceParser {
public:
    JsonPieceParser();
    ~JsonPieceParser();
    JsonPieceParser(const JsonPieceParser&) = delete;
    JsonPieceParser& operator=(const JsonPieceParser&) = delete;

    // Room for texts of up to `size` bytes, asked for in one step.
    engine::Result<void> Reserve(size_t size);
    // Parses the text where it lies and hands its root to `read`, as ParseJson does.
    engine::Result<void> Parse(const PaddedBuffer& text, FunctionRef<bool(JsonValue root, JsonReadError& err)> read);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One line of JSON for the program's trace: an object with the members in the given order.
using JsonScalar = std::variant<std::nullptr_t, bool, int64_t, double, std::string>;
std::string JsonLine(const std::vector<std::pair<std::string, JsonScalar>>& members);

namespace json_detail {

template <class T>
concept HasCodec = requires(JsonValue v, T& t, const T& c, JsonReadError& e, JsonWriter& w) {
    { JsonCodec<T>::Read(v, t, e) } -> std::convertible_to<bool>;
    JsonCodec<T>::Write(w, c);
};

template <class T>
concept Record = requires {
    T::fields;
};

template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {};

template <class T>
struct IsStringMap : std::false_type {};
template <class U, class C, class A>
struct IsStringMap<std::map<std::string, U, C, A>> : std::true_type {};
template <class U, class H, class E, class A>
struct IsStringMap<std::unordered_map<std::string, U, H, E, A>> : std::true_type {};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// A member name against a record's field name: most are shorter than 17 bytes and are compared in two
// overlapping word loads instead of a call to memcmp, once per member of every record read.
inline bool SameName(std::string_view a, std::string_view b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    auto load8 = [](const char* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    auto load4 = [](const char* p) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    if (n >= 8 && n <= 16) {
        return load8(a.data()) == load8(b.data()) && load8(a.data() + n - 8) == load8(b.data() + n - 8);
    }
    if (n >= 4 && n < 8) {
        return load4(a.data()) == load4(b.data()) && load4(a.data() + n - 4) == load4(b.data() + n - 4);
    }
    return a == b;
}

template <class T>
bool ReadInteger(JsonValue v, T& out, JsonReadError& err) {
    if constexpr (std::is_signed_v<T>) {
        int64_t n = 0;
        if (!v.GetInt64(n)) return err.Fail("expected an integer");
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) {
            return err.Fail("integer out of range");
        }
        out = static_cast<T>(n);
    } else {
        uint64_t n = 0;
        if (!v.GetUint64(n)) return err.Fail("expected an unsigned integer");
        if (n > std::numeric_limits<T>::max()) return err.Fail("integer out of range");
        out = static_cast<T>(n);
    }
    return true;
}

}  // namespace json_detail

template <class T>
bool JsonRead(JsonValue v, T& out, JsonReadError& err);
template <class T>
void JsonWrite(JsonWriter& w, const T& value);

namespace json_detail {

// The per-record table: field names as declared, and a reader per field, built once per type.
template <class T>
class RecordTable {
public:
    using Fields = std::remove_cvref_t<decltype(T::fields)>;
    static constexpr size_t kCount = std::tuple_size_v<Fields>;
    using Reader = bool (*)(JsonValue, T&, JsonReadError&);

    static const RecordTable& Get() {
        static const RecordTable table;
        return table;
    }

    // JSON members usually come in declaration order, so the field after the last match is tried first.
    int Find(std::string_view key, size_t hint) const {
        if (hint < kCount && SameName(names_[hint], key)) return static_cast<int>(hint);
        for (size_t i = 0; i < kCount; ++i) {
            if (SameName(names_[i], key)) return static_cast<int>(i);
        }
        for (size_t i = 0; i < kCount; ++i) {
            if (EqualsIgnoreCase(names_[i], key)) return static_cast<int>(i);
        }
        return -1;
    }
    std::string_view name(size_t i) const { return names_[i]; }
    Reader reader(size_t i) const { return readers_[i]; }

private:
    RecordTable() { Fill(std::make_index_sequence<kCount>{}); }

    template <size_t... I>
    void Fill(std::index_sequence<I...>) {
        ((names_[I] = std::get<I>(T::fields).name, readers_[I] = &ReadField<I>), ...);
    }

    template <size_t I>
    static bool ReadField(JsonValue v, T& record, JsonReadError& err) {
        return JsonRead(v, record.*(std::get<I>(T::fields).member), err);
    }

    std::string_view names_[kCount > 0 ? kCount : 1];
    Reader readers_[kCount > 0 ? kCount : 1] = {};
};

template <class T>
bool ReadRecord(JsonValue v, T& out, JsonReadError& err) {
    if (v.type() != JsonValue::Type::Object) return err.Fail("expected an object");
    const auto& table = RecordTable<T>::Get();
    size_t hint = 0;
    return v.ForEachMember([&](std::string_view key, JsonValue value) {
        int i = table.Find(key, hint);
        if (i < 0) return true;
        hint = static_cast<size_t>(i) + 1;
        if (table.reader(static_cast<size_t>(i))(value, out, err)) return true;
        err.Prefix("." + std::string(table.name(static_cast<size_t>(i))));
        return false;
    });
}

template <class T>
void WriteRecord(JsonWriter& w, const T& record) {
    w.BeginObject();
    std::apply([&](const auto&... field) { ((w.Key(field.name), JsonWrite(w, record.*(field.member))), ...); },
               T::fields);
    w.EndObject();
}

}  // namespace json_detail

template <class T>
bool JsonRead(JsonValue v, T& out, JsonReadError& err) {
    using namespace json_detail;
    if constexpr (HasCodec<T>) {
        return JsonCodec<T>::Read(v, out, err);
    } else if constexpr (IsOptional<T>::value) {
        if (v.IsNull()) {
            out.reset();
            return true;
        }
        return JsonRead(v, out.emplace(), err);
    } else {
        if (v.IsNull()) return true;  // null reads as "not given"
        if constexpr (Record<T>) {
            return ReadRecord(v, out, err);
        } else if constexpr (std::is_same_v<T, bool>) {
            return v.GetBool(out) || err.Fail("expected true or false");
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> n{};
            if (!ReadInteger(v, n, err)) return false;
            out = static_cast<T>(n);
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            return ReadInteger(v, out, err);
        } else if constexpr (std::is_floating_point_v<T>) {
            double d = 0;
            if (!v.GetDouble(d)) return err.Fail("expected a number");
            out = static_cast<T>(d);
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            std::string_view s;
            if (!v.GetString(s)) return err.Fail("expected a string");
            out.assign(s);
            return true;
        } else if constexpr (IsVector<T>::value) {
            if (v.type() != JsonValue::Type::Array) return err.Fail("expected an array");
            out.clear();
            out.reserve(v.Count());
            size_t index = 0;
            return v.ForEachElement([&](JsonValue item) {
                bool ok = false;
                if constexpr (std::is_same_v<typename T::value_type, bool>) {
                    bool b = false;
                    ok = JsonRead(item, b, err);
                    out.push_back(b);
                } else {
                    ok = JsonRead(item, out.emplace_back(), err);
                }
                if (ok) return ++index, true;
                err.Prefix("[" + std::to_string(index) + "]");
                return false;
            });
        } else if constexpr (IsStringMap<T>::value) {
            if (v.type() != JsonValue::Type::Object) return err.Fail("expected an object");
            out.clear();
            return v.ForEachMember([&](std::string_view key, JsonValue item) {
                if (JsonRead(item, out[std::string(key)], err)) return true;
                err.Prefix("." + std::string(key));
                return false;
            });
        } else {
            static_assert(sizeof(T) == 0, "no JSON mapping for this type: add `fields` or a JsonCodec");
        }
    }
}

template <class T>
void JsonWrite(JsonWriter& w, const T& value) {
    using namespace json_detail;
    if constexpr (HasCodec<T>) {
        JsonCodec<T>::Write(w, value);
    } else if constexpr (IsOptional<T>::value) {
        if (value) {
            JsonWrite(w, *value);
        } else {
            w.Null();
        }
    } else if constexpr (Record<T>) {
        WriteRecord(w, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        w.Bool(value);
    } else if constexpr (std::is_enum_v<T>) {
        JsonWrite(w, static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        w.Int(value);
    } else if constexpr (std::is_integral_v<T>) {
        w.UInt(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        w.Double(static_cast<double>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        w.String(value);
    } else if constexpr (IsVector<T>::value) {
        w.BeginArray();
        for (const auto& item : value) JsonWrite(w, item);
        w.EndArray();
    } else if constexpr (IsStringMap<T>::value) {
        w.BeginObject();
        for (const auto& [key, item] : value) {
            w.Key(key);
            JsonWrite(w, item);
        }
        w.EndObject();
    } else {
        static_assert(sizeof(T) == 0, "no JSON mapping for this type: add `fields` or a JsonCodec");
    }
}

template <class T>
engine::Result<void> FromJsonInto(std::string_view text, T& out) {
    return ParseJson(text, [&](JsonValue root, JsonReadError& err) { return JsonRead(root, out, err); });
}

template <class T>
engine::Result<void> JsonDocument::ReadInto(T& out) const {
    return Read([&](JsonValue root, JsonReadError& err) { return JsonRead(root, out, err); });
}

template <class T>
engine::Result<void> JsonDocument::ConsumeInto(T& out) {
    return Consume([&](JsonValue root, JsonReadError& err) { return JsonRead(root, out, err); });
}

template <class T>
engine::Result<T> FromJson(std::string_view text) {
    T out{};
    if (auto read = FromJsonInto(text, out); !read) return read.error();
    return out;
}

template <class T>
std::string ToJson(const T& value, int indent = -1) {
    JsonWriter w;
    JsonWrite(w, value);
    return w.Dump(indent);
}

}  // namespace platform

// A record's mapping compiled once, in its own .cpp, instead of again in every file that reads or writes
// it: PLATFORM_JSON_EXTERN(T) after the record's header, PLATFORM_JSON_INSTANTIATE(T) in its .cpp.
#define PLATFORM_JSON_MAPPING(T, EXTERN)                                                           \
    EXTERN template bool platform::JsonRead<T>(platform::JsonValue, T&, platform::JsonReadError&); \
    EXTERN template void platform::JsonWrite<T>(platform::JsonWriter&, const T&)
#define PLATFORM_JSON_EXTERN(T) PLATFORM_JSON_MAPPING(T, extern)
#define PLATFORM_JSON_INSTANTIATE(T) PLATFORM_JSON_MAPPING(T, )
