/*
 * Checks that pressing one item of a group stops the group's other items from taking raycasts,
 * leaves another group alone and wears off by itself. A simulated touch reaches the press
 * component on the first photo, which hands its group and target to the groups object; a second
 * press is made by calling that object directly.
 */
#include "core/DisableInteractGroups.h"
#include "engine/Input.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(DisableInteractGroupsTest, PressBlocksTheRestOfItsGroupUntilTheNextTick) {
    SteppedScene s;
    s.Create("EventSystem").AddComponent<ui::EventSystem>();
    auto* groups = s.Create("DisableInteractGroups").AddComponent<DisableInteractGroups>();
    // Groups are looked up by enum value as an index, so the slots must exist before the photo and
    // video entries are added.
    groups->list.resize(6);
    auto& canvas = s.scene().CreateGameObject<ui::RectTransform>("Canvas");
    canvas.AddComponent<ui::Canvas>();
    std::vector<ui::Image*> photo;
    for (int i = 0; i < 3; ++i) {
        auto& go = s.scene().CreateGameObject<ui::RectTransform>("Photo " + std::to_string(i), &canvas.transform());
        auto& rt = static_cast<ui::RectTransform&>(go.transform());
        rt.SetSizeDelta({100, 100});
        // Centres at -300, 0 and 300 with a width of 100 leave gaps of 200, so the touch can hit
        // only the first photo.
        rt.SetAnchoredPosition({-300.f + 300.f * static_cast<float>(i), 0});
        photo.push_back(go.AddComponent<ui::Image>());
        auto* press = go.AddComponent<DisablePress>();
        press->group = DISABLEGROUP::PHOTO;
        press->targetId = &go;
        groups->list[static_cast<int>(DISABLEGROUP::PHOTO)].list.emplace_back(photo.back());
    }
    auto& other = s.scene().CreateGameObject<ui::RectTransform>("Video", &canvas.transform());
    auto* video = other.AddComponent<ui::Image>();
    groups->list[static_cast<int>(DISABLEGROUP::VIDEO)].list.emplace_back(video);
    s.Load();
    s.StepFrames(1);

    LogCapture log;
    const glm::vec2 first = static_cast<ui::RectTransform&>(photo[0]->transform()).GetScreenRect().center();
    engine::Input::BeginTouch(0, first);
    s.StepFrames(1);
    engine::Input::EndTouch(0);
    s.StepFrames(1);
    EXPECT_TRUE(log.Contains("Disable1 : Photo 0"));
    EXPECT_TRUE(log.Contains("Tapped same obj"));
    EXPECT_TRUE(photo[0]->raycastTarget);
    EXPECT_FALSE(photo[1]->raycastTarget);
    EXPECT_FALSE(photo[2]->raycastTarget);
    EXPECT_TRUE(video->raycastTarget);  // another group

    groups->DisableGroup(DISABLEGROUP::PHOTO, &photo[2]->gameObject());  // a second press within the second
    // The first photo was spared as the target of its own press; with the third as target it is
    // blocked too.
    EXPECT_FALSE(photo[0]->raycastTarget);
    ASSERT_EQ(groups->added.size(), 2u);

    // Both presses have to run out within 1.1 s, after which no photo may stay blocked.
    ASSERT_TRUE(s.RunUntil([&] { return groups->added.empty(); }, 1.1));
    for (auto* image : photo) EXPECT_TRUE(image->raycastTarget);
}

}  // namespace
}  // namespace zelto::test
