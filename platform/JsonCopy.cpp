/*
 * Walks a parsed value recursively and replays it as writer calls: a scalar goes through the
 * getter and writer call of its reported type, a container is opened, filled by one nested call
 * per child, and closed. Stack use therefore grows with the input's nesting.
 */
#include "platform/JsonCopy.h"

#include <cstdint>
#include <string_view>

namespace platform {

void CopyJson(JsonValue v, JsonWriter& w) {
    switch (v.type()) {
        case JsonValue::Type::Null:
            w.Null();
            break;
        case JsonValue::Type::Bool: {
            bool b = false;
            v.GetBool(b);
            w.Bool(b);
            break;
        }
        case JsonValue::Type::Int64: {
            int64_t n = 0;
            v.GetInt64(n);
            w.Int(n);
            break;
        }
        // Kept apart from Int64 because 18446744073709551615 does not fit int64_t, and a double
        // would round it.
        case JsonValue::Type::Uint64: {
            uint64_t n = 0;
            v.GetUint64(n);
            w.UInt(n);
            break;
        }
        case JsonValue::Type::Double: {
            double d = 0;
            v.GetDouble(d);
            w.Double(d);
            break;
        }
        case JsonValue::Type::String: {
            std::string_view s;
            v.GetString(s);
            w.String(s);
            break;
        }
        case JsonValue::Type::Array:
            w.BeginArray();
            v.ForEachElement([&](JsonValue item) { return CopyJson(item, w), true; });
            w.EndArray();
            break;
        case JsonValue::Type::Object:
            w.BeginObject();
            // The comma operator runs left to right, so the key is written before its value.
            v.ForEachMember([&](std::string_view key, JsonValue item) { return w.Key(key), CopyJson(item, w), true; });
            w.EndObject();
            break;
    }
}

}  // namespace platform
