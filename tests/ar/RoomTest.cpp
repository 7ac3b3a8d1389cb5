/*
 * Checks how rooms pass between memory, the XML rooms file and the pictures stored beside it, and
 * how a room's item count and date turn into text. The first group of tests runs on a scene that
 * has already been loaded and scanned. Several of them place a product, call Snapshot and then
 * Save, and examine the file or read it back with Deserialize. Others put a damaged or edited file
 * on disk and look at what reading leaves behind. The second group needs no scene and works on
 * plain Room objects and date strings.
 */
#include "ar/Room.h"
#include "ar/RoomsContainer.h"
#include "tests/ar/RoomsFixture.h"
#include "engine/Application.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

namespace zelto::test {
namespace {

// Binary mode keeps the bytes unchanged, so the helper serves both the text comparisons and the
// JPEG data passed to Decode. A file that cannot be opened yields an empty string, not an error.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returning true from the callback keeps the walk going, so the names come out in document order
// with duplicates included. The element-order checks depend on that.
std::vector<std::string> ChildNames(platform::XmlNode node) {
    std::vector<std::string> names;
    node.ForEachChild([&](platform::XmlNode child) {
        names.emplace_back(child.Name());
        return true;
    });
    return names;
}

// Returning false ends the walk at the first match, so of several children with the same name the
// first one wins. Without a match the caller gets a default-constructed node.
platform::XmlNode Child(platform::XmlNode node, std::string_view name) {
    platform::XmlNode found;
    node.ForEachChild([&](platform::XmlNode child) {
        if (child.Name() != name) return true;
        found = child;
        return false;
    });
    return found;
}

// A failed decode is recorded with EXPECT, since ASSERT cannot be used in a function that returns
// a value. The picture is returned either way and the test goes on.
engine::Texture2D Decode(const std::string& path) {
    std::string bytes = ReadText(path);
    engine::Texture2D picture;
    EXPECT_TRUE(picture.LoadImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))) << path;
    return picture;
}

class RoomFileTest : public ::testing::Test {
protected:
    // RoomsScene builds its objects without loading them, so Load has to run before Scanned.
    // GoogleTest constructs the fixture anew for each test, so no room in memory carries over.
    RoomFileTest() {
        w.Load();
        w.Scanned();
    }
    RoomsScene w;
};

