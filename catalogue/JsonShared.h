#pragma once

// Catalogue records are shared: the product store, the lists of the catalogue, the front page, saved rooms
// and product tiles hold the same objects, and keep them after the next catalogue replaces the store. So
// the lists hold shared pointers, and this codec lets the JSON mapping read and write them like the record
// they point to (null reads as no object). Read inside a RecordArena::Scope, the records are placed in
// that arena.

#include "platform/Json.h"
#include "platform/RecordArena.h"

#include <memory>
#include <utility>

namespace platform {

template <class T>
struct JsonCodec<std::shared_ptr<T>> {
    static bool Read(JsonValue v, std::shared_ptr<T>& out, JsonReadError& err) {
        if (v.IsNull()) {
            out.reset();
            return true;
        }
        auto made = ArenaShared<T>();
        if (!JsonRead(v, *made, err)) return false;
        out = std::move(made);
        return true;
    }
    static void Write(JsonWriter& w, const std::shared_ptr<T>& value) {
        if (value) {
            JsonWrite(w, *value);
        } else {
            w.Null();
        }
    }
};

}  // namespace platform
