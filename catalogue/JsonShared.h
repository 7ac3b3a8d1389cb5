#pragma once

// Catalogue records are shared: the product store, the lists of the catalogue, the front page, saved rooms
// and product tiles hold the same objects, and keep them after the next catalogue replaces the store. So
// the lists hold shared pointers, and this codec lets the JSON mapping read and write them like the record
// they point to (null reads as no object). Read inside a RecordArena::Scope, the records are placed in
// that arena. A long list read inside a ParallelReadScope is read in parts on several threads, each part's
// records in an arena of its own.

#include "platform/HeapTuning.h"
#include "platform/Json.h"
#include "platform/Parallel.h"
#include "platform/RecordArena.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

template <class T>
struct JsonCodec<std::vector<std::shared_ptr<T>>> {
    using List = std::vector<std::shared_ptr<T>>;
    // Below this many records a part is not worth its thread.
    static constexpr size_t kPerPart = 4096;

    static bool Read(JsonValue v, List& out, JsonReadError& err) {
        if (v.IsNull()) return true;  // as every list: null reads as "not given"
        if (v.type() != JsonValue::Type::Array) return err.Fail("expected an array");
        out.clear();
        size_t parts = ParallelReadScope::Active() ? PartsFor(v.Count(), kPerPart) : 1;
        if (parts <= 1) return ReadInOrder(v, out, err);
        return ReadInParts(v, parts, out, err);
    }
    static void Write(JsonWriter& w, const List& value) {
        w.BeginArray();
        for (const auto& item : value) JsonWrite(w, item);
        w.EndArray();
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    struct Part {
        JsonReadError err;
        size_t failed = kNone;
    };

    static bool ReadInOrder(JsonValue v, List& out, JsonReadError& err) {
        out.reserve(v.Count());
        return v.ForEachElement([&](JsonValue item) {
            if (JsonRead(item, out.emplace_back(), err)) return true;
            err.Prefix("[" + std::to_string(out.size() - 1) + "]");
            return false;
        });
    }

    static bool ReadInParts(JsonValue v, size_t parts, List& out, JsonReadError& err) {
        // The elements are found through a view that gives nothing back; each part then reads its own and
        // gives back what it has read.
        JsonTape kept = *v.tape();
        kept.release = nullptr;
        std::vector<JsonValue> items;
        items.reserve(v.Count());
        v.On(&kept).ForEachElement([&](JsonValue item) {
            items.push_back(item);
            return true;
        });
        out.resize(items.size());

        std::vector<Part> results(parts);
        std::atomic<size_t> firstFailure{kNone};
        const bool inArena = RecordArena::Current() != nullptr;
        RunParts(parts, [&](size_t part) {
            const auto range = PartRange(items.size(), parts, part);
            if (range.first == range.second) return;
            // A record takes about twice its words' size of heap: the part grows its arena by that at once.
            size_t words = items[range.second - 1].PositionAfter() - items[range.first].Position();
            HeapReservation heap(words * sizeof(uint64_t) * 2);
            std::shared_ptr<RecordArena> arena = inArena ? std::make_shared<RecordArena>() : nullptr;
            std::optional<RecordArena::Scope> scope;
            if (arena) scope.emplace(arena);
            JsonPartView view(*v.tape(), items[range.first]);
            for (size_t i = range.first; i < range.second && i < firstFailure.load(std::memory_order_relaxed); ++i) {
                JsonValue item = view(items[i]);
                if (JsonRead(item, out[i], results[part].err)) {
                    item.ReleaseRead();
                    continue;
                }
                results[part].failed = i;
                for (size_t seen = firstFailure.load(); i < seen && !firstFailure.compare_exchange_weak(seen, i);) {
                }
                break;
            }
            if (arena) arena->Trim();
        });
        // As read in order: the first record that fails is the one reported.
        if (size_t failed = firstFailure.load(); failed != kNone) {
            for (auto& part : results) {
                if (part.failed != failed) continue;
                err = std::move(part.err);
                err.Prefix("[" + std::to_string(failed) + "]");
                return false;
            }
        }
        v.ReleaseRead();
        return true;
    }
};

}  // namespace platform
