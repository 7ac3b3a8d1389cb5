/*
 * Checks where RectTransforms land on a 1000 x 2000 screen, which widgets an EventSystem raycast
 * finds there, and which pointer events a touch produces. Scenes are built from Item and Widget
 * under the fixture's root canvas. Layout tests read GetScreenRect at once; raycast tests load the
 * scene first and then change it between casts. Pointer tests feed touches to the Input state and
 * step frames, and a Recorder on each widget notes the order in which events arrive.
 */
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "tests/support/RootCanvas.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

using ui::RectTransform;

// Compares within a thousandth of a pixel, as the rectangles come out of chains of float
// arithmetic.
void ExpectRect(const ui::Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

// The tall screen puts the centre at (500, 1000), the point that most raycasts below aim at. Three
// test suites share it, two of them through an alias.
class UiFixture : public RootCanvasTest {
protected:
    UiFixture() : RootCanvasTest(1000, 2000) {}
    // Leaves anchors, pivot and size at their defaults, and has no graphic, so it is not found by
    // a raycast.
    RectTransform& Item(const std::string& name, RectTransform& parent) {
        return static_cast<RectTransform&>(s.scene().CreateGameObject<RectTransform>(name, &parent).transform());
    }
    // An item with an image, anchored at one point of its parent.
    RectTransform& Widget(const std::string& name, RectTransform& parent, glm::vec2 anchor, glm::vec2 pos,
                          glm::vec2 size) {
        auto& rt = Item(name, parent);
        rt.SetAnchors(anchor, anchor);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(pos);
        // The image is what makes the widget a raycast target; without it the item would only take
        // part in the layout.
        rt.gameObject().AddComponent<ui::Image>();
        return rt;
    }
};

using RectTransformTest = UiFixture;

// Each case states anchors, pivot, position and size delta, and the rectangle that follows from
// them on the 1000 x 2000 root.
TEST_F(RectTransformTest, ScreenRectanglesFollowAnchorsPivotPositionAndSize) {
    struct Case {
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
        ui::Rect expected;
    };
    // In the third case the pivot, the item's top-right corner, sits at (1000 - 10, 2000 - 20) =
    // (990, 1980), and less the size of 100 x 50 that gives 890, 1930. Where anchors are apart,
    // the size delta adds to the span between them: 1000 - 100 = 900 wide and 2000 - 200 = 1800
    // high in the fourth.
    const std::vector<Case> cases = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 975, 100, 50}},
        {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {890, 1930, 100, 50}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, {50, 100, 900, 1800}},  // stretched, inset
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 80}, {0, 30, 1000, 80}},            // a bottom bar
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Names the failing case by its index, since ExpectRect reports the same lines for each of
        // them.
        SCOPED_TRACE(i);
        auto& rt = Item("Item" + std::to_string(i), *root);
        rt.SetAnchors(cases[i].anchorMin, cases[i].anchorMax);
        rt.SetPivot(cases[i].pivot);
        rt.SetSizeDelta(cases[i].size);
        rt.SetAnchoredPosition(cases[i].position);
        auto& e = cases[i].expected;
        ExpectRect(rt.GetScreenRect(), e.x, e.y, e.width, e.height);
    }
}

// The panel's centre is at (500 - 100, 0 + 100) = (400, 100) units, so it spans 300 to 500 by 0 to
// 200, and doubled that is 600, 0, 400, 400 in pixels. The child starts at the same corner and its
// 20 units become 40 pixels.
TEST_F(RectTransformTest, CanvasScaleFactorAndNestingCompose) {
    canvas->scaleFactor = 2;  // the canvas is 500 x 1000 units
    auto& panel = Widget("Panel", *root, {1, 0}, {-100, 100}, {200, 200});
    auto& child = Widget("Child", panel, {0, 0}, {0, 0}, {20, 20});
    child.SetPivot({0, 0});
    ExpectRect(panel.GetScreenRect(), 600, 0, 400, 400);
    ExpectRect(child.GetScreenRect(), 600, 0, 40, 40);
}

