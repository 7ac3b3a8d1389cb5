#pragma once

// The saved rooms in file order, and "rooms.xml" in the rooms folder that holds them all. The file is
// rewritten whole after every save, delete and rename: written beside the old one and renamed over it, so
// a crash mid-write leaves the previous rooms in place. A file that does not read is moved aside (never
// deleted) and the app carries on with no rooms. Main thread.

#include "ar/Room.h"
#include "engine/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace zelto {

class RoomsContainer {
public:
    std::vector<std::shared_ptr<Room>> Rooms;

    static constexpr auto xmlFields = std::tuple{platform::XmlWrapped("Rooms", "Room", &RoomsContainer::Rooms)};

    RoomsContainer() = default;

    static std::filesystem::path FilePath();  // the rooms folder's "rooms.xml"

    engine::Result<void> Serialize() const;
    static std::shared_ptr<RoomsContainer> Deserialize();

    void AddRoom(std::shared_ptr<Room> r) { Rooms.push_back(std::move(r)); }
    // With validRooms, only the rooms saved in the catalogue's current locale.
    int RoomsCount(bool validRooms) const;

    // The document as written to the file.
    std::string ToXml() const;

    // Writes beside the target and renames over it.
    static engine::Result<void> WriteFileReplacing(const std::filesystem::path& path, std::span<const uint8_t> bytes);
};

}  // namespace zelto

namespace platform {

// A room held by the list: read into a new record.
template <>
struct XmlCodec<std::shared_ptr<zelto::Room>> {
    static bool Read(XmlNode node, std::shared_ptr<zelto::Room>& out, std::string& error) {
        auto room = std::make_shared<zelto::Room>();
        if (!xml_detail::ReadRecord(node, *room, error)) return false;
        out = std::move(room);
        return true;
    }
    static void Write(XmlOut& node, const std::shared_ptr<zelto::Room>& value) {
        if (!value) return;
        xml_detail::XmlWriteScope scope{{}, node};
        xml_detail::WriteElement(node, *value, scope);
    }
};

}  // namespace platform
