#include "catalogue/RetailItemRecords.h"

namespace zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo {
namespace {

void Copy(platform::JsonValue v, platform::JsonWriter& w) {
    using Type = platform::JsonValue::Type;
    switch (v.type()) {
        case Type::Null:
            w.Null();
            break;
        case Type::Bool: {
            bool b = false;
            v.GetBool(b);
            w.Bool(b);
            break;
        }
        case Type::Int64: {
            int64_t n = 0;
            v.GetInt64(n);
            w.Int(n);
            break;
        }
        case Type::Uint64: {
            uint64_t n = 0;
            v.GetUint64(n);
            w.UInt(n);
            break;
        }
        case Type::Double: {
            double d = 0;
            v.GetDouble(d);
            w.Double(d);
            break;
        }
        case Type::String: {
            std::string_view s;
            v.GetString(s);
            w.String(s);
            break;
        }
        case Type::Array:
            w.BeginArray();
            v.ForEachElement([&](platform::JsonValue item) {
                Copy(item, w);
                return true;
            });
            w.EndArray();
            break;
        case Type::Object:
            w.BeginObject();
            v.ForEachMember([&](std::string_view key, platform::JsonValue item) {
                w.Key(key);
                Copy(item, w);
                return true;
            });
            w.EndObject();
            break;
    }
}

}  // namespace

std::string AnyJson::Indented() const {
    platform::JsonWriter w;
    auto parsed = platform::ParseJson(json, [&](platform::JsonValue root, platform::JsonReadError&) {
        Copy(root, w);
        return true;
    });
    return parsed ? w.Dump(2) : std::string();
}

}  // namespace zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo

namespace platform {

using zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::AnyJson;

bool JsonCodec<AnyJson>::Read(JsonValue v, AnyJson& out, JsonReadError&) {
    out.json = v.ToString();
    return true;
}

void JsonCodec<AnyJson>::Write(JsonWriter& w, const AnyJson& value) {
    auto parsed = ParseJson(value.json, [&](JsonValue root, JsonReadError&) {
        zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::Copy(root, w);
        return true;
    });
    if (!parsed) w.Null();
}

}  // namespace platform

PLATFORM_XML_INSTANTIATE(zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::RetailItemComm);
PLATFORM_XML_INSTANTIATE(zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::GenericProductCommunication);
PLATFORM_JSON_INSTANTIATE(zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::ProductInfoResult);