// The anchored position must not be a separate stored truth that a plain move leaves stale. Here x
// goes from 100 to 130, and with a centred pivot the left edge is 130 - 25 = 105.
TEST_F(RectTransformTest, AMoveThroughThePlainTransformBecomesTheAnchoredPosition) {
    auto& rt = Widget("Button", *root, {0, 0}, {100, 100}, {50, 50});
    rt.SetLocalPosition(rt.localPosition() + glm::vec3(30, 0, 0));  // as a tween moves it
    EXPECT_NEAR(rt.anchoredPosition().x, 130, 1e-3f);
    ExpectRect(rt.GetScreenRect(), 105, 75, 50, 50);
}

// The corner item is never touched after its setup; only its parent changes.
TEST_F(RectTransformTest, ItemsAnchoredToACornerFollowTheirParentsNewSize) {
    auto& panel = Widget("Panel", *root, {0, 0}, {0, 0}, {200, 200});
    // With the pivot at the bottom-left corner the panel grows to the right and upwards, so its
    // origin stays at (0, 0) and the expected numbers depend on its size alone.
    panel.SetPivot({0, 0});
    panel.SetAnchoredPosition({0, 0});
    auto& corner = Widget("Corner", panel, {1, 1}, {-10, -10}, {20, 20});
    ExpectRect(corner.GetScreenRect(), 180, 180, 20, 20);
    panel.SetSizeDelta({400, 300});
    // The new corner is (400, 300). The item's centre lies 10 inside it and its half size is 10,
    // which gives 400 - 20 = 380 and 300 - 20 = 280.
    ExpectRect(corner.GetScreenRect(), 380, 280, 20, 20);
}

using EventSystemTest = UiFixture;

