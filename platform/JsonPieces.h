#pragma once

// A large document whose bulk is one array of objects, a member of its top-level object (a catalogue's
// products), read in pieces on several threads: parsing it is most of a load, and one parser runs on one
// core. The text is cut at commas between the array's elements, and each piece becomes a document of its
// own: the first is the text up to the first cut, closed with "]}"; a middle one is the elements between
// two cuts inside "[" and "]"; the last opens with the array's member and runs to the end of the text.
//
// The cuts are a guess: the array is taken to be the first the member's name opens with an object, and
// cuts are found near evenly spaced places after it by "}," before "{" and the first element's first key,
// which text inside a string or a nested list can also have. Each piece's own parse checks
// the guess: the first piece parses only if its cut lies in an array that is the last member of the
// top-level object to begin, and then each piece after starts where the whole text's parse would be, so
// it lexes the same bytes the same way, and parses only if it ends on a comma between elements of that
// array. A wrong guess therefore makes some piece fail, and the caller reads the text whole instead
// (which also reports a broken text's error as a whole read does).

#include "platform/HeapTuning.h"
#include "platform/Json.h"
#include "platform/PaddedBuffer.h"
#include "platform/Parallel.h"
#include "platform/RecordArena.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace platform {

class JsonPieces {
public:
    // About `pieces` pieces of `text`, cutting the array `member`; none (count() of 1) where fewer than
    // three could be cut.
    static JsonPieces Cut(std::string_view text, size_t pieces, std::string_view member);

    size_t count() const { return cuts_.size() + 1; }
    // Piece `i` as a document of its own, `member` naming the array in the last one.
    void Fill(std::string_view text, size_t i, std::string_view member, PaddedBuffer& out) const;
    // The bytes of `text` piece `i` was made from.
    std::pair<size_t, size_t> Source(std::string_view text, size_t i) const;
    // The longest piece's size, with what Fill adds for `member`.
    size_t LongestPiece(std::string_view text, std::string_view member) const;

private:
    std::vector<size_t> cuts_;  // the commas cut at, ascending
};

// Parses every piece on up to `threads` threads, each with a parser and a buffer of its own, and hands
// each root to read(piece, root, err). Each thread's loop runs inside onThread (for its allocation
// scopes). False once a piece fails to parse or read; the pieces not yet begun are then left.
bool ParsePieces(std::string_view text, const JsonPieces& pieces, std::string_view member, size_t threads,
                 FunctionRef<void(FunctionRef<void()> work)> onThread,
                 FunctionRef<bool(size_t piece, JsonValue root, JsonReadError& err)> read);

// A byte string looked for in the text while its pieces are read, at or after `from`.
struct JsonPieceSearch {
    std::string_view needle;
    size_t from = 0;
    std::atomic<bool> found{false};
};

namespace json_detail {

template <class T>
void MoveFieldAt(T& to, T& from, size_t index) {
    size_t i = 0;
    std::apply(
        [&](const auto&... field) {
            ((i++ == index ? void(to.*(field.member) = std::move(from.*(field.member))) : void()), ...);
        },
        T::fields);
}

}  // namespace json_detail

// Reads `out` from `text` in pieces of about `pieceBytes`, `list` (the member named `name`) being the array
// cut. The result is the one reading the whole text gives. Returns false where the text could not be read
// so (too small, nothing to cut, a wrong cut, a broken text, a member outside the array named both before
// and after it): `out` is then in no defined state, and the caller reads the whole text into a fresh one.
// Each thread places its records in an arena of its own (see RecordArena) and grows its heap in one step.
template <class T, class E>
bool ReadInPieces(std::string_view text, size_t pieceBytes, T& out, std::vector<E> T::*list, std::string_view name,
                  JsonPieceSearch* search = nullptr) {
    const auto& table = json_detail::RecordTable<T>::Get();
    const int listField = table.Find(name, 0);
    // A thread of its own is worth about half a megabyte of text: each costs its stack, heap and parser.
    const size_t threadsWanted = PartsFor(text.size(), size_t{512} << 10);
    // At least a few pieces a thread, so that a small text's threads keep small buffers.
    const size_t wanted = std::max(text.size() / std::max<size_t>(pieceBytes, 1), threadsWanted * 8);
    JsonPieces pieces = JsonPieces::Cut(text, wanted, name);
    const size_t n = pieces.count();
    if (n < 3 || listField < 0) return false;

    std::vector<std::vector<E>> middle(n);
    T tail{};
    std::vector<int> headFields, tailFields;
    auto fieldsOf = [&](JsonValue root, std::vector<int>& fields) {
        root.ForEachMember([&](std::string_view key, JsonValue) {
            fields.push_back(table.Find(key, 0));
            return true;
        });
    };
    const size_t threads = std::min(n, threadsWanted);
    // The records take about one and a half times the text's bytes of heap, spread over the threads. A
    // thread's heap that grows as it goes takes a system call per step, and on a large text the threads
    // then queue for the process's memory map; a reservation is worth it from 16 MB on.
    constexpr size_t kReservation = size_t{16} << 20;
    const size_t heapPerThread = text.size() >= kReservation ? std::max(text.size() / threads * 2, kReservation) : 0;
    bool read = ParsePieces(
        text, pieces, name, threads,
        [&](FunctionRef<void()> work) {
            HeapReservation heap(heapPerThread, HeapReservation::Pages::Small);
            auto arena = std::make_shared<RecordArena>();
            {
                RecordArena::Scope scope(arena);
                work();
            }
            arena->Trim();
        },
        [&](size_t i, JsonValue root, JsonReadError& err) {
            if (search) {
                auto [begin, end] = pieces.Source(text, i);
                begin = std::max(begin, search->from);
                end = std::min(text.size(), end + search->needle.size() - 1);
                // memmem rather than find: the needle's first byte, a quote, is one of the text's commonest.
                if (begin < end && ::memmem(text.data() + begin, end - begin, search->needle.data(),
                                            search->needle.size()) != nullptr) {
                    search->found = true;
                }
            }
            if (i == 0) {
                fieldsOf(root, headFields);
                return !headFields.empty() && headFields.back() == listField && JsonRead(root, out, err);
            }
            if (i + 1 < n) return JsonRead(root, middle[i], err);
            fieldsOf(root, tailFields);
            return std::count(tailFields.begin(), tailFields.end(), listField) == 1 && JsonRead(root, tail, err);
        });
    if (!read) return false;
    // A member named before and after the array would be read from both; only a whole read does that.
    for (int field : tailFields) {
        if (field >= 0 && field != listField &&
            std::find(headFields.begin(), headFields.end(), field) != headFields.end()) {
            return false;
        }
    }

    auto& items = out.*list;
    size_t total = items.size() + (tail.*list).size();
    for (const auto& part : middle) total += part.size();
    items.reserve(total);
    for (auto& part : middle) std::move(part.begin(), part.end(), std::back_inserter(items));
    std::move((tail.*list).begin(), (tail.*list).end(), std::back_inserter(items));
    for (size_t k = 0; k < tailFields.size(); ++k) {
        int field = tailFields[k];
        bool first = std::find(tailFields.begin(), tailFields.begin() + k, field) == tailFields.begin() + k;
        if (field >= 0 && field != listField && first) {
            json_detail::MoveFieldAt(out, tail, static_cast<size_t>(field));
        }
    }
    return true;
}

}  // namespace platform
