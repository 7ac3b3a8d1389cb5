/*
 * Checks how rich-text links are located in laid-out text and raised by a tap, and how scroll
 * areas answer drags. Link tests compute the expected boxes from a fixed character width and line
 * height around the screen centre (500, 1000). Gesture tests feed touches to the Input state and
 * step a frame after each phase, with an EventSystem in the scene to deliver them. Callbacks
 * collect what was raised, so that events that must stay away are checked too.
 */
#include "engine/Application.h"
#include "engine/Input.h"
#include "tests/support/RootCanvas.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"
#include "ui/TextLinkPress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

using ui::RectTransform;

// The 1000 x 2000 screen puts the labels' centre at (500, 1000), from which the expected
// coordinates are counted.
class TextLinksFixture : public RootCanvasTest {
protected:
    TextLinksFixture() : RootCanvasTest(1000, 2000) {}
    // A label of font size 10 (6 pixels a character, lines 12 high) centred at the screen's centre.
    ui::Text& Label(const std::string& text, glm::vec2 size) {
        auto& go = s.scene().CreateGameObject<RectTransform>("Label", root);
        auto& rt = static_cast<RectTransform&>(go.transform());
        rt.SetSizeDelta(size);
        auto* label = go.AddComponent<ui::Text>();
        label->fontSize = 10;
        label->text = text;
        return *label;
    }
    // Empty if no link lies under the point, which keeps a miss apart from a link whose id is an
    // empty string.
    static std::optional<std::string> IdAt(const ui::Text& label, glm::vec2 p) {
        auto link = label.FindIntersectingLink(p);
        return link ? std::optional<std::string>(link->id) : std::nullopt;
    }
};

// Tags take no width, so "Delivery Charge(" counts 16 characters and the link starts at 443 + 96 =
// 539. Its closing tags come in a different order from the opening ones and must still end the
// link in the right place.
TEST_F(TextLinksFixture, APointIsToldTheLinkUnderItFromTheLaidOutCharacters) {
    // "Delivery Charge(PC)" is 19 characters, 114 pixels wide, centred in 200: it starts at x 443.
    auto& label = Label("Delivery Charge(<color=#0058ABFF><link='0'><u>PC</color></link></u>)", {200, 40});
    auto links = label.Links();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].index, 0);
    EXPECT_EQ(links[0].id, "0");
    // One box per line that the link touches. In a box, x and y are the bottom-left corner, z the
    // width and w the height.
    ASSERT_EQ(links[0].boxes.size(), 1u);
    EXPECT_FLOAT_EQ(links[0].boxes[0].x, 443 + 16 * 6);
    EXPECT_FLOAT_EQ(links[0].boxes[0].z, 12);   // "PC"
    EXPECT_FLOAT_EQ(links[0].boxes[0].y, 994);  // one line of 12 centred on 1000
    // Three pixels into the "P", halfway across a character of 6.
    EXPECT_EQ(IdAt(label, {443 + 16 * 6 + 3, 1000}), "0");
    EXPECT_EQ(IdAt(label, {443 + 5 * 6, 1000}), std::nullopt);       // on "Charge", beside the link
    EXPECT_EQ(IdAt(label, {443 + 16 * 6 + 3, 1020}), std::nullopt);  // above the line
}

// Also covers ids in double quotes and without quotes. "other bb cc" has 11 characters, one more
// than fits, so the second link continues on a new line and gets two boxes.
TEST_F(TextLinksFixture, LinksAreNumberedInOrderAndFollowTheWrappedLines) {
    // Lines of at most 10 characters: "see a and" | "the" | "other bb" | "cc", the link "b" ("bb cc")
    // broken over the last two.
    auto& label = Label("see <link=\"first\">a</link> and the<br>other <link=b>bb cc</link>", {60, 60});
    auto links = label.Links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].id, "first");
    EXPECT_EQ(links[1].index, 1);
    EXPECT_EQ(links[1].id, "b");
    ASSERT_EQ(links[1].boxes.size(), 2u);
    // The screen's y grows upwards, so the box on the later line has the smaller y.
    EXPECT_LT(links[1].boxes[1].y, links[1].boxes[0].y);
    for (const auto& link : links)
        for (const auto& box : link.boxes) {
            // Runs the boxes back through the hit test: the middle of each must lead to the link
            // it came from.
            glm::vec2 middle(box.x + box.z / 2, box.y + box.w / 2);
            EXPECT_EQ(IdAt(label, middle), link.id);
        }
    EXPECT_TRUE(Label("no links here", {200, 40}).Links().empty());
}

// A tap on the label beside the link is reported as well, with an empty value, so a listener can
// tell it from no tap at all.
TEST_F(TextLinksFixture, APressOnTheLabelRaisesTheLinkUnderTheFingerOrNone) {
    s.Create("EventSystem").AddComponent<ui::EventSystem>();
    auto& label = Label("Delivery Charge(<link='0'>PC</link>)", {200, 40});
    auto* press = label.gameObject().AddComponent<ui::TextLinkPress>();
    // Keeps the index alone, since a Link is passed by reference and only its number matters here.
    std::vector<std::optional<int>> heard;
    auto heardLinks = press->onLinkPressed.Subscribe([&](const std::optional<ui::Text::Link>& link) {
        heard.push_back(link ? std::optional<int>(link->index) : std::nullopt);
    });
    s.Load();
    auto tap = [&](glm::vec2 p) {
        engine::Input::BeginTouch(0, p);
        // A frame between begin and end, so that the press and the release are handled in separate
        // frames.
        s.StepFrames(1);
        engine::Input::EndTouch(0);
        s.StepFrames(1);
    };
    // The link spans 539 to 551, so x 545 is its middle, while x 450 falls on the second character
    // of the label.
    tap({443 + 16 * 6 + 6, 1000});
    tap({450, 1000});
    EXPECT_EQ(heard, (std::vector<std::optional<int>>{0, std::nullopt}));
}