// Below spans 300 to 700 by 800 to 1200, and Above 450 to 550 by 950 to 1050. So the centre hits
// both, (320, 1000) hits Below alone and (100, 100) hits nothing.
TEST_F(EventSystemTest, RaycastFindsTheTopmostWidgetThatMayCatchTouches) {
    auto* events = s.Create("EventSystem").AddComponent<ui::EventSystem>();
    auto& below = Widget("Below", *root, {0.5f, 0.5f}, {0, 0}, {400, 400});
    auto& above = Widget("Above", *root, {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto& overlayCanvasObject = s.scene().CreateGameObject<RectTransform>("Overlay");
    auto* overlayCanvas = overlayCanvasObject.AddComponent<ui::Canvas>();
    auto& cover =
        Widget("Cover", static_cast<RectTransform&>(overlayCanvasObject.transform()), {0.5f, 0.5f}, {0, 0}, {100, 100});
    s.Load();
    glm::vec2 centre(500, 1000);
    // Set after the scene is loaded, so the cast has to use the current order and not one read at
    // load time.
    overlayCanvas->sortingOrder = -1;  // drawn below the home canvas

    EXPECT_EQ(events->RaycastTopmost(centre), &above.gameObject());
    EXPECT_EQ(events->RaycastTopmost({320, 1000}), &below.gameObject());
    EXPECT_EQ(events->RaycastTopmost({100, 100}), nullptr);

    // Each way of taking a widget out of the raycast uncovers the one below.
    struct Case {
        const char* what;
        // True takes Above out of the cast, false puts it back.
        std::function<void(bool)> set;
    };
    auto* group = above.gameObject().AddComponent<ui::CanvasGroup>();
    const std::vector<Case> cases = {
        {"inactive", [&](bool off) { above.gameObject().SetActive(!off); }},
        {"no raycast target", [&](bool off) { above.gameObject().GetComponent<ui::Image>()->raycastTarget = !off; }},
        {"image disabled", [&](bool off) { above.gameObject().GetComponent<ui::Image>()->SetEnabled(!off); }},
        {"group lets touches through", [&](bool off) { group->blocksRaycasts = !off; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(true);
        EXPECT_EQ(events->RaycastTopmost(centre), &below.gameObject());
        // Undoing the change and casting again keeps the cases independent and shows that each
        // switch works in both directions.
        c.set(false);
        EXPECT_EQ(events->RaycastTopmost(centre), &above.gameObject());
    }

    // The cover has the same place and size as Above, so the canvas order alone decides between
    // them.
    overlayCanvas->sortingOrder = 1;
    EXPECT_EQ(events->RaycastTopmost(centre), &cover.gameObject());
    overlayCanvas->SetEnabled(false);
    EXPECT_EQ(events->RaycastTopmost(centre), &above.gameObject());
}

// The cast keeps the scene's graphics between frames; what is added, destroyed or moved in the
// hierarchy counts at the next cast.
TEST_F(EventSystemTest, TheCastFollowsWidgetsAddedDestroyedAndReordered) {
    auto* events = s.Create("EventSystem").AddComponent<ui::EventSystem>();
    auto& below = Widget("Below", *root, {0.5f, 0.5f}, {0, 0}, {400, 400});
    s.Load();
    glm::vec2 centre(500, 1000);
    // This first cast comes before the changes, so a list of graphics kept from it would be out of
    // date at the next one.
    EXPECT_EQ(events->RaycastTopmost(centre), &below.gameObject());

    // No frame is stepped before the cast, so the new widget has to count immediately.
    auto& above = Widget("Above", *root, {0.5f, 0.5f}, {0, 0}, {100, 100});
    EXPECT_EQ(events->RaycastTopmost(centre), &above.gameObject());
    // Later in the hierarchy is drawn on top, also for an item nested one level deeper.
    auto& nested = Widget("Nested", below, {0.5f, 0.5f}, {0, 0}, {50, 50});
    // Nested is newer and deeper, but its parent comes before Above among the root's children, and
    // that decides.
    EXPECT_EQ(events->RaycastTopmost(centre), &above.gameObject());
    // Moves the whole branch, so Nested passes Above together with its parent. RaycastAll lists
    // the topmost widget first.
    below.SetAsLastSibling();
    EXPECT_EQ(events->RaycastAll(centre),
              (std::vector<engine::GameObject*>{&nested.gameObject(), &below.gameObject(), &above.gameObject()}));

    s.scene().Destroy(below.gameObject());
    // Destroy takes effect by the end of the frame, hence the step. Nested goes with its parent,
    // which leaves Above alone.
    s.StepFrames(1);
    EXPECT_EQ(events->RaycastAll(centre), (std::vector<engine::GameObject*>{&above.gameObject()}));
}

// A copy of a shown widget is cast once it is on the scene, and each cast sees what changed above its
// graphics since the last one: canvases and groups are worked out once for every graphic under them.
TEST_F(EventSystemTest, CopiesAndChangesAboveTheGraphicsCountAtTheNextCast) {
    auto* events = s.Create("EventSystem").AddComponent<ui::EventSystem>();
    auto& panel = Widget("Panel", *root, {0.5f, 0.5f}, {0, 0}, {400, 400});
    // Inner has no image and so never shows up in a result itself. It carries the group and the
    // canvas that act on Kept and not on Loose.
    auto& inner = Item("Inner", panel);
    // Stretched over the panel with no inset, so it always has the panel's size; the resize
    // further down relies on this.
    inner.SetAnchors({0, 0}, {1, 1});
    inner.SetSizeDelta({0, 0});
    auto& kept = Widget("Kept", inner, {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto& loose = Widget("Loose", panel, {0.5f, 0.5f}, {0, 0}, {200, 200});
    s.Load();
    glm::vec2 centre(500, 1000);
    using List = std::vector<engine::GameObject*>;
    // Loose is a later sibling of Inner and therefore lies over Kept, while the panel lies beneath
    // its own children.
    EXPECT_EQ(events->RaycastAll(centre), (List{&loose.gameObject(), &kept.gameObject(), &panel.gameObject()}));

    auto* panelGroup = panel.gameObject().AddComponent<ui::CanvasGroup>();
    auto* innerGroup = inner.gameObject().AddComponent<ui::CanvasGroup>();
    // One group at the top takes out the panel's own image and both widgets below it.
    panelGroup->blocksRaycasts = false;
    EXPECT_EQ(events->RaycastAll(centre), List{});
    // Inner's group cuts Kept off from the panel's group. Loose has no such group in between and
    // stays out.
    innerGroup->ignoreParentGroups = true;
    EXPECT_EQ(events->RaycastAll(centre), List{&kept.gameObject()});
    // A disabled group no longer shields what is under it, so the panel's setting reaches Kept
    // again.
    innerGroup->SetEnabled(false);
    EXPECT_EQ(events->RaycastAll(centre), List{});
    panelGroup->blocksRaycasts = true;
    auto* innerCanvas = inner.gameObject().AddComponent<ui::Canvas>();
    // A disabled nested canvas removes just its own branch: Kept goes, Loose and the panel stay.
    innerCanvas->SetEnabled(false);
    EXPECT_EQ(events->RaycastAll(centre), (List{&loose.gameObject(), &panel.gameObject()}));
    innerCanvas->SetEnabled(true);

    // Moving and resizing an item above moves the graphics below it.
    panel.SetAnchoredPosition({300, 0});
    // The panel now spans x 600 to 1000, so nothing is left at x 500 and the same three are found
    // 300 further right.
    EXPECT_EQ(events->RaycastAll(centre), List{});
    EXPECT_EQ(events->RaycastAll({800, 1000}), (List{&loose.gameObject(), &kept.gameObject(), &panel.gameObject()}));
    panel.SetAnchoredPosition({0, 0});
    auto& corner = Widget("Corner", inner, {1, 1}, {-50, -50}, {100, 100});
    // The panel's top-right corner is (700, 1200), which puts this widget's centre at (650, 1150).
    // Loose ends at x 600 and is not hit.
    EXPECT_EQ(events->RaycastAll({650, 1150}), (List{&corner.gameObject(), &panel.gameObject()}));
    panel.SetSizeDelta({200, 200});  // the stretched inner item shrinks with it, and its corner moves in
    EXPECT_EQ(events->RaycastAll({650, 1150}), List{});
    // The panel now spans 400 to 600 by 900 to 1100, so the corner widget's centre has moved to
    // (550, 1050) and it covers (580, 1080).
    EXPECT_EQ(events->RaycastAll({580, 1080}), (List{&loose.gameObject(), &corner.gameObject(), &panel.gameObject()}));

    auto& copy = engine::Instantiate(kept.gameObject(), &panel, false);
    // The copy becomes the panel's last child and so lies in front of Loose, again without a frame
    // in between.
    EXPECT_EQ(events->RaycastAll(centre).front(), &copy);
    copy.SetActive(false);
    EXPECT_EQ(events->RaycastAll(centre).front(), &loose.gameObject());
    copy.SetActive(true);
    s.scene().Destroy(copy);
    s.StepFrames(1);
    EXPECT_EQ(events->RaycastAll(centre).front(), &loose.gameObject());
}

// Notes the pointer events in order of arrival. It implements all five handlers, so a missing or
// extra event shows up in a comparison of the list.
class Recorder : public engine::Behaviour,
                 public ui::IPointerDownHandler,
                 public ui::IPointerUpHandler,
                 public ui::IPointerClickHandler,
                 public ui::IPointerEnterHandler,
                 public ui::IPointerExitHandler {
    ENGINE_COMPONENT(Recorder)

public:
    void OnPointerDown(ui::PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(ui::PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(ui::PointerEventData&) override { events.push_back("click"); }
    void OnPointerEnter(ui::PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(ui::PointerEventData&) override { events.push_back("exit"); }
    std::vector<std::string> events;
};

// Two recorders stand left and right of the centre, and just B also has a Button, so raw pointer
// events and button clicks can be compared on one widget.
class PointerEventsTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        s.Create("EventSystem").AddComponent<ui::EventSystem>();
        auto& a = Widget("A", *root, {0.5f, 0.5f}, {-200, 0}, {100, 100});
        auto& b = Widget("B", *root, {0.5f, 0.5f}, {200, 0}, {100, 100});
        ra = a.gameObject().AddComponent<Recorder>();
        rb = b.gameObject().AddComponent<Recorder>();
        button = b.gameObject().AddComponent<ui::Button>();
        conn = button->onClick.Subscribe([this] { ++clicks; });
        s.Load();
        // One frame passes before the first touch, so the components have started by then.
        s.StepFrames(1);
    }
    // Feeds the whole gesture before a single frame runs, then steps one frame more than there are
    // phases: a begin, the moves and an end make moves + 2.
    void Touch(glm::vec2 from, std::vector<glm::vec2> moves = {}) {
        engine::Input::BeginTouch(1, from);
        for (auto& m : moves) engine::Input::MoveTouch(1, m);
        engine::Input::EndTouch(1);
        s.StepFrames(static_cast<int>(moves.size()) + 3);
    }
    // Centres of the two widgets: 500 - 200 and 500 + 200.
    const glm::vec2 atA{300, 1000}, atB{700, 1000};
    Recorder* ra = nullptr;
    Recorder* rb = nullptr;
    ui::Button* button = nullptr;
    engine::Connection conn;
    int clicks = 0;
};

// Begin and end arrive in the same gap between frames, and the press must still not be lost or
// merged.
TEST_F(PointerEventsTest, ATapFedBetweenTwoFramesIsDeliveredAsAFingerWould) {
    Touch(atB);
    EXPECT_EQ(rb->events, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
    EXPECT_TRUE(ra->events.empty());
    EXPECT_EQ(clicks, 1);
}

// The up goes to the widget that was pressed, even though the finger has left it. B sees the
// finger come and go but gets no down, up or click.
TEST_F(PointerEventsTest, ReleasingOverAnotherItemClicksNeither) {
    Touch(atA, {atB});
    EXPECT_EQ(ra->events, (std::vector<std::string>{"enter", "down", "exit", "up"}));
    EXPECT_EQ(rb->events, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(clicks, 0);
}

// The recorder on B still gets its five events, click included; interactable only silences the
// button's own onClick.
TEST_F(PointerEventsTest, ANonInteractableButtonStillCatchesTheTouchButDoesNotClick) {
    button->interactable = false;
    Touch(atB);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(rb->events.size(), 5u);
}

// Finger 3 is on B, finger 4 on an empty part of the screen, and finger 5 was never put down.
TEST_F(PointerEventsTest, APointerIsOverTheUiOnlyWhileItsFingerTouchesAWidget) {
    auto* events = ui::EventSystem::current;
    ASSERT_NE(events, nullptr);
    engine::Input::BeginTouch(3, atB);
    engine::Input::BeginTouch(4, {500, 200});
    s.StepFrames(1);
    EXPECT_TRUE(events->IsPointerOverGameObject(3));
    EXPECT_FALSE(events->IsPointerOverGameObject(4));
    EXPECT_FALSE(events->IsPointerOverGameObject(5));
    EXPECT_FALSE(events->IsPointerOverGameObject());  // no mouse on a phone
    engine::Input::EndTouch(3);
    engine::Input::EndTouch(4);
    s.StepFrames(2);
    // An ended touch must be forgotten, although B is still at the place where it was.
    EXPECT_FALSE(events->IsPointerOverGameObject(3));
}

}  // namespace
}  // namespace zelto::test
