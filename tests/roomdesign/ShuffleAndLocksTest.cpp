/*
 * Drives shuffling, product locks, series changes and the 3D toggle of room design, and watches
 * which of them post a new furnishing request. StoreAnswer puts layouts in fr, which lets a
 * shuffle or a series change place them without asking again; a missing answer or a locked product
 * leads to a request, caught in requests. Locked products are gathered into _lockedFurniture by
 * GetLockedProducts and then merged into customizedFurnitureData by EditCustomizedData. The lock
 * tests check both steps separately as well as through a whole Shuffle.
 */
#include "roomdesign/RuderovER.h"

#include "core/AnimationAndSound.h"
#include "engine/Mesh.h"
#include "roomdesign/RuderovERViews.h"

#include "tests/ar/RoomsFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

using Archilogic::Furniture;

// Room design on the saved-rooms scene: its products are containers under the placement root, which is
// also the room-design parent. No furnishing service is set, so a request is seen only as posted.
class ShuffleAndLocksTest : public ::testing::Test {
protected:
    ShuffleAndLocksTest() {
        room = w.s.Create("RuderovER").AddComponent<RuderovER>();
        w.AddState<RuderovERMainView>(w.mainFSM->gameObject());
        w.AddState<ThreeDView>(w.mainFSM->gameObject());
        w.Load();
        // Products set down by Placed sit under this same root, which is how room design finds
        // them when it gathers locks or clears the room.
        room->RuderovERObjectParent = &w.Models();
        requested_ =
            RuderovER::OnFurnishRequested.Subscribe([this](const std::string& body) { requests.push_back(body); });
    }

    // An answer of `layouts` empty layouts.
    void StoreAnswer(size_t layouts) {
        // The layouts hold no furniture, so placing one adds no products and the tests see only
        // the change of index and of requests.
        Archilogic::ResponseObj<Archilogic::FurnishResult> reply;
        reply.result = Archilogic::FurnishResult();
        reply.result->furnishings.resize(layouts);
        room->fr = reply;
    }

    // Passing null for aabb leaves the product without an asset, so its footprint has to come from
    // offset. The box itself is JSON text in millimetres.
    ProductObjectContainer* Placed(const std::string& id, const std::string& tag, glm::vec3 pos, glm::vec3 offset,
                                   const char* aabb) {
        auto* c = w.Place(id, pos);
        c->ProductObject()->_ruderoverTag = tag;
        c->ProductObject()->_ruderoverPosOffset = offset;
        if (aabb) {
            AssetInfo asset;
            asset.AssetProperties = {{"AABB", aabb}};
            c->Product()->LatestAsset = asset;
        }
        return c;
    }

    static Furniture Entry(const std::string& type, int count) {
        Furniture f;
        f.type = type;
        f.targetCount = count;
        return f;
    }

    RoomsScene w;
    RuderovER* room = nullptr;
    std::vector<std::string> requests;
    // Declared after requests, so it is destroyed before the vector that the handler writes to.
    engine::Connection requested_;
};

// With ten layouts the index runs from 0 to 9, so a shuffle goes from 8 to 9 and then back to 0.
TEST_F(ShuffleAndLocksTest, ShuffleWrapsPastTheLastLayoutAndAsksAgainWithoutAnAnswer) {
    StoreAnswer(10);
    room->ActiveGroupIndex = 8;
    room->Shuffle(nullptr);
    EXPECT_EQ(room->ActiveGroupIndex, 9u);
    // Longer than the three seconds in which the control rests; an earlier press would be ignored
    // and the index would stay.
    w.s.Advance(3.5);
    room->Shuffle(nullptr);
    EXPECT_EQ(room->ActiveGroupIndex, 0u);
    EXPECT_EQ(room->_oldActiveGroupIndex, 0u);
    EXPECT_TRUE(requests.empty()) << "the stored answer's layouts are placed";

    w.s.Advance(3.5);
    // With the answer gone there is no layout count to step through, so the index goes from 3 to 0
    // and a request is posted.
    room->fr.reset();
    room->ActiveGroupIndex = 3;
    room->Shuffle(nullptr);
    EXPECT_EQ(room->ActiveGroupIndex, 0u);
    EXPECT_EQ(requests.size(), 1u) << "no stored layout: a new request";
}

