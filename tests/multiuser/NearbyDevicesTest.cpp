/*
 * Feeds presence and snapshot messages to NearbyDevices and checks which become buttons in the
 * found-devices menu, which raise the snapshot event and which are dropped. Most tests hand
 * hand-made JSON straight to OnFoundDevice through the fixture's Found; the last one lets two
 * activities exchange messages over a simulated broker. Ages are measured against a wall clock
 * pinned to kNow, so limits can be tested to the millisecond as long as no frames are stepped. The
 * clock, the current activity bridge and the App model are shared beyond one fixture, so what a
 * test changes there has to be set again or put back.
 */
#include "multiuser/NearbyDevices.h"

#include "core/App.h"
#include "core/State.h"
#include "engine/WallClock.h"
#include "multiuser/MultizeltoCloudAnchorUIController.h"
#include "multiuser/MultizeltoModel.h"
#include "multiuser/Signaling.h"
#include "sim/NearbyBroker.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

namespace zelto {
namespace test {
namespace {

// Stand-ins of the test's own for two of the hub's views: a second zelto:: class of the same name would
// break the one-definition rule beside the real one.
class MultizeltoLocaleNotSameView : public State {
    ENGINE_COMPONENT(MultizeltoLocaleNotSameView)
};
class MultizeltoEmptyView : public State {
    ENGINE_COMPONENT(MultizeltoEmptyView)
};

using namespace std::chrono_literals;
using Message = NearbyDevices::Message;
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

// sys_days is midnight UTC, so this is 2025-03-12T10:00:00Z, the stamp the JSON test expects.
const auto kNow = std::chrono::sys_days(std::chrono::year(2025) / 3 / 12) + 10h;

// This phone ("me" on the hub, device "uuid-me") with the bridge on a broker, the found-devices list
// with its button template, and a second phone's activity in the same room.
class NearbyDevicesTest : public ::testing::Test {
protected:
    NearbyDevicesTest() {
        engine::WallClock::Set(kNow);
        // Set before any message is built, since a new Message takes its uuid from this phone's
        // activity.
        platform::ActivityBridge::SetCurrent(mine);
        auto* signaling = s.Create("Signaling").AddComponent<Signaling>();
        // A found message that carries this id is this phone's own and gets no button.
        signaling->SetSignalRConnectionId("me");
        nearby = s.Create("NearbyDevices").AddComponent<NearbyDevices>();

        auto& uiObject = s.Create("MultiUserUI");
        ui = uiObject.AddComponent<MultizeltoCloudAnchorUIController>();
        auto& machine = s.Create("MultiUserFSM", &uiObject);
        ui->FSM = machine.AddComponent<FiniteStateMachine>();
        // The machine starts in a state other than the mismatch view, so the click test can tell
        // that the click changed it.
        ui->FSM->StartState = s.Create("MultizeltoEmptyView", &machine).AddComponent<MultizeltoEmptyView>();
        s.Create("MultizeltoLocaleNotSameView", &machine).AddComponent<MultizeltoLocaleNotSameView>();

        auto& list = s.Create("FoundDevices", &uiObject);
        menu = list.AddComponent<NearbyDevicesMenu>();
        menu->_scrollRect = list.AddComponent<ui::ScrollRect>();
        menu->_buttonParent = &s.Create("Content", &list).transform();
        menu->_noFriendsFoundText = &s.Create("NoFriends", &list);
        auto& button = s.Create("DeviceButton", &list);
        auto* selector = button.AddComponent<NearbyDeviceSelector>();
        selector->_userName = s.Create("Name", &button).AddComponent<ui::Text>();
        selector->_abbreviation = s.Create("Abbreviation", &button).AddComponent<ui::Text>();
        // The button sits on a child of the template, and the click test looks for it among the
        // children.
        s.Create("Press", &button).AddComponent<ui::Button>();
        button.SetActive(false);
        menu->_buttonTemplate = selector;
        ui->nearbyDevicesMenu = menu;
        s.Load();
        s.StepFrames(1);
        menu->ResetMenu();
        engine::WallClock::Set(kNow);  // from here on the clock moves only with the frames a test steps
    }
    // The current bridge is global and would otherwise still be this fixture's activity when the
    // next test starts.
    ~NearbyDevicesTest() override { platform::ActivityBridge::SetCurrent(nullptr); }