// A row that scrolls sideways sits inside a list that scrolls vertically. The direction of the
// drag decides which of them moves, and the other must raise nothing.
TEST_F(TextLinksFixture, ASidewaysRowSlidesWithTheFingerAndHandsVerticalDragsToItsList) {
    s.Create("EventSystem").AddComponent<ui::EventSystem>();
    auto item = [&](const std::string& name, RectTransform& parent, glm::vec2 size) -> RectTransform& {
        auto& rt = static_cast<RectTransform&>(s.scene().CreateGameObject<RectTransform>(name, &parent).transform());
        rt.SetSizeDelta(size);
        return rt;
    };
    auto& list = item("List", *root, {400, 400});
    auto* listScroll = list.gameObject().AddComponent<ui::ScrollRect>();
    listScroll->horizontal = false;
    auto& listContent = item("List Content", list, {400, 800});
    listScroll->content = &listContent;
    auto& row = item("Row", listContent, {400, 100});
    // Gives the row a graphic that the raycast can hit, so touches on it reach its scroller.
    row.gameObject().AddComponent<ui::Image>();
    auto* rowScroll = row.gameObject().AddComponent<ui::NestedScrollRect>();
    rowScroll->vertical = false;
    rowScroll->movementType = ui::ScrollRect::MovementType::Clamped;
    // The scroller that receives the drags the row does not take for itself.
    rowScroll->parentScroller = listScroll;
    auto& rowContent = item("Row Content", row, {500, 100});  // 100 more than the row: the remove button
    // Anchored and pivoted at the row's left edge, so the content's x is 0 at the start and
    // directly shows how far it has slid, down to -100.
    rowContent.SetAnchors({0, 0.5f}, {0, 0.5f});
    rowContent.SetPivot({0, 0.5f});
    rowScroll->content = &rowContent;
    std::vector<glm::vec2> rowMoves, listMoves;
    auto rowHeard = rowScroll->onValueChanged.Subscribe([&](glm::vec2 p) { rowMoves.push_back(p); });
    auto listHeard = listScroll->onValueChanged.Subscribe([&](glm::vec2 p) { listMoves.push_back(p); });
    s.Load();
    // Moves in ten equal steps with a frame after each, so the scroller sees a drag under way and
    // not one jump.
    auto drag = [&](glm::vec2 from, glm::vec2 by) {
        engine::Input::BeginTouch(0, from);
        s.StepFrames(1);
        for (int i = 1; i <= 10; ++i) {
            engine::Input::MoveTouch(0, from + by * (static_cast<float>(i) / 10));
            s.StepFrames(1);
        }
        engine::Input::EndTouch(0);
        s.StepFrames(1);
    };
    // Still valid for the third drag, as the first two move the row's content and leave the row in
    // place.
    glm::vec2 centre = row.GetScreenRect().center();
    // 60 pixels to the left, of which the first step (6) is the drag threshold's: 54 of 100.
    drag(centre, {-60, 0});
    // The content is 500 wide in a row of 400, so 100 can be scrolled and 54 pixels make 0.54.
    EXPECT_NEAR(rowScroll->horizontalNormalizedPosition, 0.54f, 1e-4f);
    EXPECT_NEAR(rowContent.anchoredPosition().x, -54, 1e-3f);
    EXPECT_FALSE(rowMoves.empty());
    EXPECT_TRUE(listMoves.empty());
    // Only 46 of the 100 are left, far less than the drag asks for, and the clamped movement stops
    // at 1.
    drag(centre, {-300, 0});  // held at the end
    EXPECT_FLOAT_EQ(rowScroll->horizontalNormalizedPosition, 1);
    // Taken after the sideways drags, so that the next check concerns the vertical one alone.
    size_t rowMovesBefore = rowMoves.size();
    drag(centre, {0, 200});  // upward, the first step past the threshold: the list shows its lower half
    EXPECT_EQ(rowMoves.size(), rowMovesBefore);
    ASSERT_FALSE(listMoves.empty());
    // The content is 800 high in a view of 400, so 400 can be scrolled and 200 pixels are half of
    // it.
    EXPECT_NEAR(listScroll->verticalNormalizedPosition, 0.5f, 1e-4f);
    EXPECT_NEAR(listContent.anchoredPosition().y, 200, 1e-3f);
}

// Both ends are passed in one call: 2 is cut to 1 and -1 to 0.
TEST_F(TextLinksFixture, ASetPositionIsKeptWithinTheEndsAndRaisesOnlyAChange) {
    auto& view = static_cast<RectTransform&>(s.scene().CreateGameObject<RectTransform>("View", root).transform());
    auto* scroll = view.gameObject().AddComponent<ui::ScrollRect>();
    scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    int changes = 0;
    auto heard = scroll->onValueChanged.Subscribe([&](glm::vec2) { ++changes; });
    scroll->SetNormalizedPosition({2, -1});
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition, 1);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition, 0);
    scroll->SetNormalizedPosition({1, 0});
    // The second call asks for the position already reached after clamping, so it must not be
    // heard as another change.
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace zelto::test
