#include "placement/ProductObjectContainer.h"

#include "ar/ScanningController.h"
#include "catalogue/AssetLoaderController.h"
#include "engine/Instantiate.h"
#include "catalogue/ProductModel.h"
#include "core/FiniteStateMachine.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "core/TilkController.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "placement/Floatable.h"
#include "placement/ObjectManipulationController.h"
#include "placement/SelectionCircleBehaviour.h"
#include "sim/ProductModels.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProductContainers.h"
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
        container = &MakeContainer(s.scene(), &models.transform());
        model = &AddStandInModel(*container);
        // The offsets in x and z differ from zero so that a drop that resets the whole position,
        // not just y, is caught.
        model->transform().SetLocalPosition({0.1f, 0.3f, -0.2f});
        s.Load();
        s.StepFrames(1);
    }
    float Alpha() const { return container->ShadowPlane->sharedMaterial()->GetFloat("_AlphaMult"); }
    bool CircleShown() const { return container->Scb->gameObject().activeSelf(); }

    SteppedScene s;
    ProductObjectContainer* container = nullptr;
    engine::GameObject* model = nullptr;
};

TEST_F(ProductObjectContainerTest, ACopyOfTheTemplateHasItsOwnLoaderRecordAndACircleWithHiddenCorners) {
    ASSERT_TRUE(container->Alc);
    EXPECT_EQ(&container->Alc->gameObject(), &container->gameObject());
    EXPECT_EQ(container->gameObject().name(), "POC(Clone)");
    auto* original = s.scene().Find("POC");
    ASSERT_EQ(original, nullptr) << "the template is inactive, so not found by name";
    ASSERT_TRUE(container->_lockedBillboard);
    EXPECT_FALSE(container->_lockedBillboard->activeSelf());
    ASSERT_TRUE(container->Scb);
    EXPECT_EQ(&container->Scb->gameObject().transform().parent()->gameObject(), &container->gameObject());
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
    // References inside the container have to point into the copy. If the event still named the
    // original, the copy's finished download would be reported to the original instead.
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
    // Starting from alpha 0 proves that EnableCorners sets the values: 64/255, about 0.25, for the
    // first three corners and 1 for the last.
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
    // The first frame within 1 cm of the floor counts as the touch. A later height over 2 cm then
    // proves a rebound, which a plain easing down to 0 would not show.
    size_t touch = 0;
    while (touch < heights.size() && heights[touch] > 0.01f) ++touch;
    ASSERT_LT(touch, heights.size()) << "touches the floor before the end";
    EXPECT_GT(*std::max_element(heights.begin() + touch, heights.end()), 0.02f) << "and bounces";

    // The 20 frames and this 0.1 s make about 0.43 s, just past the drop of 0.4 s. The further
    // second below shows that the delegate isn't run again.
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
    // The parent stands at height 1, so ending at local y 0 means the parent's floor and not world
    // zero.
    parent.transform().SetPosition({0, 1, 0});
    auto& go = s.Create("Shadow", &parent);
    go.transform().SetLocalPosition({2, 0.5f, 3});
    container->CorrectOrientPOCShadow(&go);
    // A null object is accepted and leaves the drop already under way alone.
    container->CorrectOrientPOCShadow(nullptr);
    // After three frames the object is still above the floor, so it is animated and not snapped
    // there.
    s.StepFrames(3);
    EXPECT_GT(go.transform().localPosition().y, 0.f);
    s.Advance(0.4);
    EXPECT_EQ(go.transform().localPosition(), glm::vec3(2, 0, 3));
}

// Setting OnGround animates once, and only once the model is in.
TEST_F(ProductObjectContainerTest, SettingOnGroundAnimatesOnceWhenTheModelIsIn) {
    // Hiding the circle by hand makes its return the sign that the lift has run. The request made
    // while loading has to be kept, because no second SetOnGround follows when the status becomes
    // FINISHED.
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

    // A repeated drop would pull the model down from here, so a height still at 0.3 after half a
    // second shows that the change was used up.
    model->transform().SetLocalPosition({0, 0.3f, 0});
    s.Advance(0.5);
    EXPECT_FLOAT_EQ(model->transform().localPosition().y, 0.3f) << "once per change";
}

