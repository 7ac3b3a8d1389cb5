/*
 * Checks the room outline from its first corner to the furnishing request. Corners go in through
 * NewWallPoint, and NextStep closes the outline, stores it as a loop and moves to step 2; the
 * tests then go back, cancel, drag the height or measure windows on that result. The second
 * fixture builds on the first, starts with a closed 3 by 4 m room and sends requests to a local
 * server, where the reply decides which layout is placed and which view is shown.
 */
#include "roomdesign/RuderovER.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "core/TilkController.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "platform/Haptics.h"
#include "roomdesign/FurnishObj.h"
#include "roomdesign/RuderovERViews.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SteppedScene.h"
#include "ui/RectTransform.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

using Archilogic::Furnishings;

// The room-design component with the scene parts the outline builds on: the wall and floor templates,
// the parents of walls, openings and furnished products, the Next control, and a main machine with the
// views the furnishing sends the user to.
class RoomOutliningTest : public ::testing::Test {
protected:
    RoomOutliningTest() {
        hub = &s.CreateHub();
        auto& machine = s.Create("FSM", &hub->gameObject());
        fsm = machine.AddComponent<FiniteStateMachine>();
        fsm->StartState = s.Create("HideAllView", &machine).AddComponent<HideAllView>();
        s.Create("LiveView", &machine).AddComponent<LiveView>();
        s.Create("RuderovERRetryView", &machine).AddComponent<RuderovERRetryView>();
        s.Create("RuderovERMainView", &machine).AddComponent<RuderovERMainView>();
        hub->FSM = fsm;

        room = s.Create("RuderovER").AddComponent<RuderovER>();
        room->WallParent = &s.Create("Walls", &room->gameObject()).transform();
        room->OpeningsParent = &s.Create("Openings", &room->gameObject()).transform();
        room->RuderovERObjectParent = &s.Create("Objects", &room->gameObject()).transform();
        auto& wall = s.Create("Wall");
        wall.AddComponent<FurnishObj>();
        auto* face = s.Create("Front", &wall).AddComponent<engine::BoxCollider>();
        // The box spans 0 to 1 in x and y, so its origin is the lower corner at one end, and
        // scaling stretches a wall along and up from there.
        face->center = {0.5f, 0.5f, 0};
        face->size = {1, 1, 0.02f};
        wall.SetActive(false);
        room->wallTemplate = &wall;
        auto& floor = s.Create("Floor");
        floor.AddComponent<engine::MeshFilter>();
        floor.AddComponent<engine::MeshRenderer>();
        floor.SetActive(false);
        room->floorTemplate = &floor;
        auto& next = s.scene().CreateGameObject<ui::RectTransform>("Next");
        next.AddComponent<ui::CanvasGroup>();
        room->nextStepButton = next.AddComponent<AnimationAndSound>();
        room->nextStepButton->Animate = true;
        room->nextStepButton->deactivateOnOut = false;
        s.Load();
        s.StepFrames(1);
    }

    void Outline(const std::vector<std::pair<float, float>>& corners) {
        for (auto [x, z] : corners) room->NewWallPoint({x, 0, z});
    }
    // Leaves step 2, four walls and one stored loop, which many tests below take as their start.
    void Closed3By4() {
        Outline({{0, 0}, {3, 0}, {3, 4}, {0, 4}});
        room->NextStep();
    }
    bool NextShown() const { return room->nextStepButton->IsIn(); }

    SteppedScene s;
    TilkController* hub = nullptr;
    FiniteStateMachine* fsm = nullptr;
    RuderovER* room = nullptr;
};