TEST_F(RoomFileTest, SavedRoomWritesTheFileInElementOrderWithAbsolutePathsAndThreePictures) {
    auto* product = w.Place("g1", {0.5f, 0, 2});
    product->transform().SetLocalRotation(engine::EulerToQuat({0, 90, 0}));
    // Snapshot has to come before Save, because a room without pictures writes nothing, as
    // SaveWithoutPicturesChangesNothing shows.
    w.rooms->Snapshot();
    w.rooms->Save();

    auto text = ReadText(RoomsContainer::FilePath());
    auto doc = platform::XmlDocument::ParseText(text);
    ASSERT_TRUE(doc) << text;
    auto root = doc.value().Root();
    EXPECT_EQ(root.Name(), "RoomsContainer");
    std::string xsd, xsi;
    EXPECT_TRUE(root.Attribute("xmlns:xsd", xsd));
    EXPECT_TRUE(root.Attribute("xmlns:xsi", xsi));
    EXPECT_EQ(xsi, "http://www.w3.org/2001/XMLSchema-instance");
    EXPECT_EQ(ChildNames(root), std::vector<std::string>{"Rooms"});
    auto room = Child(Child(root, "Rooms"), "Room");
    std::string id;
    ASSERT_TRUE(room.Attribute("id", id));
    EXPECT_EQ(id, "0");
    // The whole list is compared at once, so an added, missing, renamed or reordered element fails
    // here. Name is absent because this test never sets it, and unset members get no element.
    EXPECT_EQ(ChildNames(room),
              (std::vector<std::string>{"_locale", "_productObjects", "_photoLocation", "_thumbnailLocation",
                                        "_backgroundLocation", "_mode", "CameraPos", "CameraRot", "CameraScale",
                                        "MarkerPos", "MarkerRot", "MarkerScale", "_path", "_date", "_worldMapStatus"}));
    // The product's own fields sit directly inside _productObjects, with no further wrapper
    // element for the list.
    EXPECT_EQ(ChildNames(Child(room, "_productObjects")),
              (std::vector<std::string>{"_productID", "_globalProductID", "Pos", "Rot", "Scale", "ProductInformation",
                                        "_ruderoverTag", "_ruderoverType", "_ruderoverPosOffset", "_ruderoverId",
                                        "_ruderoverRotation", "_ruderoverWolrdPos", "_locked"}));
    EXPECT_EQ(ChildNames(Child(Child(room, "_productObjects"), "Rot")),
              (std::vector<std::string>{"x", "y", "z", "w", "eulerAngles"}));
    EXPECT_EQ(Child(room, "_worldMapStatus").Text(), "ARWorldMappingStatusNotAvailable");
    EXPECT_EQ(Child(room, "_locale").Text(), "en-us");

    std::string photo = Child(room, "_photoLocation").Text();
    EXPECT_TRUE(std::filesystem::path(photo).is_absolute());
    EXPECT_EQ(photo, (Room::RoomsFolder() / "photo_0.jpg").string());
    EXPECT_EQ(Child(room, "_thumbnailLocation").Text(), (Room::RoomsFolder() / "thumbnail_0.jpg").string());
    EXPECT_EQ(Child(room, "_backgroundLocation").Text(), (Room::RoomsFolder() / "background_0.jpg").string());
    EXPECT_EQ(Child(room, "_path").Text(), (Room::RoomsFolder() / "WorldMap0.worldmap").string());
    // The path is written although no file exists at it, so a reader must not take _path as proof
    // of a stored world map.
    EXPECT_FALSE(std::filesystem::exists(Child(room, "_path").Text())) << "no world map on this platform";

    auto photoPicture = Decode(photo);
    EXPECT_EQ(photoPicture.width(), engine::Screen::width);
    EXPECT_EQ(photoPicture.height(), engine::Screen::height);
    auto thumbnail = Decode(Child(room, "_thumbnailLocation").Text());
    // Each side is a tenth of the screen's: a screen of 1080 x 1920 would give a thumbnail of 108
    // x 192.
    EXPECT_EQ(thumbnail.width(), engine::Screen::width / 10);
    EXPECT_EQ(thumbnail.height(), engine::Screen::height / 10);
    // Only a decodable picture with some width is required here; the background's exact size is
    // left open.
    EXPECT_GT(Decode(Child(room, "_backgroundLocation").Text()).width(), 0);
}

TEST_F(RoomFileTest, SavedRoomReadsBackWithItsPosesAndProduct) {
    auto* product = w.Place("g1", {0.5f, 0, 2});
    product->transform().SetLocalRotation(engine::EulerToQuat({0, 30, 0}));
    product->transform().SetLocalScale({1, 2, 1});
    // The tracking handler is moved before the room is captured because its position is expected
    // back as MarkerPos.
    w.hub->TrackingHandler()->SetLocalPosition({0, 1.5f, 0});
    w.rooms->CurrentRoom->Name = "Kitchen";
    w.rooms->Snapshot();
    w.rooms->Save();

    // Deserialize builds new objects from the file, so the values checked below have been through
    // the disk and are not the ones still held by the controller.
    auto read = RoomsContainer::Deserialize();
    ASSERT_EQ(read->Rooms.size(), 1u);
    const Room& room = *read->Rooms[0];
    EXPECT_EQ(room.Name, "Kitchen");
    EXPECT_EQ(room.MarkerPos, glm::vec3(0, 1.5f, 0));
    ASSERT_EQ(room.productObjects.size(), 1u);
    const ProductObject& po = *room.productObjects[0];
    EXPECT_EQ(po.Pos, glm::vec3(0.5f, 0, 2));
    EXPECT_EQ(po.Scale, glm::vec3(1, 2, 1));
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1. Comparing the components would fail on a mere change of sign.
    EXPECT_NEAR(std::abs(glm::dot(po.Rot, engine::EulerToQuat({0, 30, 0}))), 1.0f, 1e-5f);
    ASSERT_TRUE(po.ProductInformation);
    EXPECT_EQ(po.ProductInformation->GlobalProductId, "g1");
    EXPECT_EQ(po._productID, "id-g1");
    auto now = RoomClock::now();
    // The exact time of saving is unknown to the test, so the date only has to lie within five
    // seconds of the present, on either side.
    EXPECT_LT(std::chrono::abs(room._date - now), std::chrono::seconds(5));
}