TEST_F(ShuffleAndLocksTest, TheShuffleControlRestsForThreeSeconds) {
    auto& control = w.s.Create("Shuffle");
    room->shuffleButton = control.AddComponent<AnimationAndSound>();
    auto* animator = control.AddComponent<engine::Animator>();
    // Shuffle switches the animator on for the rest period and off again at its end, so it has to
    // start disabled for the change to show.
    animator->SetEnabled(false);
    StoreAnswer(3);
    room->Shuffle(animator);
    EXPECT_TRUE(animator->enabled());
    w.s.Advance(1.0);
    EXPECT_NEAR(control.transform().localScale().x, 0.95f, 1e-3f);
    // One second into the rest, so the index stays at the 1 reached by the first press. With three
    // layouts stored, an accepted press would have made it 2.
    room->Shuffle(animator);
    EXPECT_EQ(room->ActiveGroupIndex, 1u) << "a press while resting does nothing";
    // Brings the total to 2.8 seconds, just short of the three; the next 0.2 completes them. The
    // ignored press must not start the period anew, or the control would still be resting then.
    w.s.Advance(1.8);
    EXPECT_FALSE(room->shuffleUsable);
    w.s.Advance(0.2);
    EXPECT_TRUE(room->shuffleUsable);
    EXPECT_FALSE(animator->enabled());
    EXPECT_NEAR(control.transform().localScale().x, 1.f, 1e-3f);
}

// Runs the whole path of a lock: ToggleProductLocked marks the sofa, Shuffle gathers it and swaps
// the plain sofa entry for a fixed one, posts the request and clears the products that are not
// locked.
TEST_F(ShuffleAndLocksTest, ALockedSofaIsSentAsFixedFurnitureAtTheEndAndStays) {
    auto* sofa = Placed("s1", "sofa", {1, 0, -2}, {1, 0, -0.5f},
                        R"({"minX":0,"maxX":2000,"minY":0,"maxY":800,"minZ":0,"maxZ":1000})");
    auto* chair = Placed("c1", "armchair", {0, 0, 1}, {0.4f, 0, -0.4f}, nullptr);
    // These references turn false when their object is destroyed, so they can be tested after the
    // shuffle, when the plain chair pointer may no longer be used.
    engine::Ref<ProductObjectContainer> sofaRef(sofa), chairRef(chair);
    sofa->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
    room->ToggleProductLocked(sofa);
    room->customizedFurnitureData = {Entry("sofa", 1), Entry("armchair", 2), Entry("tv", 1)};
    StoreAnswer(4);
    room->Shuffle(nullptr);
    // Removed products go at the end of the frame, so the chair is checked only after one step.
    w.s.StepFrames(1);

    // Still three entries: the plain sofa entry is taken out and the fixed one goes to the end,
    // behind the armchair and the tv.
    ASSERT_EQ(room->customizedFurnitureData.size(), 3u);
    const Furniture& locked = room->customizedFurnitureData.back();
    EXPECT_EQ(locked.type, "sofa");
    ASSERT_TRUE(locked.customData);
    EXPECT_EQ(locked.customData->locked, "testing");
    // The angle is sent with its sign turned, as the z axis is: the sofa stands at +90 degrees.
    EXPECT_NEAR(locked.rotation, -90, 1e-3);
    // Centre (1, 0, 2), corner (0, 0, 2.5), turned by 90 degrees about the centre: (0.5, 0, 1); sent as z -1.
    ASSERT_EQ(locked.position.size(), 3u);
    EXPECT_NEAR(locked.position[0], 0.5, 1e-4);
    EXPECT_NEAR(locked.position[2], -1.0, 1e-4);
    auto* box = dynamic_cast<const Box*>(locked.shape.get());
    // The box of 2000 by 800 by 1000 millimetres becomes metres, with a along x, b along z and h
    // as the height.
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->a, 2.0);
    EXPECT_DOUBLE_EQ(box->b, 1.0);
    EXPECT_DOUBLE_EQ(box->h, 0.8);
    ASSERT_EQ(requests.size(), 1u) << "a lock always asks again";
    // The four stored layouts would have been enough for a plain shuffle. The posted body must
    // also carry the lock marker, which shows that the merge happens before the request is
    // written.
    EXPECT_NE(requests[0].find(R"("locked":"testing")"), std::string::npos);
    EXPECT_TRUE(sofaRef) << "the locked sofa stays";
    EXPECT_FALSE(chairRef);
    EXPECT_EQ(w.rooms->CurrentRoom->productObjects.size(), 1u);
}