TEST_F(RoomOutliningTest, FourCornersGiveFourWallsNextAtTheFourthAndAFloorOfTwelve) {
    // While the outline is open there is one wall fewer than corners: two corners give one wall,
    // four give three.
    Outline({{0, 0}, {3, 0}});
    EXPECT_EQ(room->walls.size(), 1u);
    EXPECT_TRUE(room->activeFloor) << "the first wall makes the floor";
    Outline({{3, 4}});
    s.StepFrames(1);
    EXPECT_FALSE(NextShown());
    Outline({{0, 4}});
    s.StepFrames(1);
    EXPECT_TRUE(NextShown());
    EXPECT_EQ(room->walls.size(), 3u);

    room->NextStep();
    EXPECT_EQ(room->StepNumber, 2);
    ASSERT_EQ(room->walls.size(), 4u) << "Next adds the closing wall";
    // Length in metres and turn about y in degrees. A turn of -90 takes +x to +z, so the wall from
    // (3, 0) to (3, 4) has -90, and the closing one from (0, 4) back to (0, 0) has 90, not -270.
    struct Expected {
        double l, ry;
    };
    std::vector<Expected> expected{{3, 0}, {4, -90}, {3, -180}, {4, 90}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(room->walls[i]->l, expected[i].l, 1e-5) << i;
        EXPECT_NEAR(room->walls[i]->ry, expected[i].ry, 1e-4) << i;
    }
    EXPECT_NEAR(room->GetActiveFloorSurfaceArea(), 12.f, 1e-4);
    ASSERT_EQ(room->closedLoops.size(), 1u);
    auto v2 = room->ConvertLastClosedLoopToV2();
    ASSERT_EQ(v2.size(), 5u);
    EXPECT_EQ(v2.front(), v2.back()) << "the outline ends with its first corner";
    EXPECT_EQ(v2[2], (std::vector<double>{3, 4}));
}

TEST_F(RoomOutliningTest, ACancelInTheFrameThatShowedNextLeavesNextOutOfView) {
    // The chairs' suggestion outlines its room and cancels it at once: Next must not slide in afterwards
    // and sit over the live view's buttons.
    room->nextStepButton->OffScreenPosition = {0, -300, 0};
    // The delay keeps the slide waiting when Cancel comes in the same frame; advancing 2 s goes
    // well past it, so a slide left pending would show in both checks.
    room->nextStepButton->MoveInDelay = 0.1f;
    Outline({{0, 0}, {3, 0}, {3, 4}, {0, 4}});
    room->Cancel(false);
    s.Advance(2.0);
    EXPECT_FALSE(NextShown());
    EXPECT_EQ(room->nextStepButton->transform().localPosition(), glm::vec3(0, -300, 0));
}

TEST_F(RoomOutliningTest, SmallOutlinesAreRefusedByTheAreaOfTheCornersAsTheyAreNow) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> corners;
        int removeAfter;  // corners removed again before Next
    };
    // The first outline has 1 * 1.9 = 1.9 square metres. In the second the corner at (-6, 8)
    // raises the area to 7.6, and taking that corner back returns it to 1.9.
    std::vector<Case> cases{
        {"1 m by 1.9 m", {{0, 0}, {1, 0}, {1, 1.9f}, {0, 1.9f}}, 0},
        // The fifth corner made the floor mesh large; removing it leaves the mesh, not the area.
        {"a large corner taken back", {{0, 0}, {1, 0}, {1, 1.9f}, {0, 1.9f}, {-6, 8}}, 1},
    };
    for (const auto& c : cases) {
        Outline(c.corners);
        for (int i = 0; i < c.removeAfter; ++i) room->RemoveLastWallPoint();
        room->NextStep();
        // A refusal clears the corners, walls and loops, so the next case can outline on the same
        // component.
        EXPECT_EQ(room->StepNumber, 1) << c.name;
        EXPECT_TRUE(room->pts.empty()) << c.name << ": outlining begins again";
        EXPECT_TRUE(room->closedLoops.empty()) << c.name;
        EXPECT_TRUE(room->walls.empty()) << c.name;
    }
}

TEST_F(RoomOutliningTest, ALastCornerOnTheFirstClosesTheOutlineAsItStands) {
    // Five corners already give four walls, the last ending on the first corner, so NextStep has
    // nothing to add.
    Outline({{0, 0}, {3, 0}, {3, 4}, {0, 4}, {0, 0}});
    room->NextStep();
    EXPECT_EQ(room->StepNumber, 2);
    EXPECT_EQ(room->walls.size(), 4u) << "no second closing wall";
    ASSERT_EQ(room->closedLoops.size(), 1u) << "the corners are stored as the loop";
    EXPECT_EQ(room->ConvertLastClosedLoopToV2().size(), 5u);
}