TEST_F(RoomFileTest, UnsetMembersAreLeftOutAndEmptyOnesWrittenEmpty) {
    RoomsContainer container;
    container.AddRoom(std::make_shared<Room>(7));
    std::string text = container.ToXml();
    // The search text leaves out the closing bracket, so it would find both a filled element and
    // an empty one written as <_locale />.
    EXPECT_EQ(text.find("<_locale"), std::string::npos);
    EXPECT_EQ(text.find("<Name"), std::string::npos);
    EXPECT_EQ(text.find("<_productObjects"), std::string::npos);
    EXPECT_EQ(text.find("<_worldMapStatus"), std::string::npos);
    EXPECT_NE(text.find("<_photoLocation />"), std::string::npos) << text;
    EXPECT_NE(text.find("<Room id=\"7\">"), std::string::npos) << text;

    // Reading the text back shows that a missing element returns as no value and not as an empty
    // string, so unset and empty stay distinct over a round trip.
    auto back = platform::FromXmlText<RoomsContainer>(text, {"RoomsContainer"});
    ASSERT_TRUE(back);
    ASSERT_EQ(back.value().Rooms.size(), 1u);
    EXPECT_FALSE(back.value().Rooms[0]->_locale.has_value());
    EXPECT_FALSE(back.value().Rooms[0]->Name.has_value());
}

TEST_F(RoomFileTest, MissingFileGivesNoRoomsAndIsNotCreated) {
    // Removing a path that does not exist returns false without throwing, so the line works
    // whether or not a file is there.
    std::filesystem::remove(RoomsContainer::FilePath());
    auto empty = RoomsContainer::Deserialize();
    EXPECT_TRUE(empty->Rooms.empty());
    EXPECT_FALSE(std::filesystem::exists(RoomsContainer::FilePath()));

    // An empty container can be written too, and reading it gives the same result as having no
    // file.
    ASSERT_TRUE(RoomsContainer().Serialize());
    EXPECT_TRUE(RoomsContainer::Deserialize()->Rooms.empty());
}

TEST_F(RoomFileTest, DamagedFileIsKeptAsideAndTheAppStartsWithNoRooms) {
    // An ofstream does not create folders, so this one must exist first. The temporary stream on
    // the next line is destroyed at the end of its statement, which flushes and closes the file
    // before Deserialize opens it.
    std::filesystem::create_directories(Room::RoomsFolder());
    { std::ofstream(RoomsContainer::FilePath()) << "<RoomsContainer><Rooms><Room id=\"x\""; }
    LogCapture log;
    auto read = RoomsContainer::Deserialize();
    EXPECT_TRUE(read->Rooms.empty());
    EXPECT_FALSE(std::filesystem::exists(RoomsContainer::FilePath()));
    // The end of the kept file's name is not known to the test, so the folder is searched by
    // prefix. There must be exactly one such file, and it must hold the damaged text byte for
    // byte.
    int kept = 0;
    for (auto& entry : std::filesystem::directory_iterator(Room::RoomsFolder()))
        if (entry.path().filename().string().starts_with("rooms.xml.damaged-")) {
            ++kept;
            EXPECT_EQ(ReadText(entry.path()), "<RoomsContainer><Rooms><Room id=\"x\"");
        }
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(log.Contains("starting with no saved rooms")) << log.Dump();
}

// The XML here is well formed and one value alone is out of range, yet the file as a whole is
// treated as damaged: no rooms are returned and the file is moved aside.
TEST_F(RoomFileTest, ADateThatTheClockCannotHoldIsADamagedFile) {
    RoomsContainer container;
    container.AddRoom(std::make_shared<Room>(3));
    std::string text = container.ToXml();
    // The search returns the position of the opening bracket, and 7 is the length of "<_date>", so
    // open is the first character of the date. The distance from there to "</_date>" is the length
    // to replace, which leaves the tags intact.
    auto open = text.find("<_date>") + 7;
    text.replace(open, text.find("</_date>") - open, "2300-01-01T00:00:00.0000000+00:00");
    std::filesystem::create_directories(Room::RoomsFolder());
    { std::ofstream(RoomsContainer::FilePath()) << text; }
    LogCapture log;
    EXPECT_TRUE(RoomsContainer::Deserialize()->Rooms.empty());
    EXPECT_FALSE(std::filesystem::exists(RoomsContainer::FilePath())) << "kept aside, not read";
    EXPECT_TRUE(log.Contains("The rooms file is damaged")) << log.Dump();
}

