/*
 * Holds the parts of the service's JSON records that need code of their own: ids, method names,
 * error-code tests and the codecs for footprints and errors. A footprint is read in two passes
 * over the same object, the first to find its type, the second to fill the class chosen by it;
 * writing goes through the shape's own WriteJson. The error codec turns a numeric code into text,
 * and the two code tests compare that text.
 */
#include "roomdesign/ArchilogicRecords.h"

#include "roomdesign/RuderovER.h"

#include <cstdio>
#include <random>

namespace zelto {

std::string NewGuid() {
    // One generator per thread, seeded on the thread's first call, so concurrent callers share no
    // state and need no lock.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    uint64_t hi = random(), lo = random();
    // The cleared nibble is the top one of the low 16 bits, which are printed as the third group,
    // so that group lies between 4000 and 4fff.
    hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    // The top two bits become 10, so the fourth group starts with 8, 9, a or b.
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

// Inside each class *this has that class's static type, which selects the field mapping. The
// one-line body is therefore repeated per shape class; a shape without its own would be written
// with its base's fields.
void ShapeInfo::WriteJson(platform::JsonWriter& w) const {
    platform::JsonWrite(w, *this);
}

void Box::WriteJson(platform::JsonWriter& w) const {
    platform::JsonWrite(w, *this);
}

namespace Archilogic {

void Cylinder::WriteJson(platform::JsonWriter& w) const {
    platform::JsonWrite(w, *this);
}

void L_Extrusion::WriteJson(platform::JsonWriter& w) const {
    platform::JsonWrite(w, *this);
}

void Polygon_Extrusion::WriteJson(platform::JsonWriter& w) const {
    platform::JsonWrite(w, *this);
}

std::string_view MethodName(RequestMethod method) {
    switch (method) {
        case RequestMethod::RECOGNIZE_FLOORS:
            return "Recognizer.recognizeFloors";
        case RequestMethod::FURNISH:
            return "Autofurnishing.furnish";
        case RequestMethod::READ_PRODUCT:
            return "Product.read";
        case RequestMethod::FURNISHV3:
            return "HomeStaging.furnish";
    }
    // Reached only by a value outside the listed enumerators; the caller then gets an empty name.
    return {};
}

// An absent position or rotation leaves the member's default in place, while shape and customData
// are taken over as given, null or absent included.
Furniture1::Furniture1(std::string type_, int targetCount_, std::optional<std::vector<double>> position_,
                       std::optional<double> rotation_, std::shared_ptr<ShapeInfo> shape_,
                       std::optional<Archilogic::CustomData> customData_) {
    type = std::move(type_);
    targetCount = targetCount_;
    if (position_) position = std::move(*position_);
    if (rotation_) rotation = *rotation_;
    shape = std::move(shape_);
    customData = std::move(customData_);
}

// Codes are compared as whole text: a warning with enum value 3 matches "warning_3" only. A bare
// number, kept by the codec as "3", matches neither this test nor IsErrorCode.
bool Extensions::IsWarningCode(const Error& error, FurnishWarning w) {
    return error.code == "warning_" + std::to_string(static_cast<int>(w));
}

bool Extensions::IsErrorCode(const Error& error, FurnishError e) {
    return error.code == "error_" + std::to_string(static_cast<int>(e));
}

}  // namespace Archilogic

bool RuderovER::ShapeInfoConverter::ReadJson(platform::JsonValue v, std::shared_ptr<ShapeInfo>& out,
                                             platform::JsonReadError& err) {
    using namespace Archilogic;
    if (v.IsNull()) {
        out.reset();
        return true;
    }
    if (v.type() != platform::JsonValue::Type::Object) return err.Fail("expected an object");
    // The footprint's class follows the same "type" member the record mapping keeps (the last one, matched
    // as the mapping matches keys), so a reply that names its type twice reads as one consistent shape.
    std::string type;
    bool typeRead = v.ForEachMember([&](std::string_view key, platform::JsonValue value) {
        if (!platform::json_detail::EqualsIgnoreCase(key, "type")) return true;
        // Cleared first so that nothing of an earlier type member remains if this read leaves the
        // string alone.
        type.clear();
        return platform::JsonRead(value, type, err);
    });
    if (!typeRead) {
        err.Prefix(".type");
        return false;
    }
    // out is assigned only after the whole shape has been read, so a failed read leaves the
    // caller's previous shape in place.
    auto fill = [&](auto made) {
        if (!platform::JsonRead(v, *made, err)) return false;
        out = std::move(made);
        return true;
    };
    if (type == "box") return fill(std::make_shared<Box>());
    if (type == "cylinder") return fill(std::make_shared<Cylinder>());
    if (type == "l-extrusion") return fill(std::make_shared<L_Extrusion>());
    if (type == "polygon-extrusion") return fill(std::make_shared<Polygon_Extrusion>());
    // A missing or unknown type still reads, but keeps only the base fields. The values are
    // compared with case, unlike the key, so "Box" ends up here too.
    return fill(std::make_shared<ShapeInfo>());
}

engine::Result<void> RuderovER::ShapeInfoConverter::WriteJson() {
    return engine::MakeError(engine::ErrorKind::Invalid, "Use default serialization.");
}

}  // namespace zelto

namespace platform {

bool JsonCodec<std::shared_ptr<zelto::ShapeInfo>>::Read(JsonValue v, std::shared_ptr<zelto::ShapeInfo>& out,
                                                        JsonReadError& err) {
    return zelto::RuderovER::ShapeInfoConverter::ReadJson(v, out, err);
}

void JsonCodec<std::shared_ptr<zelto::ShapeInfo>>::Write(JsonWriter& w,
                                                         const std::shared_ptr<zelto::ShapeInfo>& value) {
    if (value) {
        value->WriteJson(w);
    } else {
        w.Null();
    }
}

bool JsonCodec<zelto::Archilogic::Error>::Read(JsonValue v, zelto::Archilogic::Error& out, JsonReadError& err) {
    // Null counts as success and leaves out as it was.
    if (v.IsNull()) return true;
    if (v.type() != JsonValue::Type::Object) return err.Fail("expected an object");
    return v.ForEachMember([&](std::string_view key, JsonValue value) {
        bool ok = true;
        if (json_detail::EqualsIgnoreCase(key, "code")) {
            int64_t number = 0;
            // The integer form is tried first, then text, so 404 and "404" both end up as the
            // string "404".
            if (value.GetInt64(number)) {
                out.code = std::to_string(number);
            } else {
                ok = JsonRead(value, out.code, err);
            }
        } else if (json_detail::EqualsIgnoreCase(key, "message")) {
            ok = JsonRead(value, out.message, err);
        } else if (json_detail::EqualsIgnoreCase(key, "data")) {
            ok = JsonRead(value, out.data, err);
        }
        // Keys other than the three leave ok true and are skipped. On failure the key is put in
        // front of the error's path.
        if (!ok) err.Prefix("." + std::string(key));
        return ok;
    });
}

void JsonCodec<zelto::Archilogic::Error>::Write(JsonWriter& w, const zelto::Archilogic::Error& value) {
    w.BeginObject();
    w.Key("code");
    // An empty string is written as null, and a code that came as a number goes out as a string:
    // 404 becomes "404".
    value.code.empty() ? w.Null() : w.String(value.code);
    w.Key("message");
    value.message.empty() ? w.Null() : w.String(value.message);
    w.Key("data");
    JsonWrite(w, value.data);
    w.EndObject();
}

}  // namespace platform

PLATFORM_JSON_INSTANTIATE(zelto::Archilogic::RequestObj<zelto::Archilogic::Params>);
PLATFORM_JSON_INSTANTIATE(zelto::Archilogic::ResponseObj<zelto::Archilogic::FurnishResult>);
