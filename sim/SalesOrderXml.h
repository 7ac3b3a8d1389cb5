#pragma once

// What the built-in sales-order service's sources share: the media type and namespaces of its version-2
// answers, the element helpers and its random tokens.

#include "platform/Xml.h"

#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace sim::salesorder {

inline constexpr std::string_view kV2 = "application/vnd.ruvo.qorb+xml; version=2.0";
inline constexpr std::string_view kSVC2 = "/qorb/SalesOrderService/2.0/";
inline constexpr std::string_view kORD2 = "/qorb/SalesOrder/2.0/";

inline void Elem(platform::XmlOut& parent, std::string_view name, const std::string& text) {
    parent.Child(name).Text(text);
}

// The first child element by local name; none when absent.
inline std::optional<platform::XmlNode> ChildNamed(platform::XmlNode node, std::string_view name) {
    std::optional<platform::XmlNode> out;
    node.ForEachChild([&](platform::XmlNode child) {
        if (child.LocalName() != name) return true;
        out = child;
        return false;
    });
    return out;
}

inline std::optional<std::string> ChildText(platform::XmlNode node, std::string_view name) {
    auto child = ChildNamed(node, name);
    return child ? std::optional<std::string>(child->Text()) : std::nullopt;
}

// Lower-case hex digits from the system's random source.
inline std::string RandomToken(int length) {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string out;
    for (int i = 0; i < length; ++i) out += "0123456789abcdef"[digit(device)];
    return out;
}

}  // namespace sim::salesorder