TEST_F(RoomFileTest, RewritingLeavesNoTemporaryFileBehind) {
    w.Place("g1", {0, 0, 1});
    w.rooms->Snapshot();
    w.rooms->Save();
    // Save has already written the file, so this second write has to replace an existing one and
    // not merely create it.
    ASSERT_TRUE(w.rooms->RoomsContainer().Serialize());
    for (auto& entry : std::filesystem::directory_iterator(Room::RoomsFolder()))
        EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
}

TEST_F(RoomFileTest, CountsRoomsOfTheCurrentLocaleOnly) {
    RoomsContainer container;
    for (const char* locale : {"en-us", "de-de", "en-us"}) {
        // Three rooms share the id 0 and are still counted separately: AddRoom does not merge
        // rooms by id.
        auto room = std::make_shared<Room>(0);
        room->_locale = locale;
        container.AddRoom(room);
    }
    container.AddRoom(std::make_shared<Room>(3));  // never saved: no locale
    EXPECT_EQ(container.RoomsCount(false), 4);
    EXPECT_EQ(container.RoomsCount(true), 2);
    // The same container now gives 1 where it gave 2 for en-us, so the locale is looked up at the
    // time of the call and not when a room is added. The room without a locale counts only towards
    // the total.
    w.hub->SetLocale("de-de");
    EXPECT_EQ(container.RoomsCount(true), 1);
}

TEST_F(RoomFileTest, PicturesAreReadOnlyFromInsideTheRoomsFolder) {
    engine::Texture2D picture(4, 4);
    picture.Fill({200, 10, 10, 255});
    auto bytes = picture.EncodeToJPG(100).value();
    auto outside = Room::RoomsFolder().parent_path() / "elsewhere.jpg";
    // The same readable JPEG goes to both places, so a null result for the outer one comes from
    // its location and not from a missing or broken file.
    ASSERT_TRUE(RoomsContainer::WriteFileReplacing(outside, bytes));
    ASSERT_TRUE(RoomsContainer::WriteFileReplacing(Room::RoomsFolder() / "photo_9.jpg", bytes));

    EXPECT_EQ(Room::LoadJPG(outside.string()), nullptr);
    // As text this path starts with the rooms folder, but ".." leads back out to the outer file. A
    // plain comparison of prefixes would accept it.
    EXPECT_EQ(Room::LoadJPG((Room::RoomsFolder() / ".." / "elsewhere.jpg").string()), nullptr);
    EXPECT_EQ(Room::LoadJPG((Room::RoomsFolder() / "photo_404.jpg").string()), nullptr);
    auto inside = Room::LoadJPG((Room::RoomsFolder() / "photo_9.jpg").string());
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->width(), 4);
}

TEST_F(RoomFileTest, SaveWithoutPicturesChangesNothing) {
    LogCapture log;
    Room room(3);
    // Save returns true although it stored nothing, so the return value alone does not tell a
    // caller that a room was saved; here only the log line does.
    EXPECT_TRUE(room.Save()) << "nothing to write is no write failure";
    EXPECT_FALSE(room._locale.has_value());
    EXPECT_TRUE(room._thumbnailLocation.empty());
    EXPECT_TRUE(log.Contains("Something went horribly wrong!"));
}

// No texts are loaded in this group, so a key comes back with the #MISSING# mark in front. That
// lets the tests see which key was chosen without depending on a translation.
TEST(RoomTextTest, ItemCountUsesSingularOnlyForOne) {
    Room room;
    EXPECT_EQ(room.StyleItemCount(), "0 #MISSING#item_plural");
    room.productObjects.push_back(std::make_shared<ProductObject>());
    EXPECT_EQ(room.StyleItemCount(), "1 #MISSING#item_singular");
    room.productObjects.push_back(std::make_shared<ProductObject>());
    EXPECT_EQ(room.StyleItemCount(), "2 #MISSING#item_plural");
}