TEST_F(RoomOutliningTest, BackGoesWhereEachStepLeadsAndBackFromStepTwoKeepsTheStoredLoop) {
    struct Case {
        int from, to;
    };
    // Back is not always one less: step 5 stays where it is and step 6 returns to 3.
    std::vector<Case> cases{{2, 1}, {3, 2}, {4, 3}, {5, 5}, {6, 3}};
    for (const auto& c : cases) {
        // Clears the round before; Closed3By4 then builds the same room again, and the step is set
        // directly, without the work of the steps between.
        room->Cancel(false);
        Closed3By4();
        room->StepNumber = c.from;
        room->PreviousStep();
        EXPECT_EQ(room->StepNumber, c.to) << "from " << c.from;
        // Of these cases only the way back from step 2 reopens the outline and drops the closing
        // wall, 4 - 1 = 3; from the later steps the walls stand.
        EXPECT_EQ(room->WallParent->childCount(), c.from == 2 ? 3 : 4)
            << "from " << c.from << ": cancels keep the templates";
        if (c.from == 2) {
            EXPECT_EQ(room->pts.size(), 4u) << "the closing corner is gone";
            EXPECT_EQ(room->walls.size(), 3u);
            EXPECT_EQ(room->closedLoops.size(), 1u);
            EXPECT_TRUE(room->autofurnishModeActive);
        }
    }
}

TEST_F(RoomOutliningTest, BackWithNoCornerLeftCancelsButTheOnlyCornerIsJustRemoved) {
    // The mode is switched on first, so that its ending shows which of the two calls cancelled.
    room->SetThisActive(true);
    Outline({{1, 1}});
    room->PreviousStep();
    EXPECT_TRUE(room->pts.empty());
    EXPECT_TRUE(room->autofurnishModeActive);
    room->PreviousStep();
    EXPECT_FALSE(room->autofurnishModeActive);
}

TEST_F(RoomOutliningTest, TheHeightDragFollowsTheFingerAndStaysWithinARoomsHeights) {
    auto haptics = std::make_shared<platform::RecordingHaptics>();
    // The haptics are installed globally, so the recorder is taken out again at the end of the
    // test.
    platform::Haptics::Install(haptics);
    Closed3By4();
    room->SetThisActive(true);
    engine::Input::BeginTouch(0, {500, 900});
    s.StepFrames(1);
    room->StartDragWallHeight({500, 900});
    engine::Input::MoveTouch(0, {500, 910});
    s.StepFrames(1);
    engine::Input::MoveTouch(0, {500, 920});
    s.StepFrames(1);
    EXPECT_NEAR(room->wallHeight, 2.6f, 1e-4);
    // Ticks follow the parity of the tenths: 2.5 is odd while the flag asks for even; 2.6 ticks.
    EXPECT_EQ(haptics->impacts().size(), 1u);
    for (const auto& wall : room->walls) EXPECT_NEAR(wall->h, 2.6, 1e-4);
    auto* marker = room->WallParent->GetChild(0);
    EXPECT_NEAR(marker->localScale().y, 2.6f, 1e-4);
    // Sideways counts in full, with the sign of the vertical part; far down stops at the lowest room.
    engine::Input::MoveTouch(0, {530, 919});
    s.StepFrames(1);
    // The move is 30 across and 1 down, sqrt(901) = 30.017 in length, which at 0.01 m per unit is
    // 0.30017; y fell, so it is taken off and 2.6 becomes 2.29983.
    EXPECT_NEAR(room->wallHeight, 2.6f - 0.30017f, 1e-4);
    // By the same measure 919 down would take off 9.19 m, more than the whole height, so the
    // result is the minimum exactly.
    engine::Input::MoveTouch(0, {530, 0});
    s.StepFrames(1);
    EXPECT_FLOAT_EQ(room->wallHeight, RuderovER::kMinWallHeight);
    engine::Input::EndTouch(0);
    s.StepFrames(2);
    EXPECT_FALSE(room->isDragging);
    platform::Haptics::Install(nullptr);
}

TEST_F(RoomOutliningTest, ANewFloorHeightMovesTheLinesButNotTheCorners) {
    room->_solidLine = s.Create("Outline").AddComponent<engine::LineRenderer>();
    Outline({{0, 0}, {3, 0}, {3, 4}});
    room->FromDottedToSolidLines();
    // The new height goes into the transform, the drawn line and listPositions; pts keeps y 0, so
    // the corners stay independent of the anchor.
    room->OnUpdateAnchor(-1.3f);
    EXPECT_FLOAT_EQ(room->transform().position().y, -1.3f);
    ASSERT_EQ(room->_solidLine->positionCount(), 3);
    EXPECT_EQ(room->_solidLine->GetPosition(2), glm::vec3(3, -1.3f, 4));
    EXPECT_EQ(room->listPositions[1], glm::vec3(3, -1.3f, 0));
    EXPECT_EQ(room->pts[1], glm::vec3(3, 0, 0));
}

