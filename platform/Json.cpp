#include "platform/Json.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cmath>
#include <cstring>
#include <type_traits>

namespace platform {

using simdjson::dom::element;
using simdjson::dom::element_type;

struct JsonValueAccess {
    static_assert(sizeof(element) <= sizeof(JsonValue::storage_) && std::is_trivially_copyable_v<element>);

    static element Get(const JsonValue& v) {
        element e;
        std::memcpy(static_cast<void*>(&e), v.storage_, sizeof e);
        return e;
    }
    static JsonValue Make(const element& e) {
        JsonValue v;
        std::memcpy(v.storage_, static_cast<const void*>(&e), sizeof e);
        return v;
    }
};

namespace {

element Of(const JsonValue& v) {
    return JsonValueAccess::Get(v);
}

// Doubles that hold a whole number are accepted where an integer is wanted, as the back end's own
// reader does ("3.0" for 3); anything fractional is refused.
bool IntegralDouble(double d) {
    return std::isfinite(d) && std::trunc(d) == d;
}

}  // namespace

JsonValue::Type JsonValue::type() const {
    switch (Of(*this).type()) {
        case element_type::ARRAY:
            return Type::Array;
        case element_type::OBJECT:
            return Type::Object;
        case element_type::INT64:
            return Type::Int64;
        case element_type::UINT64:
            return Type::Uint64;
        case element_type::DOUBLE:
            return Type::Double;
        case element_type::STRING:
            return Type::String;
        case element_type::BOOL:
            return Type::Bool;
        case element_type::NULL_VALUE:
            return Type::Null;
    }
    return Type::Null;
}

bool JsonValue::IsNumber() const {
    auto t = type();
    return t == Type::Int64 || t == Type::Uint64 || t == Type::Double;
}

bool JsonValue::GetBool(bool& out) const {
    return Of(*this).get_bool().get(out) == simdjson::SUCCESS;
}

bool JsonValue::GetInt64(int64_t& out) const {
    auto e = Of(*this);
    switch (e.type()) {
        case element_type::INT64:
            return e.get_int64().get(out) == simdjson::SUCCESS;
        case element_type::UINT64:
            return false;  // only values above INT64_MAX are stored as unsigned
        case element_type::DOUBLE: {
            double d = e.get_double().value_unsafe();
            if (!IntegralDouble(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) return false;
            out = static_cast<int64_t>(d);
            return true;
        }
        default:
            return false;
    }
}

bool JsonValue::GetUint64(uint64_t& out) const {
    auto e = Of(*this);
    switch (e.type()) {
        case element_type::INT64: {
            int64_t n = e.get_int64().value_unsafe();
            if (n < 0) return false;
            out = static_cast<uint64_t>(n);
            return true;
        }
        case element_type::UINT64:
            return e.get_uint64().get(out) == simdjson::SUCCESS;
        case element_type::DOUBLE: {
            double d = e.get_double().value_unsafe();
            if (!IntegralDouble(d) || d < 0 || d >= 1.8446744073709552e19) return false;
            out = static_cast<uint64_t>(d);
            return true;
        }
        default:
            return false;
    }
}

bool JsonValue::GetDouble(double& out) const {
    auto e = Of(*this);
    switch (e.type()) {
        case element_type::INT64:
            out = static_cast<double>(e.get_int64().value_unsafe());
            return true;
        case element_type::UINT64:
            out = static_cast<double>(e.get_uint64().value_unsafe());
            return true;
        case element_type::DOUBLE:
            out = e.get_double().value_unsafe();
            return true;
        default:
            return false;
    }
}

bool JsonValue::GetString(std::string_view& out) const {
    return Of(*this).get_string().get(out) == simdjson::SUCCESS;
}

bool JsonValue::ForEachMember(FunctionRef<bool(std::string_view, JsonValue)> fn) const {
    simdjson::dom::object object;
    if (Of(*this).get_object().get(object) != simdjson::SUCCESS) return true;
    for (auto field : object) {
        if (!fn(field.key, JsonValueAccess::Make(field.value))) return false;
    }
    return true;
}

bool JsonValue::ForEachElement(FunctionRef<bool(JsonValue)> fn) const {
    simdjson::dom::array array;
    if (Of(*this).get_array().get(array) != simdjson::SUCCESS) return true;
    for (element item : array) {
        if (!fn(JsonValueAccess::Make(item))) return false;
    }
    return true;
}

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
    return simdjson::minify(Of(*this));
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
    auto code = parser.parse(text.data(), text.size()).get(root);
    if (code != simdjson::SUCCESS) {
        return engine::MakeError(engine::ErrorKind::Parse, std::string("JSON: ") + simdjson::error_message(code));
    }
    JsonReadError err;
    if (!read(JsonValueAccess::Make(root), err)) {
        std::string where = err.path.empty() ? "the root" : err.path.front() == '.' ? err.path.substr(1) : err.path;
        return engine::MakeError(engine::ErrorKind::Parse, "JSON: " + err.what + " at " + where);
    }
    return {};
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
