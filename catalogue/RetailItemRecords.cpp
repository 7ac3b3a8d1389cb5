/*
 * Keeps AnyJson values as text: reading turns a JSON value into a string, while writing and
 * indenting parse that string again and copy the value into a writer. The three document types'
 * serialisers are instantiated here too.
 */
#include "catalogue/RetailItemRecords.h"

#include "platform/JsonCopy.h"

namespace zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo {

std::string AnyJson::Indented() const {
    platform::JsonWriter w;
    auto parsed = platform::ParseJson(json, [&](platform::JsonValue root, platform::JsonReadError&) {
        platform::CopyJson(root, w);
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
        CopyJson(root, w);
        return true;
    });
    // Text that does not parse becomes null, so the key before it still gets a value.
    if (!parsed) w.Null();
}

}  // namespace platform

// These three lines match the EXTERN lines in the header.
PLATFORM_XML_INSTANTIATE(zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::RetailItemComm);
PLATFORM_XML_INSTANTIATE(zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::GenericProductCommunication);
PLATFORM_JSON_INSTANTIATE(zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::ProductInfoResult);