    static std::string Json(const std::string& connectionId, const std::string& uuid, std::string stamp,
                            const std::string& name = "Anna's phone", const std::string& locale = "",
                            std::optional<std::string> data = std::nullopt) {
        Message m(Travlox::ARAPI::ARCore, name, connectionId, locale);
        // The constructor has filled in this phone's uuid and the present time; both are replaced
        // so that the message speaks for another phone.
        m.uuid = uuid;
        m.Timestamp = std::move(stamp);
        m.Data = std::move(data);
        return platform::ToJson(m);
    }
    // The stamp of a message sent that long before kNow: Ago(10s) is 2025-03-12T09:59:50Z. A
    // negative age lies in the future.
    static std::string Ago(std::chrono::system_clock::duration age) {
        return NearbyDevices::FormatTimestamp(std::chrono::system_clock::time_point(kNow) - age);
    }
    // What the activity reports as found, in a later frame.
    void Found(const std::string& json) {
        nearby->StartListening();
        nearby->OnFoundDevice(json);
    }
    // Lists the buttons in the menu's order and leaves out empty entries.
    std::vector<std::string> Uuids() const {
        std::vector<std::string> out;
        for (auto& b : menu->buttons())
            if (b) out.push_back(b->uuid);
        return out;
    }

    SteppedScene s;
    LogCapture logs;
    // The broker is declared before the two activities because members are initialised in order
    // and both join it. All three exist before the constructor's body uses them.
    std::shared_ptr<sim::NearbyBroker> broker = std::make_shared<sim::NearbyBroker>();
    std::shared_ptr<sim::NearbyActivity> mine = broker->Join("uuid-me", "Pixel of Mine");
    std::shared_ptr<sim::NearbyActivity> other = broker->Join("uuid-other", "Other phone");
    NearbyDevices* nearby = nullptr;
    MultizeltoCloudAnchorUIController* ui = nullptr;
    NearbyDevicesMenu* menu = nullptr;
};

TEST_F(NearbyDevicesTest, TheMessageHasItsExactJsonForm) {
    Message m(Travlox::ARAPI::ARCore, "Pixel", "conn-1", "en-us");
    // A message without a snapshot still carries Data, as null, and the uuid and Timestamp come
    // from the constructor alone.
    EXPECT_EQ(platform::ToJson(m),
              R"({"SenderAPI":1,"DeviceName":"Pixel","SignalRConnectionId":"conn-1","Locale":"en-us","Data":null,)"
              R"("Timestamp":"2025-03-12T10:00:00Z","uuid":"uuid-me"})");
    using std::chrono::system_clock;
    struct Case {
        system_clock::duration after;
        const char* text;
    };
    // The fraction has up to seven digits, in steps of 100 ns. 1234567 steps give .1234567, 500 ms
    // drops its trailing zeros to .5, and 10 us keeps its leading zeros as .00001 while 25 h moves
    // the date on.
    for (auto [after, text] : {Case{1234567 * 100ns, "2025-03-12T10:00:00.1234567Z"},
                               Case{500ms, "2025-03-12T10:00:00.5Z"}, Case{25h + 10us, "2025-03-13T11:00:00.00001Z"}}) {
        auto t = system_clock::time_point(kNow) + after;
        EXPECT_EQ(NearbyDevices::FormatTimestamp(t), text);
        // The parsed time is compared in 100 ns steps, the finest the text can hold.
        EXPECT_EQ(NearbyDevices::ParseTimestamp(text), std::chrono::floor<Ticks>(t)) << text;
    }
    // Refused are a missing time, a missing Z, a point without digits, an eighth digit, month 13,
    // an offset in place of Z, text after the Z and a year far off.
    for (const char* bad :
         {"", "2025-03-12", "2025-03-12T10:00:00", "2025-03-12T10:00:00.Z", "2025-03-12T10:00:00.12345678Z",
          "2025-13-12T10:00:00Z", "2025-03-12T10:00:00+01:00", "2025-03-12T10:00:00Zjunk", "4050-03-12T10:00:00Z"})
        EXPECT_FALSE(NearbyDevices::ParseTimestamp(bad)) << bad;
}

TEST_F(NearbyDevicesTest, PresenceAndSnapshotAgesDecideWhatIsKept) {
    std::vector<std::string> snapshots;
    auto sub = NearbyDevices::OnSnapShotReceived.Subscribe(
        [&](const std::string& id, const std::string& data) { snapshots.push_back(id + ":" + data); });
    // A presence exactly 10 s old is kept and one a millisecond older is not. A stamp 30 s ahead
    // is kept as well, so a phone whose clock runs fast is still listed.
    Found(Json("c-10", "u-10", Ago(10s)));
    Found(Json("c-late", "u-late", Ago(10s + 1ms)));
    Found(Json("c-ahead", "u-ahead", Ago(-30s)));
    Found(Json("c-bad", "u-bad", "yesterday"));
    // No button comes from an empty connection id, this phone's own id, text that isn't JSON or an
    // empty report.
    Found(Json("", "u-none", Ago(0s)));
    Found(Json("me", "u-me", Ago(0s)));
    Found("not json");
    Found("");
    EXPECT_EQ(Uuids(), (std::vector<std::string>{"u-10", "u-ahead"}));
    EXPECT_EQ(logs.Count("MultizeltoCloudAnchorController: trying to add 'me' device but this is me! Skipping it"), 1u);

    // A message with Data is a snapshot and may be older than a presence: 12 s would be too late
    // for a button but still raises the event, while 15.001 s does not.
    Found(Json("c-s", "u-s", Ago(12s), "x", "", "AAAA"));
    Found(Json("c-old", "u-old", Ago(15s + 1ms), "x", "", "BBBB"));
    EXPECT_EQ(snapshots, std::vector<std::string>{"c-s:AAAA"});
    EXPECT_EQ(Uuids().size(), 2u) << "a snapshot makes no button";

    // The data alone is as long as the limit, so the JSON around it takes the message over.
    std::string huge = Json("c-big", "u-big", Ago(0s), "x", "", std::string(NearbyDevices::kMaxMessageLength, 'A'));
    Found(huge);
    EXPECT_EQ(snapshots.size(), 1u) << "an oversized message is not read";
}

TEST_F(NearbyDevicesTest, ANewerMessageUpdatesItsButtonAndALostPhoneGetsItsButtonBack) {
    Found(Json("c-1", "u-1", Ago(5s)));
    EXPECT_FALSE(menu->_noFriendsFoundText->activeSelf());
    // The button belongs to the uuid, not to the connection id: the same phone under a new id must
    // not appear twice. Only a later stamp replaces the old one.
    Found(Json("c-2", "u-1", Ago(5s)));
    ASSERT_EQ(menu->DeviceQtd(), 1);
    EXPECT_EQ(menu->GetFirstButton()->DeviceID, "c-1") << "an equally old message changes nothing";
    Found(Json("c-2", "u-1", Ago(2s)));
    EXPECT_EQ(menu->DeviceQtd(), 1);
    EXPECT_EQ(menu->GetFirstButton()->DeviceID, "c-2");

    nearby->OnLostDevice(Json("c-2", "u-1", Ago(2s)));
    s.StepFrames(1);
    EXPECT_EQ(menu->DeviceQtd(), 0);
    EXPECT_TRUE(menu->_noFriendsFoundText->activeSelf()) << "no phone listed and no session";
    EXPECT_EQ(menu->GetDeviceName("c-2"), "Anna's phone") << "the lost phone's message stays";
    // The button is already gone, so there is nothing to remove and the answer is false.
    EXPECT_FALSE(menu->RemoveDeviceButton("u-1"));

    // The message kept from before the loss doesn't stand in the way: this one is newer, 1 s old
    // against 2 s, and makes a new button.
    Found(Json("c-3", "u-1", Ago(1s)));
    EXPECT_EQ(Uuids(), std::vector<std::string>{"u-1"});
    EXPECT_EQ(menu->GetFirstButton()->DeviceID, "c-3");

    // While this phone is in a session the text stays hidden.
    App::instance().GetModel<MultizeltoModel>().connectMode = CONNECT_MODE::HOST;
    EXPECT_TRUE(menu->RemoveDeviceButton("u-1"));
    EXPECT_FALSE(menu->_noFriendsFoundText->activeSelf());
    // The model belongs to the App instance and outlives this test, so the mode is put back for
    // the next one.
    App::instance().GetModel<MultizeltoModel>().connectMode = CONNECT_MODE::DISCONNECTED;
}

TEST_F(NearbyDevicesTest, NamesAreCleanedAndAClickOnAnotherMarketOpensTheMismatchView) {
    struct Case {
        const char* name;
        const char* shown;
        const char* abbreviation;
    };
    // Apostrophes, accented letters, symbols and exclamation marks are dropped, while spaces and
    // hyphens stay, so the two spaces around the symbol remain. The abbreviation is the first
    // character of what is left, and a name with nothing left still gets its button.
    for (auto [name, shown, abbreviation] :
         {Case{"Anna's Pixel-7 ", "Annas Pixel-7 ", "A"}, Case{"Ève ☺ 3", "ve  3", "v"}, Case{"'é!", "", ""}}) {
        // Each round uses the same uuid and the same stamp, and an equally old message would leave
        // the previous button as it was.
        menu->ResetMenu();
        Found(Json("c", "u", Ago(0s), name));
        ASSERT_NE(menu->GetFirstButton(), nullptr);
        EXPECT_EQ(menu->GetFirstButton()->_userName->text, shown) << name;
        EXPECT_EQ(menu->GetFirstButton()->_abbreviation->text, abbreviation) << name;
    }

    menu->ResetMenu();
    Found(Json("c-gb", "u-gb", Ago(0s), "Peer", "en-gb"));
    menu->GetFirstButton()->GetComponentInChildren<ui::Button>()->onClick();
    EXPECT_TRUE(ui->FSM->IsCurrentState("MultizeltoLocaleNotSameView"));
}

TEST_F(NearbyDevicesTest, TwoPhonesOnTheBrokerFindAndLoseEachOther) {
    EXPECT_TRUE(nearby->CheckBluetooth());
    nearby->StartBroadcasting();
    // The other phone publishes its presence; the broker reports it as found to this phone's object.
    Message theirs(Travlox::ARAPI::ARCore, "Other phone", "conn-other", "");
    // The constructor put in "uuid-me", which would name the wrong phone.
    theirs.uuid = "uuid-other";
    // The arguments name the object and the two methods that get the broker's reports;
    // TakeMessages below asks for the same object name.
    other->Call("StartListening", {"NearbyDevices", "OnFoundDevice", "OnLostDevice"});
    other->Call("StartPublishing", {platform::ToJson(theirs)});
    // The broker's reports reach this phone's object during the frame.
    s.StepFrames(1);
    EXPECT_EQ(Uuids(), std::vector<std::string>{"uuid-other"});
    auto heard = other->TakeMessages("NearbyDevices");
    ASSERT_EQ(heard.size(), 1u) << "this phone's own presence reached the other phone";
    auto mineMessage = platform::FromJson<Message>(heard[0].argument);
    ASSERT_TRUE(mineMessage);
    EXPECT_EQ(mineMessage->SignalRConnectionId, "me");
    EXPECT_EQ(mineMessage->DeviceName, "Pixel of Mine");
    EXPECT_EQ(mineMessage->uuid, "uuid-me");

    // Ending the publication is what this phone hears as a lost device, and the button goes in the
    // next frame.
    other->Call("StopPublishing", {});
    s.StepFrames(1);
    EXPECT_TRUE(Uuids().empty());
    nearby->StopAdvertising();
    auto calls = mine->calls();
    // Checked first because the size is unsigned and the subtractions below would wrap around on a
    // shorter list.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], std::vector<std::string>{"GetDeviceName"});
    // Stopping ends listening before publishing, and these are the last calls made to the
    // activity.
    EXPECT_EQ(calls[calls.size() - 2], std::vector<std::string>{"StopListening"});
    EXPECT_EQ(calls.back(), std::vector<std::string>{"StopPublishing"});
    EXPECT_EQ(logs.Count("== Stopped Nearby"), 1u);
}

}  // namespace
}  // namespace test
}  // namespace zelto
