#pragma once

// JSON of vectors and rotations as the multi-user messages write them: a vector as {"x","y","z"}, a
// quaternion as {"x","y","z","w"}; read with member names in any case, missing members left at zero
// (the quaternion's "w" at one).

#include "platform/Json.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <charconv>
#include <initializer_list>
#include <string>

namespace platform {

namespace json_glm {

template <class V>
bool ReadComponents(JsonValue v, V& out, std::initializer_list<std::pair<const char*, float*>> parts,
                    JsonReadError& err) {
    if (v.type() != JsonValue::Type::Object) return err.Fail("expected an object");
    for (auto [name, at] : parts) {
        JsonValue member;
        if (!v.FindMember(name, member) || member.IsNull()) continue;
        double d = 0;
        if (!member.GetDouble(d)) return err.Fail(std::string("member ") + name + " is not a number");
        *at = static_cast<float>(d);
    }
    (void)out;
    return true;
}

// A float written with the fewest digits that read back to it (0.1f as 0.1, not 0.10000000149011612).
inline double Shortest(float f) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, f).ptr;
    double d = 0;
    std::from_chars(text, end, d);
    return d;
}

}  // namespace json_glm

template <>
struct JsonCodec<glm::vec3> {
    static bool Read(JsonValue v, glm::vec3& out, JsonReadError& err) {
        glm::vec3 value(0.f);
        if (!json_glm::ReadComponents(v, value, {{"x", &value.x}, {"y", &value.y}, {"z", &value.z}}, err)) return false;
        out = value;
        return true;
    }
    static void Write(JsonWriter& w, const glm::vec3& value) {
        w.BeginObject();
        w.Key("x");
        w.Double(json_glm::Shortest(value.x));
        w.Key("y");
        w.Double(json_glm::Shortest(value.y));
        w.Key("z");
        w.Double(json_glm::Shortest(value.z));
        w.EndObject();
    }
};

template <>
struct JsonCodec<glm::quat> {
    static bool Read(JsonValue v, glm::quat& out, JsonReadError& err) {
        glm::quat value(1.f, 0.f, 0.f, 0.f);
        if (!json_glm::ReadComponents(v, value, {{"x", &value.x}, {"y", &value.y}, {"z", &value.z}, {"w", &value.w}},
                                      err))
            return false;
        out = value;
        return true;
    }
    static void Write(JsonWriter& w, const glm::quat& value) {
        w.BeginObject();
        w.Key("x");
        w.Double(json_glm::Shortest(value.x));
        w.Key("y");
        w.Double(json_glm::Shortest(value.y));
        w.Key("z");
        w.Double(json_glm::Shortest(value.z));
        w.Key("w");
        w.Double(json_glm::Shortest(value.w));
        w.EndObject();
    }
};

}  // namespace platform
