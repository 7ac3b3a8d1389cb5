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

#include <cstdint>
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

// A view of one value of a parsed document, valid while the document is being read.
class JsonValue {
public:
    enum class Type { Null, Bool, Int64, Uint64, Double, String, Array, Object };

    Type type() const;
    bool IsNull() const { return type() == Type::Null; }
    bool IsNumber() const;

    bool GetBool(bool& out) const;
    bool GetInt64(int64_t& out) const;    // also from an unsigned or an integral double in range
    bool GetUint64(uint64_t& out) const;  // likewise
    bool GetDouble(double& out) const;    // from any number
    bool GetString(std::string_view& out) const;

    // In document order; stops when fn returns false, and then returns false.
    bool ForEachMember(FunctionRef<bool(std::string_view key, JsonValue value)> fn) const;
    bool ForEachElement(FunctionRef<bool(JsonValue value)> fn) const;
    // A member by name, an exact match first, then one that differs only in case.
    bool FindMember(std::string_view key, JsonValue& out) const;
    // The value written back as compact JSON text.
    std::string ToString() const;

private:
    friend struct JsonValueAccess;
    alignas(8) unsigned char storage_[16] = {};
};

// Builds a document in order; Dump gives its text.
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
        if (hint < kCount && names_[hint] == key) return static_cast<int>(hint);
        for (size_t i = 0; i < kCount; ++i) {
            if (names_[i] == key) return static_cast<int>(i);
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
