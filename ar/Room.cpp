/*
 * Takes a picture of a room, stores it on disk and later brings the room back. Snapshot must come
 * before Save, because Save gives up without a photo and a thumbnail. The load methods read the
 * pictures back from their stored locations. On re-opening, SelectRoom picks the automatic or the
 * manual route from the stored mapping status, and Relocalize or RelocalizeManual then places the
 * products again with fresh catalogue data.
 */
#include "ar/Room.h"

#include "ar/LoadRoomController.h"
#include "ar/MyWorldMapManager.h"
#include "ar/RoomController.h"
#include "ar/RoomsContainer.h"
#include "ar/Travlox.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/RenderTexture.h"
#include "engine/ScreenCapture.h"
#include "engine/WallClock.h"
#include "placement/ExternalAssetController.h"

#include <ctime>
#include <fstream>
#include <iterator>

namespace zelto {
namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

std::string Translate(const std::string& key) {
    auto* languages = LanguageController::Instance();
    // A missing language controller yields a visible marker such as #MISSING#generic_today rather
    // than an empty label.
    return languages ? languages->GetTranslation(key) : "#MISSING#" + key;
}

std::tm LocalTime(RoomClock::time_point t) {
    return engine::WallClock::ToLocal(t);
}

bool SameDay(const std::tm& a, const std::tm& b) {
    // The day of the year settles month and day at once, so both values must have a correct
    // tm_yday.
    return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
}

// One render of the AR camera as the screen shows it, read back into a new picture of that size.
std::shared_ptr<engine::Texture2D> RenderPicture(const engine::Camera& camera, int width, int height, bool alpha) {
    // Reached with a zero size too: a tenth of a screen side under 10 pixels rounds down to 0.
    if (width <= 0 || height <= 0) return nullptr;
    engine::RenderTexture target(width, height);
    engine::RenderTexture* previous = engine::RenderTexture::active;
    engine::RenderTexture::active = &target;
    engine::ScreenCapture::RenderView(camera, target);
    auto picture = std::make_shared<engine::Texture2D>(width, height);
    auto read = picture->ReadPixels(0, 0, width, height);
    // Put back before the result is checked, so a failed read does not leave the active pointer on
    // a local target that is about to be destroyed.
    engine::RenderTexture::active = previous;
    if (!read) return nullptr;
    // Pixels take four bytes with alpha last, so indexes 3, 7, 11 and so on are set to opaque.
    if (!alpha)
        for (size_t i = 3; i < picture->pixels().size(); i += 4) picture->pixels()[i] = 255;
    return picture;
}

// Writes the picture as a JPEG at quality 100; "" when it could not be written.
std::string WriteJPG(const engine::Texture2D& picture, const std::string& path) {
    auto bytes = picture.EncodeToJPG(100);
    // Failures are logged and give an empty path, which Save takes as a photo still to be written
    // and LoadJPG as no picture.
    if (!bytes) {
        Debug::LogError()("Room picture not encoded: " + bytes.error().message);
        return {};
    }
    if (auto written = RoomsContainer::WriteFileReplacing(path, bytes.value()); !written) {
        Debug::LogError()("Room picture not written to " + path + ": " + written.error().message);
        return {};
    }
    return path;
}

std::string_view WorldMappingStatusName(platform::ARWorldMappingStatus status) {
    // SelectRoom compares these exact texts after they have been stored with the room, so changing
    // one would send rooms saved earlier down the manual route.
    switch (status) {
        case platform::ARWorldMappingStatus::Limited:
            return "ARWorldMappingStatusLimited";
        case platform::ARWorldMappingStatus::Extending:
            return "ARWorldMappingStatusExtending";
        case platform::ARWorldMappingStatus::Mapped:
            return "ARWorldMappingStatusMapped";
        default:
            return Room::kNotAvailable;
    }
}

}  // namespace