TEST(ProductObjectContainerPartsTest, WithoutCircleItWarnsAndWithoutModelTheDelegateWaits) {
    SteppedScene s;
    // This container gets no model, shadow or circle. Both calls have to get through without them,
    // each logging one warning, and the delegate stays unrun even a second later.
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

// While it floats the model bobs between 0.07 m and 0.17 m, the shadow stays 0.1 mm above the floor and
// fades with the height; set down, both reach the floor in 0.4 s and the shadow is at full strength.
TEST_F(ProductObjectContainerTest, AFloatingModelBobsOverItsShadowAndSetDownBothReachTheFloor) {
    container->Loader()->SetStatus(AssetLoaderStatus::FINISHED);
    auto material = container->ShadowPlane->sharedMaterial();
    float lowest = 1, highest = 0;
    // 300 frames are 5 s, long enough for the bobbing to reach both ends of its range.
    for (int frame = 0; frame < 300; ++frame) {
        s.StepFrames(1);
        float add = container->FloatAdd;
        lowest = std::min(lowest, add);
        highest = std::max(highest, add);
        ASSERT_FLOAT_EQ(model->transform().localPosition().y, add);
        ASSERT_NEAR(container->ShadowPlane->transform().position().y, container->transform().position().y + 0.0001f,
                    1e-5f);
        // The fade follows the height: at 0.17 m k is 1 and both values are 0.5, while at 0.07 m k
        // is about 0.41, giving a strength of about 0.79 and a threshold of about 0.68.
        float k = std::clamp(add / 0.17f, 0.f, 1.f);
        ASSERT_NEAR(material->GetFloat("_AlphaMult"), 1.f + (0.5f - 1.f) * k, 1e-5f);
        ASSERT_NEAR(material->GetFloat("_AlphaThreshold"), 0.8f + (0.5f - 0.8f) * k, 1e-5f);
    }
    EXPECT_NEAR(lowest, 0.07f, 2e-3f);
    EXPECT_NEAR(highest, 0.17f, 2e-3f);

    int grounded = 0;
    container->OnGroundedDelegate = [&] { ++grounded; };
    container->SetOnGround(true);
    // The extra frame leaves room for the change to be taken up before the 0.4 s of the drop are
    // counted.
    s.StepFrames(1);
    s.Advance(0.4);
    EXPECT_FLOAT_EQ(model->transform().localPosition().y, 0.f);
    EXPECT_FLOAT_EQ(container->ShadowPlane->transform().localPosition().y, 0.f);
    EXPECT_FLOAT_EQ(material->GetFloat("_AlphaMult"), 1.f);
    // The threshold ends at 1, although the floating formula above would give 0.8 at height 0, so
    // landing sets its own value.
    EXPECT_FLOAT_EQ(material->GetFloat("_AlphaThreshold"), 1.f);
    EXPECT_EQ(grounded, 1);
}

TEST_F(ProductObjectContainerTest, TheLockShowsTheBillboardAndMarksTheRecord) {
    // The record has to exist first, because SetLocked marks it and the test reads the flag from
    // it.
    container->SetProductObject("p1", false);
    container->SetLocked(true);
    EXPECT_TRUE(container->IsLocked());
    EXPECT_TRUE(container->ProductObject()->_locked);
    container->SetLocked(false);
    EXPECT_FALSE(container->IsLocked());
    EXPECT_FALSE(container->ProductObject()->_locked);
}

TEST_F(ProductObjectContainerTest, AProductTheStoreLacksGetsAPlaceholderAndAPoseRecordTakesItsPose) {
    // An unknown id still yields a product, with the id "0" and no categories, and the record
    // holds the same product as the container.
    container->SetProductObject("missing", false);
    ASSERT_TRUE(container->Product());
    EXPECT_EQ(container->Product()->ProductId, "0");
    EXPECT_TRUE(container->Product()->CategoryIdList.empty());
    EXPECT_EQ(container->ProductObject()->ProductInformation, container->Product());
    EXPECT_FALSE(container->LoadedFromRoom());

    container->SetProductObject("missing", {1, 0, 2}, {0, 90, 0}, "sofa", "living", 90, 2);
    const auto& record = *container->ProductObject();
    EXPECT_EQ(record.Pos, glm::vec3(1, 0, 2));
    EXPECT_EQ(record._ruderoverPosOffset, glm::vec3(1, 0, 2));
    EXPECT_EQ(record.Scale, glm::vec3(1));
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared; it is 1 when the rotations agree.
    EXPECT_NEAR(std::abs(glm::dot(record.Rot, engine::EulerToQuat({0, 90, 0}))), 1.f, 1e-5f);
    EXPECT_TRUE(container->LoadedFromRoom());
}

// The build routine ends with its container: one destroyed while its asset loads builds nothing.
TEST(ProductObjectContainerBuildTest, AContainerDestroyedWhileItsAssetLoadsBuildsNoModel) {
    SteppedScene s;
    LocalHttpServer server;
    auto glb = sim::ProductModels::Build({"m", "chair", {450, 850, 520}, "wood", {0.6f, 0.4f, 0.2f, 1}, false});
    server.Answer("/m.glb", ScriptedAnswer::Status(200, std::string(glb.begin(), glb.end())));
    auto& container = MakeContainer(s.scene(), nullptr);
    s.Load();
    // Unlike a raw pointer, the Ref turns false once the object is destroyed, so the callback and
    // the final check can ask it.
    engine::Ref<ProductObjectContainer> ref = &container;
    int models = 0;
    auto sub = ProductObjectContainer::OnModelLoaded.Subscribe([&](ProductObjectContainer&) { ++models; });
    bool finished = false;
    // The container is destroyed from within its own loader's finish callback, after the download
    // and before a model is there. The event counter and the search by name then both have to come
    // up empty.
    container.Loader()->DownloadBundle(
        server.Url("/m.glb"), 1, 0,
        [&] {
            finished = true;
            if (ref) s.scene().Destroy(ref->gameObject());
        },
        nullptr);
    ASSERT_TRUE(s.RunUntilReal([&] { return finished; }));
    s.StepFrames(3);
    EXPECT_FALSE(ref);
    EXPECT_EQ(models, 0);
    EXPECT_EQ(s.scene().Find("model"), nullptr);
}

TEST(ProductObjectContainerBuildTest, TheBuiltModelGrowsInToTheContainersScale) {
    SteppedScene s;
    LocalHttpServer server;
    auto glb = sim::ProductModels::Build({"m", "table", {1400, 750, 800}, "wood", {0.6f, 0.4f, 0.2f, 1}, false});
    server.Answer("/m.glb", ScriptedAnswer::Status(200, std::string(glb.begin(), glb.end())));
    auto& container = MakeContainer(s.scene(), nullptr);
    // A scale other than 1 shows that the container's own scale is remembered before it is set to
    // 0 for the growth, and reached again at the end.
    container.transform().SetLocalScale({2, 2, 2});
    s.Load();
    container.Loader()->DownloadBundle(server.Url("/m.glb"), 1, 0, nullptr, nullptr);
    // The wait ends as soon as Model is set, when the scale is still 0. Three frames later it has
    // to lie strictly between 0 and 2.
    ASSERT_TRUE(s.RunUntilReal([&] { return static_cast<bool>(container.Model); }));
    EXPECT_EQ(container.transform().localScale(), glm::vec3(0));
    s.StepFrames(3);
    float growing = container.transform().localScale().x;
    EXPECT_GT(growing, 0.f);
    EXPECT_LT(growing, 2.f);
    s.Advance(container._appearDuration + 0.1);
    EXPECT_EQ(container.transform().localScale(), glm::vec3(2));
}

TEST_F(ProductObjectContainerTest, UnstoredPlanePointAndParentAnswerTheGroundPlaneAndTheCurrentParent) {
    auto& ground = s.Create("GroundPlane");
    ground.transform().SetPosition({0.5f, -1.25f, 2});
    auto* manipulation = s.Create("Manipulation").AddComponent<ObjectManipulationController>();
    manipulation->GroundPlane = &ground;
    s.StepFrames(1);
    EXPECT_EQ(container->LocationOnPreviousPlane(), glm::vec3(0.5f, -1.25f, 2));
    EXPECT_EQ(container->LastParent(), container->transform().parent());
    ASSERT_NE(container->LastParent(), nullptr);

    container->SetLocationOnPreviousPlane({1, -1, 1});
    // Null is a parent worth storing, so it can't double as the sign for nothing stored; the
    // answers before this came from the fallbacks.
    container->SetLastParent(nullptr);
    EXPECT_EQ(container->LocationOnPreviousPlane(), glm::vec3(1, -1, 1));
    EXPECT_EQ(container->LastParent(), nullptr) << "a stored parent answers as stored";
}

// Grounded products follow a new floor height in the live view; floating ones only while smart
// suggestions wait.
TEST(ProductObjectContainerFloorTest, GroundedProductsFollowTheFloorInTheLiveViewFloatingOnesDoNot) {
    SteppedScene s;
    auto& hub = s.CreateHub();
    auto& machine = s.Create("FSM", &hub.gameObject());
    hub.FSM = machine.AddComponent<FiniteStateMachine>();
    hub.FSM->StartState = s.Create("LiveView", &machine).AddComponent<LiveView>();
    s.Create("HideAllView", &machine).AddComponent<HideAllView>();
    auto& grounded = MakeContainer(s.scene(), nullptr);
    auto& floating = MakeContainer(s.scene(), nullptr);
    s.Load();
    s.StepFrames(1);
    for (auto* c : {&grounded, &floating}) {
        c->SetProductObject("p", false);
        c->transform().SetPosition({1, -1, 2});
    }
    EXPECT_TRUE(floating.OnGround()) << "entering the live view put it down";
    grounded.SetOnGround(true);
    floating.SetOnGround(false);
    // The event is static and is raised for both containers. The grounded one moves from -1 to
    // -1.3 with x and z kept, and its new position is stored as its plane point.
    ScanningController::OnUpdateAnchor.Raise(-1.3f);
    EXPECT_EQ(grounded.transform().position(), glm::vec3(1, -1.3f, 2));
    EXPECT_EQ(grounded.LocationOnPreviousPlane(), glm::vec3(1, -1.3f, 2));
    EXPECT_EQ(floating.transform().position(), glm::vec3(1, -1, 2));

    hub.FSM->SwitchState("HideAllView");
    ScanningController::OnUpdateAnchor.Raise(-1.2f);
    EXPECT_EQ(grounded.transform().position(), glm::vec3(1, -1.3f, 2)) << "not in this view";
    // The container is disabled before the live view returns, so the view would allow the move and
    // the disabling alone prevents it.
    grounded.gameObject().SetActive(false);
    hub.FSM->SwitchState("LiveView");
    ScanningController::OnUpdateAnchor.Raise(-1.1f);
    EXPECT_EQ(grounded.transform().position(), glm::vec3(1, -1.3f, 2)) << "a disabled container does not listen";
}

TEST(FloatableTest, ItBobsUntilSetDownThenDropsToItsParentsFloor) {
    SteppedScene s;
    auto& go = s.Create("Lamp");
    auto* floatable = go.AddComponent<Floatable>();
    s.Load();
    float lowest = 1, highest = 0;
    for (int frame = 0; frame < 300; ++frame) {
        s.StepFrames(1);
        lowest = std::min(lowest, go.transform().localPosition().y);
        highest = std::max(highest, go.transform().localPosition().y);
    }
    EXPECT_NEAR(lowest, 0.07f, 2e-3f);
    EXPECT_NEAR(highest, 0.17f, 2e-3f);
    floatable->PlaceOnGround();
    EXPECT_TRUE(floatable->OnGround());
    // The lamp has no parent, so its local height 0 is world height 0. The margin of 0.05 s makes
    // sure that the last frame of the drop has run.
    s.Advance(floatable->dropTime + 0.05);
    EXPECT_FLOAT_EQ(go.transform().localPosition().y, 0.f);
}

}  // namespace
}  // namespace zelto::test