// Covers the three ways a locked product gets its shape: from its box, from twice its placement
// offset when it has no box, and as a cylinder when its id is listed as a round table.
TEST_F(ShuffleAndLocksTest, FootprintsFallBackToThePlacementOffsetAndRoundTablesAreCylinders) {
    Placed("t1", "dining_table", {0, 0, 0}, {0.6f, 0, -0.4f}, nullptr);
    room->_ssdRoundTables = {"r1"};
    Placed("r1", "dining_table", {2, 0, 0}, {0.5f, 0, -0.5f},
           R"({"minX":0,"maxX":1200,"minY":0,"maxY":750,"minZ":0,"maxZ":1200})");
    // Locks are set on the containers directly, so the list comes from GetLockedProducts alone.
    for (auto* c : w.Models().gameObject().GetComponentsInChildren<ProductObjectContainer>()) c->SetLocked(true);
    room->GetLockedProducts(std::nullopt);
    ASSERT_EQ(room->_lockedFurniture.size(), 2u);
    auto* box = dynamic_cast<const Box*>(room->_lockedFurniture[0].second.shape.get());
    ASSERT_TRUE(box);
    // The offset (0.6, 0, -0.4) reaches from the centre to a corner, so doubling its size gives
    // 1.2 by 0.8. It says nothing about height, and h falls back to 1.
    EXPECT_FLOAT_EQ(static_cast<float>(box->a), 1.2f) << "twice the stored offset";
    EXPECT_FLOAT_EQ(static_cast<float>(box->b), 0.8f);
    EXPECT_DOUBLE_EQ(box->h, 1.0);
    const Furniture& round = room->_lockedFurniture[1].second;
    auto* cylinder = dynamic_cast<const Archilogic::Cylinder*>(round.shape.get());
    ASSERT_TRUE(cylinder);
    EXPECT_EQ(round.type, "dining_table");
    // Half of the box's 1200 millimetres, in metres. A round table looks the same from each side,
    // and its rotation is sent as 0.
    EXPECT_DOUBLE_EQ(cylinder->r, 0.6);
    EXPECT_DOUBLE_EQ(cylinder->h, 0.75);
    EXPECT_EQ(round.rotation, 0);

    // The fake-position form names every box a dining table at the given point.
    room->_ssdRoundTables.clear();
    // A given position replaces the real one of each product, whatever its tag. The loop looks at
    // each entry, so the second call must rebuild the list and not add to the first.
    room->GetLockedProducts(std::vector<double>{0, 0, 0});
    for (const auto& [record, f] : room->_lockedFurniture) {
        EXPECT_EQ(f.type, "dining_table");
        EXPECT_EQ(f.position, (std::vector<double>{0, 0, 0}));
    }
}