std::string Room::CurrentLocale() {
    // The API's locale wins when it has one, then the hub's; with neither the result is empty.
    if (auto& api = WebAPI::Instance().api; api && !api->ApiLocale().empty()) return api->ApiLocale();
    return TilkController::instance ? TilkController::instance->Locale() : std::string();
}

std::filesystem::path Room::RoomsFolder() {
    std::error_code ec;
    auto folder = engine::Application::persistentDataPath() / "rooms";
    auto absolute = std::filesystem::absolute(folder, ec);
    // If the absolute path cannot be worked out, the folder is returned as it was built instead of
    // throwing.
    return ec ? folder : absolute;
}

std::string Room::PhotoPath(int id) {
    // The name depends on the id alone: id 7 gives photo_7.jpg, so saving the same room again
    // replaces its file.
    return (RoomsFolder() / ("photo_" + std::to_string(id) + ".jpg")).string();
}
std::string Room::BackgroundPath(int id) {
    return (RoomsFolder() / ("background_" + std::to_string(id) + ".jpg")).string();
}
std::string Room::ThumbnailPath(int id) {
    return (RoomsFolder() / ("thumbnail_" + std::to_string(id) + ".jpg")).string();
}
std::string Room::WorldMapPath(int id) {
    return (RoomsFolder() / ("WorldMap" + std::to_string(id) + ".worldmap")).string();
}

