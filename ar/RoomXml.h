#pragma once

// The XML forms the rooms file needs beyond the plain record mapping: 3-vectors as x, y, z; quaternions
// as x, y, z, w and their Euler angles (which give the rotation when read back); the local date-time with
// seven fractional digits and the UTC offset; and the placed-product record with the catalogue product it
// carries, written member by member in the record's declaration order. Any thread.

#include "platform/Xml.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace zelto {
class ProductObject;
class ProductModel;

using RoomClock = std::chrono::system_clock;

// "2026-12-27T15:29:34.1234567+01:00" in the local time zone.
std::string FormatRoomDate(RoomClock::time_point time);
// Also takes "Z", no offset (local time) and fewer fractional digits.
bool ParseRoomDate(std::string_view text, RoomClock::time_point& out);
}  // namespace zelto

namespace platform {

template <>
struct XmlCodec<glm::vec3> {
    static bool Read(XmlNode node, glm::vec3& out, std::string& error);
    static void Write(XmlOut& node, const glm::vec3& value);
};

template <>
struct XmlCodec<glm::quat> {
    static bool Read(XmlNode node, glm::quat& out, std::string& error);
    static void Write(XmlOut& node, const glm::quat& value);
};

template <>
struct XmlCodec<zelto::RoomClock::time_point> {
    static bool FromText(std::string_view text, zelto::RoomClock::time_point& out) {
        return zelto::ParseRoomDate(text, out);
    }
    static std::string ToText(const zelto::RoomClock::time_point& value) { return zelto::FormatRoomDate(value); }
};

template <>
struct XmlCodec<std::shared_ptr<zelto::ProductObject>> {
    static bool Read(XmlNode node, std::shared_ptr<zelto::ProductObject>& out, std::string& error);
    static void Write(XmlOut& node, const std::shared_ptr<zelto::ProductObject>& value);
};

template <>
struct XmlCodec<zelto::ProductModel> {
    static bool Read(XmlNode node, zelto::ProductModel& out, std::string& error);
    static void Write(XmlOut& node, const zelto::ProductModel& value);
};

}  // namespace platform