TEST_F(RoomOutliningTest, AWindowIsMeasuredAlongTheOutlineAndATurnedOneFromItsFarEdge) {
    Closed3By4();
    // Builds a window whose record is both on the scene marker and in the wall's children. The
    // third wall has a turn of -180, so an extra yaw of 180 makes 0.
    auto window = [&](float yawExtra) {
        auto& w = s.Create("Window", &room->OpeningsParent->gameObject());
        auto* marker = w.AddComponent<FurnishObj>();
        auto record = std::make_shared<Archilogic::Window>();
        record->l = 1.2;
        record->h = 1.1;
        marker->obj = record;
        marker->parentWall = room->walls[2];
        room->walls[2]->children.push_back(record);
        // Half a metre along the third wall, which runs from (3, 4) towards -x, 0.9 m up.
        w.transform().SetPosition({2.5f, 0.9f, 4});
        float yaw = static_cast<float>(room->walls[2]->ry) + yawExtra;
        w.transform().SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
        return &w;
    };
    auto* first = window(0);
    room->GetWindows();
    ASSERT_EQ(room->windows.size(), 1u);
    EXPECT_NEAR(room->windows[0].pos, 3 + 4 + 0.5, 1e-4);
    EXPECT_NEAR(room->windows[0].y, 0.9, 1e-4);
    EXPECT_NEAR(room->windows[0].l, 1.2, 1e-9);
    EXPECT_EQ(room->windows[0].type, "window");

    // Taken off its parent before it is destroyed, so only the next window is under the openings.
    // Its record stays in the wall's children, yet one window is expected: the count follows the
    // objects in the scene.
    first->transform().SetParent(nullptr);
    s.scene().Destroy(*first);
    s.StepFrames(1);
    window(180);
    room->GetWindows();
    ASSERT_EQ(room->windows.size(), 1u);
    // Turned round, the window runs back from its origin, so its near end lies one window length
    // earlier: 7.5 - 1.2 = 6.3.
    EXPECT_NEAR(room->windows[0].pos, 3 + 4 + 0.5 - 1.2, 1e-4);
}

TEST_F(RoomOutliningTest, RemovingAWindowTakesItOffItsWallAndWithoutOneGoesBack) {
    Closed3By4();
    // Set by hand; the first removal finds a window and keeps the step, the second finds none and
    // returns to 3.
    room->StepNumber = 4;
    auto& w = s.Create("Window", &room->OpeningsParent->gameObject());
    auto* marker = w.AddComponent<FurnishObj>();
    marker->obj = std::make_shared<Archilogic::Window>();
    marker->parentWall = room->walls[1];
    room->walls[1]->children.push_back(marker->obj);
    room->RemoveLastWindow();
    EXPECT_TRUE(room->walls[1]->children.empty());
    EXPECT_EQ(room->StepNumber, 4);
    s.StepFrames(1);
    room->RemoveLastWindow();
    EXPECT_EQ(room->StepNumber, 3) << "back to the windows hint";
}

// The request and the reply's courses, against a local furnishing service.
class FurnishRequestTest : public RoomOutliningTest {
protected:
    FurnishRequestTest() {
        // WebAPI is shared by the whole process, so its api is kept here and put back by the
        // destructor.
        previous_ = WebAPI::Instance().api;
        WebAPI::Instance().api = std::make_shared<ApiV2>();
        auto settings = std::make_shared<RuvoSettings>();
        settings->ArchilogicAPIURL = server.Url("/furnishing/");
        settings->ArchilogicAPIKey = "k";
        settings->ArchilogicAPISecret = "s";
        WebAPI::Instance().api->SetSettings(settings);
        room->SetupMapping();
        Closed3By4();
    }
    ~FurnishRequestTest() override { WebAPI::Instance().api = previous_; }

