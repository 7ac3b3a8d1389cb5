/*
 * Turns the list of rooms into one XML document and back. Serialize builds the text with ToXml and
 * passes its bytes to WriteFileReplacing, which reports failure through its result. Deserialize
 * parses the same path and returns a container on each way out, an empty one when there is no file
 * or it cannot be used, so callers get no null. Both directions name the root element
 * RoomsContainer; keep the two the same.
 */
#include "ar/RoomsContainer.h"

#include "core/Debug.h"
#include "engine/Log.h"
#include "engine/WallClock.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

namespace zelto {
namespace {

const platform::XmlWriteOptions& WriteOptions() {
    static const platform::XmlWriteOptions options{
        {{"xsd", "http://www.w3.org/2001/XMLSchema"}, {"xsi", "http://www.w3.org/2001/XMLSchema-instance"}},
        true,
        true};
    return options;
}

// Moves an unreadable rooms file out of the way under a name of its own, so nothing the user saved is lost.
void KeepAside(const std::filesystem::path& file) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(engine::WallClock::Now().time_since_epoch()).count();
    auto aside = file;
    // `+=` extends the file name without adding a separator, so the file stays in its folder: at
    // 1700000000 seconds rooms.xml becomes rooms.xml.damaged-1700000000.
    aside += ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec)
        engine::PlatformLog::Error("The rooms file could not be moved aside: " + ec.message());
    else
        engine::PlatformLog::Error("The rooms file did not read and was kept as " + aside.filename().string() +
                                   "; starting with no saved rooms.");
}

}  // namespace

std::filesystem::path RoomsContainer::FilePath() {
    return Room::RoomsFolder() / "rooms.xml";
}

std::string RoomsContainer::ToXml() const {
    return platform::ToXml(*this, {"RoomsContainer"}, WriteOptions());
}

engine::Result<void> RoomsContainer::WriteFileReplacing(const std::filesystem::path& path,
                                                        std::span<const uint8_t> bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return engine::MakeError(engine::ErrorKind::Io, "no folder " + path.parent_path().string());
    auto temporary = path;
    // The temporary file sits in the target's folder, which keeps the rename within one file
    // system.
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing first brings a failed buffered write into the stream state tested next; the end
        // of the block then closes the file before it is renamed.
        out.flush();
        if (!out) {
            // Closed first because Windows refuses to delete a file that is still open.
            out.close();
            std::filesystem::remove(temporary, ec);
            return engine::MakeError(engine::ErrorKind::Io, "could not write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return engine::MakeError(engine::ErrorKind::Io, "could not replace " + path.string());
    }
    return {};
}

engine::Result<void> RoomsContainer::Serialize() const {
    std::string text = ToXml();
    auto written = WriteFileReplacing(
        FilePath(), std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (!written) Debug::LogError()("Rooms not saved: " + written.error().message);
    return written;
}

std::shared_ptr<RoomsContainer> RoomsContainer::Deserialize() {
    auto file = FilePath();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::make_shared<RoomsContainer>();
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            engine::PlatformLog::Error("The rooms file could not be read; starting with no saved rooms.");
            return std::make_shared<RoomsContainer>();
        }
    }
    auto read = platform::FromXml<RoomsContainer>(bytes, {"RoomsContainer"});
    if (!read) {
        engine::PlatformLog::Error("The rooms file is damaged: " + read.error().message);
        // Moved away before returning, since the next Serialize would otherwise replace the
        // damaged file with the new list.
        KeepAside(file);
        return std::make_shared<RoomsContainer>();
    }
    auto container = std::make_shared<RoomsContainer>(std::move(read).value());
    // Null entries would count in RoomsCount(false), which is just the size of the list.
    std::erase(container->Rooms, nullptr);
    return container;
}

// A room without a locale never counts as valid. With three rooms saved under de, en and no locale
// while de is current, true gives 1 and false gives 3.
int RoomsContainer::RoomsCount(bool validRooms) const {
    if (!validRooms) return static_cast<int>(Rooms.size());
    std::string locale = Room::CurrentLocale();
    int count = 0;
    for (const auto& room : Rooms)
        if (room && room->_locale && *room->_locale == locale) ++count;
    return count;
}

}  // namespace zelto