TEST_F(ShuffleAndLocksTest, EachLockedProductGetsItsOwnEntryAndATypeWithoutOneIsNotSent) {
    auto* a = Placed("s1", "sofa", {0, 0, 0}, {1, 0, -0.5f}, nullptr);
    auto* b = Placed("s2", "sofa", {3, 0, 0}, {1, 0, -0.5f}, nullptr);
    auto* lamp = Placed("l1", "floor_lamp", {1, 0, 1}, {0.2f, 0, -0.2f}, nullptr);
    for (auto* c : {a, b, lamp}) c->SetLocked(true);
    // The lamp is locked but has no entry here, so it is gathered and then left out of the
    // request. The one sofa entry with a count of 2 becomes two fixed entries with their own
    // positions.
    room->customizedFurnitureData = {Entry("sofa", 2), Entry("armchair", 1)};
    room->GetLockedProducts(std::nullopt);
    room->EditCustomizedData();
    const auto& list = room->customizedFurnitureData;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].type, "armchair");
    EXPECT_EQ(list[1].type, "sofa");
    EXPECT_EQ(list[2].type, "sofa");
    EXPECT_EQ(list[2].targetCount, 1);
    ASSERT_EQ(list[1].position.size(), 3u);
    ASSERT_EQ(list[2].position.size(), 3u);
    EXPECT_NE(list[1].position[0], list[2].position[0]) << "each keeps its own place";

    room->ToggleProductLocked(b);
    EXPECT_FALSE(b->IsLocked());
    // Unlocking also drops the product's record, from three to two. The lamp has a record too,
    // although it was not sent, which is why HasLockedItem stays true until it is unlocked.
    EXPECT_EQ(room->_lockedFurniture.size(), 2u);
    room->UnlockProduct(a);
    EXPECT_EQ(room->_lockedFurniture.size(), 1u);
    EXPECT_TRUE(room->HasLockedItem());
    room->UnlockProduct(lamp);
    EXPECT_FALSE(room->HasLockedItem());
}

TEST_F(ShuffleAndLocksTest, ChangeSeriesTakesTheSelectedSeriesOfMoreThanOneProduct) {
    auto product = [](const char* name) {
        auto p = std::make_shared<ProductModel>();
        p->ProductName = name;
        return p;
    };
    room->productSeries = {{"Alda", {product("Alda")}},
                           {"Bergo", {product("Bergo"), product("Bergo")}},
                           {"Corsa", {product("Corsa"), product("Corsa")}}};
    room->productSeriesSelector = w.s.Create("Series").AddComponent<ui::Dropdown>();
    // The selector offers only series with more than one product, so its index 1 is Corsa, while
    // index 1 of productSeries is Bergo. Using the index on the full list would pick the wrong
    // series.
    room->productSeriesSelector->AddOptions({"Bergo (2)", "Corsa (2)"});
    room->productSeriesSelector->SetValue(1);
    StoreAnswer(2);
    room->ChangeSeries(std::nullopt);
    EXPECT_EQ(room->activeSeries, "Corsa");
    // A name passed in goes past the selector, so even a series of one product can be chosen. Both
    // changes use the stored layouts and post no request.
    room->ChangeSeries("Alda");
    EXPECT_EQ(room->activeSeries, "Alda");
    EXPECT_TRUE(requests.empty());
}

TEST_F(ShuffleAndLocksTest, TheThreeDToggleSwapsTheViewAndTheFloorLookAndIsKeptForTheNextEntry) {
    auto& floor = w.s.Create("Floor");
    auto* renderer = floor.AddComponent<engine::MeshRenderer>();
    room->activeFloor = &floor;
    room->floorMatOriginal = std::make_shared<engine::Material>("Standard", "Flat");
    room->floor3DMat = std::make_shared<engine::Material>("Standard", "Model");
    w.mainFSM->SwitchState("RuderovERMainView");
    room->Toggle3D();
    EXPECT_TRUE(w.MainIs("ThreeDView"));
    EXPECT_TRUE(room->shouldBeIn3d);
    ASSERT_EQ(renderer->sharedMaterials.size(), 1u);
    // The floor gets a copy of the material, so later changes to its look leave floor3DMat as it
    // is. The copy is recognised by its name.
    EXPECT_NE(renderer->sharedMaterials[0], room->floor3DMat) << "a fresh copy";
    EXPECT_EQ(renderer->sharedMaterials[0]->name, "Model");

    // Back in the camera view and out to the live view; the furnished view then goes straight to 3D.
    w.mainFSM->SwitchState("LiveView");
    w.mainFSM->SwitchState("RuderovERMainView");
    EXPECT_TRUE(w.MainIs("ThreeDView"));
    // Clears shouldBeIn3d as well as the view; if the flag stayed set, the furnished view would
    // jump back to 3D.
    room->Toggle3D();
    EXPECT_TRUE(w.MainIs("RuderovERMainView"));
    EXPECT_FALSE(room->shouldBeIn3d);
    EXPECT_EQ(renderer->sharedMaterials[0]->name, "Flat");
}

}  // namespace
}  // namespace zelto::test