    // Sends one request and returns the ids of the layouts handed to the callback, empty when none
    // is placed.
    std::vector<std::string> Furnish() {
        std::vector<std::string> layouts;
        // A test may furnish several times against one server, so the wait is for one request more
        // than were there before.
        size_t before = server.Requests("/furnishing/").size();
        room->DoAutofurnish([&](const Furnishings& layout, RuderovER::ProductPtr) { layouts.push_back(layout.id); },
                            nullptr);
        EXPECT_TRUE(server.WaitForRequests(before + 1));
        // The request reaching the server is not the end: the reply is handled on later frames.
        // The condition counts its own calls and holds at the 41st.
        int frames = 0;
        s.RunUntilReal([&] { return ++frames > 40; }, 10);
        return layouts;
    }

    LocalHttpServer server;
    std::shared_ptr<ApiV2> previous_;
};

TEST_F(FurnishRequestTest, TheRequestCarriesTheClosedOutlineABoundedHeightAndTheWindows) {
    server.Answer("/furnishing/", ScriptedAnswer::Status(200, R"({"id":"1","jsonrpc":"2.0","result":{}})"));
    // A height of 0 lies below the range on purpose: the body must carry 0.5 in its place.
    room->wallHeight = 0;
    // The numbers are position, length, height above the floor and the window's own height, sent
    // as pos 7.5, l 1.2, y 0.9 and h 1.1.
    room->windows = {Archilogic::Openings("window", 7.5, 1.2, 0.9, 1.1)};
    Furnish();
    auto body = server.Requests("/furnishing/").at(0).body;
    EXPECT_NE(body.find(R"("points":[[0.0,0.0],[3.0,0.0],[3.0,4.0],[0.0,4.0],[0.0,0.0]],"h":0.5})"), std::string::npos)
        << body;
    EXPECT_NE(body.find(R"("openings":[{"type":"window","pos":7.5,"l":1.2,"y":0.9,"h":1.1}])"), std::string::npos)
        << body;
    EXPECT_NE(body.find(R"("template":{"name":"dining","exclude":["pendant_lamp"]})"), std::string::npos) << body;
    EXPECT_EQ(room->walls.size(), 4u) << "the walls and their windows stay for a second pass";
}

TEST_F(FurnishRequestTest, RepliesWithoutALayoutToShowLeadToTheRetryViewAndAGroupPastTheLayoutsShowsTheFirst) {
    // The placed list holds the layout ids the callback should get, and view is the state the
    // machine should end in; a layout that is shown leaves it in HideAllView.
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::vector<std::string> placed;
        const char* view;
    };
    const std::string two = R"({"id":"1","jsonrpc":"2.0","result":{"furnishings":[{"id":"A"},{"id":"B"}]}})";
    std::vector<Case> cases{
        {"not enough walls",
         ScriptedAnswer::Status(200, R"({"id":"1","jsonrpc":"2.0","result":{"furnishings":[],"warnings":)"
                                     R"([{"code":"warning_3","message":"walls"}]}})"),
         {},
         "RuderovERRetryView"},
        {"an HTTP failure", ScriptedAnswer::Status(500, "down"), {}, "RuderovERRetryView"},
        {"an error",
         ScriptedAnswer::Status(200, R"({"id":"1","jsonrpc":"2.0","error":{"code":"x","message":"m"}})"),
         {},
         "RuderovERRetryView"},
        {"no layout and no warning",
         ScriptedAnswer::Status(200, R"({"id":"1","jsonrpc":"2.0","result":{}})"),
         {},
         "RuderovERRetryView"},
        {"group 3 of two layouts", ScriptedAnswer::Status(200, two), {"A"}, "HideAllView"},
    };
    room->loader = &s.Create("Loader");
    room->loader->SetActive(false);
    for (const auto& c : cases) {
        // The failing cases end in the retry view; starting each round from HideAllView shows that
        // its own reply caused the switch.
        fsm->SwitchState("HideAllView");
        s.StepFrames(1);
        server.Answer("/furnishing/", c.answer);
        // Index 3 lies past the two layouts A and B, so the first is placed. It is set in each
        // round, so no case depends on what the one before left.
        room->ActiveGroupIndex = 3;
        auto placed = Furnish();
        EXPECT_EQ(placed, c.placed) << c.name;
        EXPECT_TRUE(fsm->IsCurrentState(c.view)) << c.name;
        EXPECT_FALSE(room->loader->activeSelf()) << c.name << ": the reply came before the loader's delay";
    }
}

}  // namespace
}  // namespace zelto::test
