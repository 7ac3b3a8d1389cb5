#pragma once

// Writes a value read from JSON, whole and in member order, into a writer: for texts kept as raw JSON
// and written again inside other JSON. Any thread.

#include "platform/Json.h"

namespace platform {

void CopyJson(JsonValue value, JsonWriter& out);

}  // namespace platform
