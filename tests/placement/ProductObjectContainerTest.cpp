#include "placement/ProductObjectContainer.h"

#include "catalogue/AssetLoaderController.h"
#include "engine/Instantiate.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "placement/SelectionCircleBehaviour.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace zelto::test {
namespace {

// A container made as the template makes it, with a stand-in model floating above its floor.
class ProductObjectContainerTest : public ::testing::Test {
protected:
    ProductObjectContainerTest() {
        auto& models = s.Create("Models");
        container = &ProductObjectContainer::Instantiate(s.scene(), &models.transform());
        model = &s.Create("model", &container->gameObject());
        model->transform().SetLocalPosition({0.1f, 0.3f, -0.2f});
        container->Model = model;
        s.Load();
        s.StepFrames(1);
    }
    float Alpha() const { return container->ShadowPlane->sharedMaterial()->GetFloat("_AlphaMult"); }
    bool CircleShown() const { return container->Scb->gameObject().activeSelf(); }

    SteppedScene s;
    ProductObjectContainer* container = nullptr;
    engine::GameObject* model = nullptr;
};

TEST_F(ProductObjectContainerTest, TheTemplateCarriesAShadowPlaneAndACircleWithHiddenCorners) {
    ASSERT_TRUE(container->ShadowPlane);
    EXPECT_TRUE(container->ShadowPlane->sharedMaterial()->HasProperty("_AlphaMult"));
    EXPECT_EQ(container->ShadowPlane->transform().parent(), &container->transform());
    ASSERT_TRUE(container->Scb);
    for (auto& corner : container->Scb->_corners) {
        ASSERT_TRUE(corner);
        EXPECT_FALSE(corner->activeSelf());
    }
}

TEST_F(ProductObjectContainerTest, ACopyKeepsItsPartsAndItsLoaderBuildsTheCopysModel) {
    LogCapture log;
    ProductObjectContainer* copy = engine::Instantiate(*container, container->transform().parent());
    ASSERT_NE(copy, nullptr);
    auto* loader = copy->GetComponent<AssetLoaderController>();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->_onDownloadFinishedEvent.PersistentTarget(0), copy);
    EXPECT_EQ(copy->Model.get(), &copy->transform().Find("model")->gameObject());
    ASSERT_TRUE(copy->ShadowPlane);
    EXPECT_TRUE(copy->ShadowPlane->transform().IsChildOf(copy->transform()));
    ASSERT_TRUE(copy->Scb);
    EXPECT_TRUE(copy->Scb->transform().IsChildOf(copy->transform()));
    EXPECT_FALSE(log.Contains("Instantiate cannot copy")) << log.Dump();
}

TEST_F(ProductObjectContainerTest, EnableCornersShowsEachCornerAtItsInitialTransparency) {
    auto& corners = container->Scb->_corners;
    for (auto& corner : corners)
        corner->GetComponent<engine::MeshRenderer>()->sharedMaterial()->SetMainColor({1, 1, 1, 0});
    container->Scb->EnableCorners();
    const float expected[] = {64.f / 255.f, 64.f / 255.f, 64.f / 255.f, 1.f};
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_TRUE(corners[i]->activeSelf());
        EXPECT_FLOAT_EQ(corners[i]->GetComponent<engine::MeshRenderer>()->sharedMaterial()->color().a, expected[i]);
    }
}

// The model bounces on the floor before it settles, and the delegate runs once the drop has ended.
TEST_F(ProductObjectContainerTest, PlaceOnGroundDropsModelAndShadowWithABounceThenRunsTheDelegate) {
    auto& shadow = container->ShadowPlane->transform();
    shadow.SetLocalPosition({0.f, 0.2f, 0.f});
    int grounded = 0;
    container->OnGroundedDelegate = [&] { ++grounded; };
    container->PlaceOnGround();
    EXPECT_FALSE(CircleShown());

    std::vector<float> heights;
    for (int frame = 0; frame < 20; ++frame) {  // a third of a second
        s.StepFrames(1);
        heights.push_back(model->transform().localPosition().y);
    }
    EXPECT_EQ(grounded, 0) << "still dropping";
    size_t touch = 0;
    while (touch < heights.size() && heights[touch] > 0.01f) ++touch;
    ASSERT_LT(touch, heights.size()) << "touches the floor before the end";
    EXPECT_GT(*std::max_element(heights.begin() + touch, heights.end()), 0.02f) << "and bounces";

    s.Advance(0.1);
    EXPECT_EQ(grounded, 1);
    EXPECT_EQ(model->transform().localPosition(), glm::vec3(0.1f, 0.f, -0.2f)) << "x and z kept";
    EXPECT_FLOAT_EQ(shadow.localPosition().y, 0.f);
    EXPECT_FLOAT_EQ(Alpha(), 1.f);
    s.Advance(1);
    EXPECT_EQ(grounded, 1);
}

TEST_F(ProductObjectContainerTest, CorrectOrientPOCShadowDropsAnyObjectToItsParentsFloor) {
    auto& parent = s.Create("Parent");
    parent.transform().SetPosition({0, 1, 0});
    auto& go = s.Create("Shadow", &parent);
    go.transform().SetLocalPosition({2, 0.5f, 3});
    container->CorrectOrientPOCShadow(&go);
    container->CorrectOrientPOCShadow(nullptr);
    s.StepFrames(3);
    EXPECT_GT(go.transform().localPosition().y, 0.f);
    s.Advance(0.4);
    EXPECT_EQ(go.transform().localPosition(), glm::vec3(2, 0, 3));
}

// Setting OnGround animates once, and only once the model is in.
TEST_F(ProductObjectContainerTest, SettingOnGroundAnimatesOnceWhenTheModelIsIn) {
    container->Scb->gameObject().SetActive(false);
    container->SetOnGround(false);
    s.StepFrames(2);
    EXPECT_FALSE(CircleShown()) << "still loading";
    container->Loader()->SetStatus(AssetLoaderStatus::FINISHED);
    s.StepFrames(1);
    EXPECT_TRUE(CircleShown()) << "lifted";

    container->SetOnGround(true);
    s.Advance(0.5);
    EXPECT_FALSE(CircleShown());
    EXPECT_FLOAT_EQ(model->transform().localPosition().y, 0.f);
    EXPECT_FLOAT_EQ(Alpha(), 1.f);

    model->transform().SetLocalPosition({0, 0.3f, 0});
    s.Advance(0.5);
    EXPECT_FLOAT_EQ(model->transform().localPosition().y, 0.3f) << "once per change";
}

TEST(ProductObjectContainerPartsTest, WithoutCircleItWarnsAndWithoutModelTheDelegateWaits) {
    SteppedScene s;
    auto* bare = s.Create("Bare").AddComponent<ProductObjectContainer>();
    s.Load();
    LogCapture log;
    int grounded = 0;
    bare->OnGroundedDelegate = [&] { ++grounded; };
    bare->PlaceOnGround();
    EXPECT_TRUE(log.Contains("No shadowplane found"));
    bare->LiftToFloat();
    EXPECT_EQ(log.Count("No shadowplane found"), 2u) << log.Dump();
    s.Advance(1);
    EXPECT_EQ(grounded, 0);
}

}  // namespace
}  // namespace zelto::test
