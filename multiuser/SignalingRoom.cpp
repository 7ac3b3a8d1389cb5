// The room store of Signaling: product mirroring and the world-map exchange.

#include "ar/RoomController.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "multiuser/Signaling.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "platform/HttpClient.h"
#include "platform/HubProtocol.h"

#include <algorithm>
#include <charconv>

namespace zelto {

namespace {

// Accepts only a whole, non-negative decimal number. "12" gives 12; "12a" stops short of the end,
// "-1" is below zero, and empty or overflowing text sets an error, so those give none.
std::optional<int> Number(std::string_view text) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 0) return std::nullopt;
    return n;
}

}  // namespace

// Splits the key at underscores and reads the second and third parts; further parts are ignored.
// "armap_0_3" gives {0, 3}, while "armap_3_3" gives none because the index must be below the
// count. GetARMap relies on that bound when it uses the index on its vector.
std::optional<std::pair<int, int>> Signaling::ReadMapPieceKey(std::string_view key) {
    if (key.find("armap") == std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> parts;
    std::string_view rest = key;
    for (size_t at; (at = rest.find('_')) != std::string_view::npos; rest.remove_prefix(at + 1))
        parts.push_back(rest.substr(0, at));
    // The loop takes only parts that end in an underscore, so the last one is still in `rest`: for
    // "armap_0_3" it has pushed "armap" and "0", and "3" is added here.
    parts.push_back(rest);
    if (parts.size() < 3) return std::nullopt;
    auto index = Number(parts[1]);
    auto count = Number(parts[2]);
    // A peer-written count must not make this phone allocate at will.
    if (!index || !count || *index >= *count || *count > kMaxMapPieces) return std::nullopt;
    return std::pair{*index, *count};
}

// ---- Publishing ----

void Signaling::MultiZeltoTransformableChanged(const std::string& uniqueId, const std::string& globalProductId,
                                               const engine::Transform& _transform, MultiZeltoTransformable*, int idx) {
    // A change made outside a room is dropped, not kept for the next room.
    if (!initialized || !InRoom()) return;
    // Adding zero writes a negative zero as 0.
    MultiZeltoProduct record{uniqueId, globalProductId, _transform.localPosition() + glm::vec3(0.f),
                             _transform.localEulerAngles() + glm::vec3(0.f), idx};
    // The room key and the record's uid are the same id; SyncProduct on the receiving phone drops
    // a record where they differ.
    auto sent = RawInsertOrUpdate(uniqueId, HubJsonEncoder::Write(record));
    // The callback holds a copy of the id and not `this`, so it may run after the component is
    // gone.
    sent.Then([uniqueId](const engine::Result<bool>& result) {
        if (!result)
            engine::PlatformLog::Warning("Signaling: publishing " + uniqueId + " failed: " + result.error().message);
    });
}

void Signaling::MultiZeltoTransformableDestroyed(const std::string& uniqueId) {
    if (!initialized || !InRoom()) return;
    (void)RawDelete(uniqueId);
}

// ---- Mirroring ----

void Signaling::SyncProduct(const std::string& uniqueId, const std::string& jsonMultizeltoProduct) {
    // Text that does not parse, or a record without a uid, is dropped without a log line. The key
    // check is left to the overload called below.
    auto record = HubJsonEncoder::Read<MultiZeltoProduct>(jsonMultizeltoProduct);
    if (!record || record->IsNull()) return;
    SyncProduct(uniqueId, *record);
}

void Signaling::SyncProduct(const std::string& uniqueId, const MultiZeltoProduct& prod) {
    // A value that names another product than its key would move or place the wrong one.
    if (prod.uid != uniqueId) {
        engine::PlatformLog::Warning("Signaling: dropped the room value under " + uniqueId + ", which names " +
                                     prod.uid);
        return;
    }
    // The lookup belongs inside the queued step. When two values for a new product arrive close
    // together, the first step registers it and the second finds it and updates; a lookup made
    // before queuing would miss both times and create it twice. The arguments are copied because
    // the caller's references may be gone by then.
    Queue([this, uniqueId, prod] {
        if (sceneProducts.count(uniqueId)) {
            UpdateProduct(prod);
        } else {
            CreateProduct(prod);
        }
    });
}

// Binds a record to an object, trying three ways in order: one already marked with the room key,
// one of this phone's own products with that id, and last a newly placed product. Only the last
// applies the record's pose; a found object keeps the pose it has.
void Signaling::CreateProduct(const MultiZeltoProduct& p) {
    if (p.IsNull() || p.gid.empty()) return;
    auto publishers = gameObject().scene().FindObjectsOfType<MultiZeltoTransformable>(true);
    for (auto* t : publishers) {
        if (t->ExternUniqueId == p.uid) {
            sceneProducts[p.uid] = t;
            return;
        }
    }
    // A second pass, so that an object already marked with the room key wins over one that merely
    // has the same own id, whatever their order in the list.
    for (auto* t : publishers) {
        if (t->UniqueId == p.uid && t->ExternUniqueId.empty()) {
            t->ExternUniqueId = p.uid;  // the room's echo of a product this phone published
            sceneProducts[p.uid] = t;
            return;
        }
    }
    auto* placement = ExternalAssetController::instance;
    if (!placement) return;
    auto* api = WebAPI::Instance().api.get();
    auto product = api ? api->GetProductByGlobalProductId(p.gid) : nullptr;
    // The substitute id is also used when there is no catalogue API to ask, so the record still
    // gets a product at its pose.
    std::string productId = product ? product->ProductId : NOT_FOUND_GLOBAL_PRODUCT_ID;
    auto* go = placement->PlaceProductAt(productId, CATEGORYTYPE::NONE, p.pra, engine::EulerToQuat(p.rra), "", "", 0, 0,
                                         p.uid);
    if (!go) return;
    auto& anchor = MultiZelto::Instance().Anchor;
    engine::Transform* parent = anchor ? &anchor->transform() : &transform();
    // The record's pose is relative to the shared anchor, so it is set as the local pose after the
    // parent is in place, whatever PlaceProductAt made of the same numbers. Without an anchor this
    // component's transform serves as the parent.
    go->transform().SetParent(parent, false);
    go->transform().SetLocalPosition(p.pra);
    go->transform().SetLocalRotation(engine::EulerToQuat(p.rra));
    // This entry is what turns the next value for the same uid into an update instead of another
    // placement.
    if (auto* t = go->GetComponent<MultiZeltoTransformable>()) sceneProducts[p.uid] = t;
}

void Signaling::UpdateProduct(const MultiZeltoProduct& product) {
    auto it = sceneProducts.find(product.uid);
    if (it == sceneProducts.end()) return;
    // The map entry can outlive its component, in which case the reference tests false and the
    // record is dropped.
    if (!it->second) {
        engine::PlatformLog::Warning(
            "Signaling.UpdateProduct(): OMG why is there still a reference to a destroyed "
            "MultiZeltoTransformable?!");
        return;
    }
    it->second->MultiZeltoUpdateTransform(product.idx, product.uid, product.pra, engine::EulerToQuat(product.rra));
}

void Signaling::DestroyProduct(const std::string& uniqueId) {
    auto it = sceneProducts.find(uniqueId);
    if (it == sceneProducts.end()) return;
    // The reference is copied because erasing the entry destroys `it->second`. Erasing comes
    // before the deletion, so code that the deletion sets off no longer finds the key in the map.
    engine::Ref<MultiZeltoTransformable> product = it->second;
    sceneProducts.erase(it);
    if (!product) return;
    auto* container = product->GetComponent<ProductObjectContainer>();
    // A product with a container is removed through the room controller when there is one;
    // otherwise its object is destroyed directly.
    if (container && RoomController::instance) {
        RoomController::instance->DeleteProductFromCurrentRoom(container);
    } else {
        product->gameObject().scene().Destroy(product->gameObject());
    }
}

// ---- Reading the room ----

HubTask<Signaling::ValueMap> Signaling::GetRoomDictValues(const std::string& roomNumber) {
    // Copies of a HubTask share one state, so completing the copy held by the callback also
    // completes the task returned here.
    HubTask<ValueMap> task;
    if (!instance) {
        task.Complete(engine::MakeError(engine::ErrorKind::Invalid, "no hub client"));
        return task;
    }
    instance->Call("GetValuesInRoom", {platform::hub::Quote(roomNumber)}, [task](engine::Result<std::string> result) {
        if (!result) return task.Complete(result.error());
        auto values = HubJsonEncoder::Read<ValueMap>(*result);
        if (!values) return task.Complete(values.error());
        task.Complete(std::move(*values));
    });
    return task;
}

HubTask<Signaling::ProductMap> Signaling::GetRoomValues(const std::string& roomNumber) {
    HubTask<ProductMap> task;
    GetRoomDictValues(roomNumber).Then([task](const engine::Result<ValueMap>& values) {
        if (!values) return task.Complete(values.error());
        ProductMap out;
        for (const auto& [key, value] : *values) {
            // The entry is made before the value is checked, so a key whose value is no readable
            // product stays in the map with no record. SyncRoomProducts takes a missing key as a
            // removal; without the empty entry, one unreadable value would delete the product on
            // this phone.
            auto& entry = out[key];
            if (!IsGuid(key) || value.size() > kMaxRoomValueLength) continue;
            if (auto record = HubJsonEncoder::Read<MultiZeltoProduct>(value)) entry = std::move(*record);
        }
        task.Complete(std::move(out));
    });
    return task;
}

HubTask<Signaling::ProductMap> Signaling::multiZeltoProducts() {
    if (InRoom()) return GetRoomValues(currentRoomNumber);
    HubTask<ProductMap> task;
    // Outside a room the answer is an empty map, not an error, so a ResyncRoom made then removes
    // the mirrored products.
    task.Complete(ProductMap{});
    return task;
}

HubTask<Signaling::ValueMap> Signaling::multiZeltoDictProducts() {
    if (InRoom()) return GetRoomDictValues(currentRoomNumber);
    HubTask<ValueMap> task;
    task.Complete(ValueMap{});
    return task;
}

void Signaling::ResyncRoom() {
    multiZeltoProducts().Then([alive = alive_, this](const engine::Result<ProductMap>& read) {
        // The flag is shared and outlives the component, so it must be tested before anything
        // reached through `this`.
        if (!*alive) return;
        // A failed read must not pass for an empty room, which would delete the mirrored products.
        if (!read)
            return engine::PlatformLog::Warning("Signaling: the room could not be read: " + read.error().message);
        SyncRoomProducts(*read);
    });
}

// Makes this phone match the room. With A and B in the room and B and C in sceneProducts, A is
// created, B updated and C destroyed. Creating and updating are queued, while the removals run
// within this call.
void Signaling::SyncRoomProducts(const ProductMap& dict) {
    for (const auto& [key, record] : dict) {
        if (key.find("armap_") != std::string::npos || !record) continue;
        SyncProduct(key, *record);
    }
    // The keys are collected first because DestroyProduct erases from sceneProducts, which would
    // invalidate the iterator of the loop over it.
    std::vector<std::string> gone;
    for (const auto& [key, product] : sceneProducts)
        if (!dict.count(key) && key.find("armap_") == std::string::npos) gone.push_back(key);
    for (const auto& key : gone) DestroyProduct(key);
}

// ---- World map ----

std::string Signaling::WorldMapUrl() const {
    // The path is appended without a slash, so WEBSOCKET_SERVER must end with one.
    return WEBSOCKET_SERVER + "api/WorldMap/" + platform::UrlEncode(currentRoomNumber);
}

void Signaling::AddARMap(const std::string& data, std::function<void(bool)> onResult) {
    auto request =
        platform::HttpRequest::Create(platform::HttpMethod::Post, WorldMapUrl(), [onResult](platform::HttpRequest& r) {
            const auto& response = r.Response();
            bool ok = r.State() == platform::HttpState::Finished && response && response->IsSuccess();
            // The body is the hub's answer, never the map.
            engine::PlatformLog::Log("AddARMap success: " + std::string(ok ? "True" : "False") + " " +
                                     std::to_string(response ? response->statusCode : 0) + " " +
                                     (response ? response->BodyText() : ""));
            if (onResult) onResult(ok);
        });
    request->SetHeader("Content-Type", "application/json");
    // The text becomes a JSON string by adding quotes alone, so it must hold no quotes,
    // backslashes or control characters.
    request->SetRawBody("\"" + data + "\"");
    request->Send();
}

void Signaling::GetARMap(std::function<void(bool, const std::string&)> onResult) {
    auto request = platform::HttpRequest::Create(
        platform::HttpMethod::Get, WorldMapUrl(), [this, alive = alive_, onResult](platform::HttpRequest& r) {
            const auto& response = r.Response();
            // Status 204 counts as a success in HTTP but carries no content, so it is reported as
            // no map.
            bool ok = r.State() == platform::HttpState::Finished && response && response->IsSuccess() &&
                      response->statusCode != 204;
            std::string body = response ? response->BodyText() : std::string();
            if (!*alive) return;
            // Unlike in AddARMap, the callback is called without a test, so callers must pass one.
            Queue([onResult, ok, body = std::move(body)] { onResult(ok, body); }, 100);
        });
    request->Send();
}

// Stores the map as one room value per piece. The callback runs once: with false at the first
// failed piece, or with true when all have been answered.
void Signaling::AddARMap(const MapList& data, std::function<void(bool)> onResult) {
    if (!initialized) {
        engine::PlatformLog::Log("== Singal not initialized");
        if (onResult) onResult(false);
        return;
    }
    const int n = static_cast<int>(data.list.size());
    engine::PlatformLog::Log("== signal " + std::to_string(n));
    // No piece would ever complete, so the caller hears at once rather than never.
    if (n == 0) {
        if (onResult) onResult(false);
        return;
    }
    // Shared by the callbacks of all pieces. If the second of three fails, `given` is set and the
    // third answer is ignored, so the caller does not hear twice.
    struct Progress {
        int left = 0;
        bool given = false;
    };
    auto progress = std::make_shared<Progress>(Progress{n, false});
    // Each piece at least 5 ms after the one before, on the main thread.
    for (int i = 0; i < n; ++i) {
        // Three pieces get the keys "armap_0_3", "armap_1_3" and "armap_2_3", the form
        // ReadMapPieceKey takes apart. It refuses counts above kMaxMapPieces, so a map can be read
        // back only up to 1024 pieces of 16384 characters, 16,777,216 in all.
        std::string key = "armap_" + std::to_string(i) + "_" + std::to_string(n);
        // Copied because `data` is the caller's and may be gone when the queued step runs.
        std::string piece = data.list[i];
        Queue(
            [this, i, n, key, piece, progress, onResult] {
                engine::PlatformLog::Log("--- " + std::to_string(i) + " : " + std::to_string(piece.size()) +
                                         " characters");
                RawInsertOrUpdate(key, piece).Then([i, progress, onResult](const engine::Result<bool>& result) {
                    if (progress->given) return;
                    if (!result) {
                        engine::PlatformLog::Log("== signal failed send");
                        progress->given = true;
                        if (onResult) onResult(false);
                        return;
                    }
                    engine::PlatformLog::Log("== Stored " + std::to_string(i) + " _ " + (*result ? "True" : "False"));
                    if (--progress->left == 0) {
                        engine::PlatformLog::Log("== signal sent All Ok");
                        progress->given = true;
                        if (onResult) onResult(true);
                    }
                });
                if (i == n - 1) engine::PlatformLog::Log("== signal end send");
            },
            5 * (i + 1));
    }
}

void Signaling::GetARMap(std::function<void(std::optional<MapList>)> onResult) {
    if (!initialized) {
        engine::PlatformLog::Log("== Singal not initialized");
        onResult(std::nullopt);
        return;
    }
    multiZeltoDictProducts().Then([onResult](const engine::Result<ValueMap>& values) {
        if (!values) return;  // no answer on a hub error
        engine::PlatformLog::Log("== GetArMap2");
        // Pieces are placed by index because the value map is sorted as text, where "armap_10_12"
        // comes before "armap_2_12".
        std::vector<std::optional<std::string>> pieces;
        for (const auto& [key, value] : *values) {
            if (key.find("armap") == std::string::npos) continue;
            engine::PlatformLog::Log("== getarmap key " + key);
            auto piece = ReadMapPieceKey(key);
            if (!piece || value.size() > kMapPieceLength) continue;
            auto [index, count] = *piece;
            // Only ever grows, so pieces already stored are kept; the index is below its count and
            // therefore fits after this line.
            if (pieces.size() < static_cast<size_t>(count)) pieces.resize(count);
            pieces[index] = value;
            engine::PlatformLog::Log("=== signal received " + std::to_string(index) + " _ " + std::to_string(count));
        }
        // A room without pieces gives an empty list; no list at all is given only when the hub is
        // not initialized.
        MapList out;
        for (auto& piece : pieces)
            if (piece) out.list.push_back(std::move(*piece));
        onResult(std::move(out));
    });
}

}  // namespace zelto