// Resolves links and ".." in both paths before comparing them. With the folder /data/rooms,
// /data/rooms/photo_7.jpg leaves "photo_7.jpg" and is accepted, while /data/rooms/../a.jpg leaves
// "../a.jpg" and is refused. A path that cannot be resolved counts as outside.
bool Room::InRoomsFolder(const std::filesystem::path& path) {
    std::error_code ec;
    auto folder = std::filesystem::weakly_canonical(RoomsFolder(), ec);
    if (ec) return false;
    auto full = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    auto relative = full.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

std::shared_ptr<engine::Texture2D> Room::Snapshot(std::function<void()> callback) {
    std::error_code ec;
    std::filesystem::create_directories(RoomsFolder(), ec);
    auto* hub = TilkController::instance;
    engine::Camera* camera = hub ? hub->ARCamera() : nullptr;
    if (camera) {
        // The pose is the local one of the camera's parent, not of the camera itself.
        if (auto* rig = camera->transform().parent()) {
            CameraPos = rig->localPosition();
            CameraRot = rig->localRotation();
            CameraScale = rig->localScale();
        }
    }
    if (auto* marker = hub ? hub->TrackingHandler() : nullptr) {
        MarkerPos = marker->localPosition();
        MarkerRot = marker->localRotation();
        MarkerScale = marker->localScale();
    }
    if (hub) _mode = static_cast<int>(hub->CurrentMode());

    if (camera) {
        _photo = RenderPicture(*camera, engine::Screen::width, engine::Screen::height, false);
        if (auto* ar = Travlox::Instance) {
            auto image = ar->GetBackgroundTexture2D();
            // Rendered at the size of the AR background image and with its alpha kept, unlike the
            // photo and thumbnail. Without such an image _background is not touched.
            if (image && image->width() > 0 && image->height() > 0)
                _background = RenderPicture(*camera, image->width(), image->height(), true);
        }
        // Whole-number division: a 1170x2532 screen gives a 117x253 thumbnail.
        _thumbnail = RenderPicture(*camera, engine::Screen::width / 10, engine::Screen::height / 10, false);
    }
    if (!_photo) {
        Debug::LogError()("Something went horribly wrong!");
        return nullptr;
    }
    // A failed write leaves the location empty but still runs the callback and returns the
    // picture; Save then tries the file again.
    _photoLocation = WriteJPG(*_photo, PhotoPath(_id));
    if (callback) callback();
    return _photo;
}

void Room::Save() {
    if (!_photo || !_thumbnail) {
        Debug::LogError()("Something went horribly wrong!");
        return;
    }
    _locale = CurrentLocale();
    _path = WorldMapPath(_id);
    // The status is stored beside the map path because SelectRoom later decides by it whether to
    // load that map.
    _worldMapStatus = std::string(WorldMappingStatusName(
        Travlox::Instance ? Travlox::Instance->GetWorldMappingStatus() : platform::ARWorldMappingStatus::NotAvailable));
    // This only starts the request; MyWorldMapManager writes the map file from its own callback.
    if (auto* maps = MyWorldMapManager::Instance()) maps->Save(_path);

    std::error_code ec;
    std::filesystem::create_directories(RoomsFolder(), ec);
    if (_photoLocation.empty()) _photoLocation = WriteJPG(*_photo, PhotoPath(_id));
    if (!_background) {
        Debug::LogError()("Something went horribly wrong but we'll allow it if it's in the editor!");
        // The photo takes the place of a missing background, so both files then hold the same
        // picture.
        _background = _photo;
    }
    _backgroundLocation = WriteJPG(*_background, BackgroundPath(_id));
    _thumbnailLocation = WriteJPG(*_thumbnail, ThumbnailPath(_id));
    for (auto& record : productObjects)
        if (record) record->Serialize();
    _date = engine::WallClock::Now();
}

std::shared_ptr<engine::Texture2D> Room::LoadJPG(const std::string& path) {
    // An empty path or a missing file gives null without a log entry, so a room lacking a picture
    // is an ordinary case.
    if (path.empty()) return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    // A rooms file edited by hand must not make the app read pictures from elsewhere.
    if (!InRoomsFolder(path)) {
        Debug::LogWarning()("Room picture outside the rooms folder ignored: " + path);
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = std::make_shared<engine::Texture2D>(2, 2);
    if (auto loaded = picture->LoadImage(bytes); !loaded) {
        Debug::LogWarning()("Room picture " + path + " not read: " + loaded.error().message);
        return nullptr;
    }
    return picture;
}

void Room::LoadThumbnails() {
    // The member takes the result even when it is null, so a failed load drops the picture held
    // before; the photo and background loaders work the same way.
    _thumbnail = LoadJPG(_thumbnailLocation);
}

std::shared_ptr<engine::Texture2D> Room::LoadPhoto() {
    _photo = LoadJPG(_photoLocation);
    return _photo;
}

std::shared_ptr<engine::Texture2D> Room::LoadBackground() {
    _background = LoadJPG(_backgroundLocation);
    return _background;
}

std::string Room::StyleDate() const {
    return StyleDate(engine::WallClock::Now());
}

// Gives the translated word for today or yesterday and the time, or else a form like "March 07,
// 14:05". Month names are not translated and the year is left out.
std::string Room::StyleDate(RoomClock::time_point now) const {
    std::tm date = LocalTime(_date);
    std::tm today = LocalTime(now);
    // The previous calendar day, also across a daylight-saving change (24 hours back can miss it).
    std::tm yesterday = today;
    // On the first of a month this gives day 0, which the conversion to a time point and back
    // turns into the last day of the month before. The round trip also recomputes tm_yday, which
    // SameDay needs.
    yesterday.tm_mday -= 1;
    // Noon stays clear of the hours where clocks change, and -1 leaves it to the conversion to
    // decide whether daylight saving applies.
    yesterday.tm_hour = 12;
    yesterday.tm_isdst = -1;
    yesterday = LocalTime(engine::WallClock::FromLocal(yesterday));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", date.tm_hour, date.tm_min);
    if (SameDay(date, today)) return Translate("generic_today") + ", " + time;
    if (SameDay(date, yesterday)) return Translate("generic_yesterday") + ", " + time;
    char day[8];
    std::snprintf(day, sizeof day, "%02d", date.tm_mday);
    return std::string(kMonths[date.tm_mon]) + " " + day + ", " + time;
}

std::string Room::StyleItemCount() const {
    // Only a count of exactly 1 takes the singular; 0 uses the plural.
    return std::to_string(productObjects.size()) + " " +
           Translate(productObjects.size() == 1 ? "item_singular" : "item_plural");
}

// Looks the product up by its global id and points the record at the current catalogue entry. On
// false the record is unchanged, and both relocalising methods skip it.
bool Room::RefreshFromCatalogue(ProductObject& record) {
    auto& api = WebAPI::Instance().api;
    if (!api || !record.ProductInformation) return false;
    ProductPtr product = api->GetProductByGlobalProductId(record.ProductInformation->GlobalProductId);
    if (!product) return false;
    record._productID = StringExtensions::Trim(product->ProductId);
    record.ProductInformation = product;
    record._globalProductID = product->GlobalProductId;
    return true;
}

std::shared_ptr<Room> Room::SelectRoom(std::function<void(std::shared_ptr<Room>)>, bool) {
    // Manual placement is the default; only a stored status of Extending or Mapped changes it, so
    // a room with a Limited status or none goes this way.
    std::string next = "RoomRelocalizeManual";
    if (_worldMapStatus &&
        (*_worldMapStatus == "ARWorldMappingStatusExtending" || *_worldMapStatus == "ARWorldMappingStatusMapped")) {
        // The stored path comes from the rooms file; a map is only ever read from the rooms folder.
        if (auto* maps = MyWorldMapManager::Instance(); maps && InRoomsFolder(_path)) maps->Load(_path);
        next = "RoomRelocalizeState";
    }
    // Gives null instead of throwing when no shared pointer owns this room.
    auto self = weak_from_this().lock();
    RoomController::OnRoomSelected.Raise(*this);
    // Set before the state switch, so the room is already in place when the next state is entered.
    if (auto* rooms = RoomController::instance) rooms->RoomToRelocalize = self;
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState(next);
    UIController::CloseAllObjects();
    return self;
}

void Room::Relocalize() {
    Debug::Log()("Loading products in relocalized room");
    auto* placement = ExternalAssetController::instance;
    for (auto& record : productObjects) {
        if (!record || !RefreshFromCatalogue(*record)) continue;
        if (placement) placement->ProductSelectedFromRoom(*record, true, {}, {});
    }
    if (auto* rooms = RoomController::instance) {
        // This can release the last hold on the room, so nothing after it may touch this object's
        // members; the line below reads only the controller.
        rooms->RoomToRelocalize.reset();
        // The number raised is that of the current room's products, not of the records in this
        // stored room.
        RoomController::OnRoomPlaced.Raise(static_cast<int>(rooms->CurrentRoom->productObjects.size()));
    }
}

void Room::RelocalizeManual() {
    // Starts the count for RelocalizeManualHelper afresh, so calls from an earlier placement do
    // not add to it.
    _totalItemsToLoad = 0;
    // Kept alive while its products are placed: the controller drops its hold first.
    auto self = weak_from_this().lock();
    if (auto* rooms = RoomController::instance) rooms->RoomToRelocalize.reset();
    Debug::Log()("Loading products in relocalized room:" + std::to_string(productObjects.size()));
    auto* placement = ExternalAssetController::instance;
    for (auto& record : productObjects) {
        // Products the catalogue no longer returns are left out, and the rest are still placed.
        if (!record || !RefreshFromCatalogue(*record)) continue;
        if (placement) placement->ProductSelectedFromRoom(*record, false, {}, {});
    }
    if (auto* gallery = LoadRoomController::instance) gallery->StartRelocalizeManualContinued();
}

void Room::RelocalizeManualHelper(int total) {
    // Counts one call per item and continues the gallery on the last. With a total of 3, the first
    // two calls return early, and the third continues and sets the count back to 0 for the next
    // round.
    ++_totalItemsToLoad;
    if (_totalItemsToLoad != total) return;
    if (auto* gallery = LoadRoomController::instance) gallery->StartRelocalizeManualContinued();
    _totalItemsToLoad = 0;
}

}  // namespace zelto
