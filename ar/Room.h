#pragma once

// One room: the current one (the products placed in the view now) or a saved one, with its three
// pictures, the poses of the camera rig and the tracking root at snapshot time, and the world-map path
// and status. Snapshot and Save fill it for storage; the re-open operations place its products again.
// Its XML form is the rooms file's room record. Main thread.

#include "ar/RoomXml.h"
#include "engine/Texture2D.h"
#include "engine/WallClock.h"
#include "placement/ProductObject.h"
#include "platform/Xml.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelto {

class Room : public std::enable_shared_from_this<Room> {
public:
    static constexpr std::string_view kNotAvailable = "ARWorldMappingStatusNotAvailable";

    int _id = 0;
    std::optional<std::string> _locale;  // null until saved
    // The placed products; "_productObjects" in the file, one element per product.
    std::vector<std::shared_ptr<ProductObject>> productObjects;
    std::optional<std::string> Name;
    std::string _photoLocation;
    std::string _thumbnailLocation;
    std::string _backgroundLocation;
    int _mode = 0;
    glm::vec3 CameraPos{0.f};
    glm::quat CameraRot{1.f, 0.f, 0.f, 0.f};
    glm::vec3 CameraScale{1.f};
    glm::vec3 MarkerPos{0.f};
    glm::quat MarkerRot{1.f, 0.f, 0.f, 0.f};
    glm::vec3 MarkerScale{1.f};
    std::string _path;
    RoomClock::time_point _date = engine::WallClock::Now();
    int _totalItemsToLoad = 0;
    std::optional<std::string> _worldMapStatus;  // null until saved

    static constexpr auto xmlFields = std::tuple{platform::XmlAttr("id", &Room::_id),
                                                 platform::XmlElem("_locale", &Room::_locale),
                                                 platform::XmlList("_productObjects", &Room::productObjects),
                                                 platform::XmlElem("Name", &Room::Name),
                                                 platform::XmlElem("_photoLocation", &Room::_photoLocation),
                                                 platform::XmlElem("_thumbnailLocation", &Room::_thumbnailLocation),
                                                 platform::XmlElem("_backgroundLocation", &Room::_backgroundLocation),
                                                 platform::XmlElem("_mode", &Room::_mode),
                                                 platform::XmlElem("CameraPos", &Room::CameraPos),
                                                 platform::XmlElem("CameraRot", &Room::CameraRot),
                                                 platform::XmlElem("CameraScale", &Room::CameraScale),
                                                 platform::XmlElem("MarkerPos", &Room::MarkerPos),
                                                 platform::XmlElem("MarkerRot", &Room::MarkerRot),
                                                 platform::XmlElem("MarkerScale", &Room::MarkerScale),
                                                 platform::XmlElem("_path", &Room::_path),
                                                 platform::XmlElem("_date", &Room::_date),
                                                 platform::XmlElem("_worldMapStatus", &Room::_worldMapStatus)};

    Room() = default;
    explicit Room(int id) : _id(id) {}

    // Pictures: set by the snapshot, read by the gallery.
    void Photo(std::shared_ptr<engine::Texture2D> p) { _photo = std::move(p); }
    void Background(std::shared_ptr<engine::Texture2D> p) { _background = std::move(p); }
    void Thumbnail(std::shared_ptr<engine::Texture2D> p) { _thumbnail = std::move(p); }
    const std::shared_ptr<engine::Texture2D>& GetPhoto() const { return _photo; }
    const std::shared_ptr<engine::Texture2D>& GetThumbnail() const { return _thumbnail; }

    // Takes the three pictures of the AR view and writes the photo; null when there is no picture.
    std::shared_ptr<engine::Texture2D> Snapshot(std::function<void()> callback = nullptr);
    // Completes the record for storage: locale, world map, the JPEG files, product poses and the date.
    void Save();

    // Null when the file is missing, outside the rooms folder or not a picture.
    static std::shared_ptr<engine::Texture2D> LoadJPG(const std::string& path);
    void LoadThumbnails();
    std::shared_ptr<engine::Texture2D> LoadPhoto();
    std::shared_ptr<engine::Texture2D> LoadBackground();

    std::string StyleDate() const;
    std::string StyleDate(RoomClock::time_point now) const;
    std::string StyleItemCount() const;

    // Re-opening (see RoomController and LoadRoomController).
    std::shared_ptr<Room> SelectRoom(std::function<void(std::shared_ptr<Room>)> callback, bool staticImage);
    void Relocalize();
    void RelocalizeManual();
    void RelocalizeManualHelper(int total);

    // The rooms folder and the files of one room, absolute.
    static std::filesystem::path RoomsFolder();
    static std::string PhotoPath(int id);
    static std::string BackgroundPath(int id);
    static std::string ThumbnailPath(int id);
    static std::string WorldMapPath(int id);
    static bool InRoomsFolder(const std::filesystem::path& path);
    // The catalogue's locale; the hub's until a catalogue has been loaded.
    static std::string CurrentLocale();

private:
    // Looks the record's product up again by global id and refreshes its ids; false when the catalogue
    // no longer has it.
    static bool RefreshFromCatalogue(ProductObject& record);

    std::shared_ptr<engine::Texture2D> _photo;
    std::shared_ptr<engine::Texture2D> _background;
    std::shared_ptr<engine::Texture2D> _thumbnail;
};

}  // namespace zelto
