#pragma once

// A key and a value that the JSON reader (and the rooms file) can fill: the element type of the asset
// property lists.

#include "platform/Json.h"

#include <tuple>
#include <utility>

namespace zelto {

template <class K, class V>
struct KeyValuePairDeserializable {
    K Key{};
    V Value{};

    KeyValuePairDeserializable() = default;
    KeyValuePairDeserializable(K key, V value) : Key(std::move(key)), Value(std::move(value)) {}

    static constexpr auto fields = std::tuple{platform::Field("Key", &KeyValuePairDeserializable::Key),
                                              platform::Field("Value", &KeyValuePairDeserializable::Value)};
};

}  // namespace zelto