TEST(RoomTextTest, DateReadsTodayYesterdayOrMonthAndDay) {
    Room room;
    ASSERT_TRUE(ParseRoomDate("2026-03-07T23:58:00", room._date));
    // Calendar days decide, not elapsed time. From 23:58:00 to 23:59:30 is still today, while
    // 00:01 is only three minutes later and already makes it yesterday. Two days on, the text
    // switches to month and day, with the day padded to two digits.
    struct Case {
        const char* now;
        std::string expected;
    } cases[] = {
        {"2026-03-07T23:59:30", "#MISSING#generic_today, 23:58"},
        {"2026-03-08T00:01:00", "#MISSING#generic_yesterday, 23:58"},
        {"2026-03-09T12:00:00", "March 07, 23:58"},
    };
    for (const auto& c : cases) {
        RoomClock::time_point now;
        ASSERT_TRUE(ParseRoomDate(c.now, now));
        // The present is passed in as an argument, so the result does not depend on when the test
        // runs.
        EXPECT_EQ(room.StyleDate(now), c.expected) << c.now;
    }
}

TEST(RoomTextTest, YesterdayIsThePreviousCalendarDayAcrossADaylightSavingChange) {
    // A zone whose clocks go forward on 29 March 2026; the next day's first hour is less than 24 h after
    // the morning before.
    struct Zone {
        std::string saved;
        bool had;
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid after setenv. The separate flag tells an unset variable from an empty one.
        Zone() : had(std::getenv("TZ") != nullptr) {
            if (had) saved = std::getenv("TZ");
            setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
            // The C library takes over the changed TZ when tzset is called, so it follows both the
            // change and the restoring.
            tzset();
        }
        // The destructor also runs when an ASSERT leaves the test early, so the zone does not leak
        // into tests that run later in the same process.
        ~Zone() {
            if (had)
                setenv("TZ", saved.c_str(), 1);
            else
                unsetenv("TZ");
            tzset();
        }
    } zone;
    Room room;
    // From 00:30 to 00:10 the next day is 23 h 40 min on the wall clock, but one hour was skipped,
    // so 22 h 40 min really pass. Taking 24 hours from the second time would land on 28 March at
    // 23:10 and miss the saved day.
    ASSERT_TRUE(ParseRoomDate("2026-03-29T00:30:00", room._date));
    RoomClock::time_point now;
    ASSERT_TRUE(ParseRoomDate("2026-03-30T00:10:00", now));
    EXPECT_EQ(room.StyleDate(now), "#MISSING#generic_yesterday, 00:30");
}

TEST(RoomTextTest, DateTextHasSevenFractionalDigitsAndTheOffsetAndReadsBack) {
    RoomClock::time_point t;
    ASSERT_TRUE(ParseRoomDate("2026-12-27T15:29:34.1234567+00:00", t));
    std::string text = FormatRoomDate(t);
    // Only the length is compared, because the offset written depends on the machine's time zone.
    ASSERT_EQ(text.size(), std::string("2026-12-27T15:29:34.1234567+00:00").size()) << text;
    // The date, the T and the time to the second fill positions 0 to 18. The point is at 19, seven
    // digits follow at 20 to 26, and the sign of the offset is at 27.
    EXPECT_EQ(text[19], '.');
    EXPECT_TRUE(text[27] == '+' || text[27] == '-') << text;
    RoomClock::time_point back;
    ASSERT_TRUE(ParseRoomDate(text, back));
    // The cast drops fractions of a microsecond, so a smaller difference after the round trip is
    // tolerated.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(back - t).count(), 0);
    EXPECT_FALSE(ParseRoomDate("27/12/2026", back));
}

// The limits fit a signed 64-bit count of nanoseconds from 1970, which ends late on 11 April 2262
// and begins in September 1677. So 12 April 2262 is just too late, 10 April still fits, and 1678
// fits where 1600 does not.
TEST(RoomTextTest, DatesOutsideWhatTheClockHoldsAreDamaged) {
    RoomClock::time_point t;
    for (const char* text :
         {"2300-01-01T00:00:00.0000000+00:00", "9999-12-31T23:59:59", "1600-01-01T00:00:00Z", "2262-04-12T00:00:00Z"})
        EXPECT_FALSE(ParseRoomDate(text, t)) << text;
    EXPECT_TRUE(ParseRoomDate("2262-04-10T00:00:00Z", t));
    EXPECT_TRUE(ParseRoomDate("1678-01-01T00:00:00Z", t));
}

}  // namespace
}  // namespace zelto::test
