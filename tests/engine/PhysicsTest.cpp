#include "engine/Physics.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

// Far is made before Near, so a list in creation order would fail.
TEST(PhysicsTest, RayCastListsTheCollidersAlongTheRayNearestFirst) {
    SteppedScene s;
    auto& far = s.Create("Far");
    far.transform().SetPosition({0, 0, 8});
    far.AddComponent<engine::BoxCollider>();
    auto& near = s.Create("Near");
    near.transform().SetPosition({0, 0, 3});
    near.AddComponent<engine::SphereCollider>()->radius = 0.5f;
    auto& aside = s.Create("Aside");
    aside.transform().SetPosition({4, 0, 5});
    aside.AddComponent<engine::BoxCollider>();
    auto& off = s.Create("Switched Off");
    off.transform().SetPosition({0, 0, 5});
    // Only the collider is disabled; its object stays active and sits right on the ray.
    off.AddComponent<engine::BoxCollider>()->SetEnabled(false);
    s.Load();

    std::vector<engine::RaycastHit> hits(10);
    const engine::Ray ray{{0, 0, 0}, {0, 0, 1}};
    // An ASSERT, because the entries read below are only filled when two hits were found.
    ASSERT_EQ(engine::Physics::RaycastNonAlloc(ray, hits), 2);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "Near");
    // The distance runs to the surface: 3 - 0.5 for the sphere here, and 8 - 0.5 for the box
    // below, whose default size is one unit.
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4);
    EXPECT_EQ(hits[1].collider->gameObject().name(), "Far");
    EXPECT_NEAR(hits[1].distance, 7.5f, 1e-4);

    std::vector<engine::RaycastHit> one(1);  // room for one: the nearest
    ASSERT_EQ(engine::Physics::RaycastNonAlloc(ray, one), 1);
    EXPECT_EQ(one[0].collider->gameObject().name(), "Near");
    // The nearest surface is 2.5 away, beyond the reach of 2.
    EXPECT_EQ(engine::Physics::RaycastNonAlloc(ray, hits, 2), 0);  // out of reach
}

// Colliders at one distance come in hierarchy order, whatever order they were made in, also after one
// moves under another parent; destroyed and inactive ones are left out.
TEST(PhysicsTest, CollidersAtOneDistanceComeInHierarchyOrder) {
    SteppedScene s;
    // The boxes all share one place and size, so distance can't order them and only the tie rule
    // is left.
    auto make = [&](const char* name) {
        auto& go = s.Create(name);
        go.transform().SetPosition({0, 0, 5});
        go.AddComponent<engine::BoxCollider>();
        return &go;
    };
    auto* first = make("First");
    auto* second = make("Second");
    auto* holder = &s.Create("Holder");
    auto* gone = make("Gone");
    auto* hidden = make("Hidden");
    s.Load();
    // Hidden and Gone were active at Load, so they have to be taken out again, not merely never
    // added.
    hidden->SetActive(false);
    s.scene().Destroy(*gone);
    s.Advance(0.1);  // let go at the frame's end

    std::vector<engine::RaycastHit> hits(10);
    const engine::Ray ray{{0, 0, 0}, {0, 0, 1}};
    // Casts anew at each use, with no frame stepped between a change and the next cast, so changes
    // must count at once.
    auto names = [&] {
        std::vector<std::string> out;
        int n = engine::Physics::RaycastNonAlloc(ray, hits);
        for (int i = 0; i < n; ++i) out.push_back(hits[i].collider->gameObject().name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"First", "Second"}));
    // Now after the holder's place: the holder, then what it holds, come after Second.
    first->transform().SetParent(&holder->transform(), true);
    EXPECT_EQ(names(), (std::vector<std::string>{"Second", "First"}));
    // The roots are now Holder with First inside it, then Hidden, then Second.
    second->transform().SetAsLastSibling();
    EXPECT_EQ(names(), (std::vector<std::string>{"First", "Second"}));
    hidden->SetActive(true);
    EXPECT_EQ(names(), (std::vector<std::string>{"First", "Hidden", "Second"}));
}

// Ties among long lists of siblings (a room's products under one parent, many roots) come as a walk over
// the scene meets them, whatever order the colliders were made in.
TEST(PhysicsTest, ManyTiedSiblingsComeInHierarchyOrder) {
    SteppedScene s;
    auto make = [&](const std::string& name, engine::GameObject* parent) {
        auto& go = s.Create(name, parent);
        go.transform().SetPosition({0, 0, 4});
        go.AddComponent<engine::BoxCollider>();
        return &go;
    };
    auto* models = &s.Create("Models");
    std::vector<engine::GameObject*> copies;
    for (int i = 0; i < 40; ++i) copies.push_back(make("copy " + std::to_string(i), models));
    std::vector<engine::GameObject*> roots;
    for (int i = 0; i < 20; ++i) roots.push_back(make("root " + std::to_string(i), nullptr));
    s.Load();
    for (int i = 0; i < 40; i += 3) copies[static_cast<size_t>(i)]->transform().SetAsFirstSibling();
    copies[7]->transform().SetSiblingIndex(20);
    models->transform().SetSiblingIndex(10);  // among the roots

    std::vector<std::string> walked;
    for (auto* go : s.scene().AllObjectsInHierarchyOrder())
        if (go->GetComponent<engine::BoxCollider>()) walked.push_back(go->name());
    std::vector<engine::RaycastHit> hits(100);
    const int n = engine::Physics::RaycastNonAlloc({{0, 0, 0}, {0, 0, 1}}, hits);
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i) got.push_back(hits[static_cast<size_t>(i)].collider->gameObject().name());
    EXPECT_EQ(got, walked);
    hits.resize(5);
    ASSERT_EQ(engine::Physics::RaycastNonAlloc({{0, 0, 0}, {0, 0, 1}}, hits), 5);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(hits[i].collider->gameObject().name(), walked[i]);
    // One hit: the first of all; with the roots' own colliders off, the first of the copies under one root.
    hits.resize(1);
    ASSERT_EQ(engine::Physics::RaycastNonAlloc({{0, 0, 0}, {0, 0, 1}}, hits), 1);
    EXPECT_EQ(hits[0].collider->gameObject().name(), walked[0]);
    for (auto* root : roots) root->SetActive(false);
    std::erase_if(walked, [](const std::string& name) { return name.rfind("root ", 0) == 0; });
    ASSERT_EQ(engine::Physics::RaycastNonAlloc({{0, 0, 0}, {0, 0, 1}}, hits), 1);
    EXPECT_EQ(hits[0].collider->gameObject().name(), walked[0]);
}

TEST(PhysicsTest, AShortHitListHoldsTheNearestAndTiesAtItsEndInHierarchyOrder) {
    SteppedScene s;
    // Made farthest first, so that creation order says nothing; the two at 3 are made in reverse of
    // their hierarchy order.
    auto make = [&](const std::string& name, float z, engine::GameObject* parent = nullptr) {
        auto& go = s.Create(name, parent);
        go.transform().SetPosition({0, 0, z});
        go.AddComponent<engine::BoxCollider>();
        return &go;
    };
    for (int i = 0; i < 6; ++i) make("far " + std::to_string(i), 9.f - static_cast<float>(i) * 0.5f);
    auto* late = &s.Create("Late");
    auto* early = &s.Create("Early");
    early->transform().SetAsFirstSibling();
    make("tie in late", 3, late);
    auto* tieInEarly = make("tie in early", 3, early);
    auto* nearest = make("nearest", 2);
    s.Load();

    const engine::Ray ray{{0, 0, 0}, {0, 0, 1}};
    auto names = [&](size_t room) {
        std::vector<engine::RaycastHit> hits(room);
        std::vector<std::string> out;
        int n = engine::Physics::RaycastNonAlloc(ray, hits);
        for (int i = 0; i < n; ++i) out.push_back(hits[static_cast<size_t>(i)].collider->gameObject().name());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(1), (Names{"nearest"}));
    // With the nearest gone, one hit is the first of the two tied at the nearest distance left.
    nearest->SetActive(false);
    EXPECT_EQ(names(1), (Names{"tie in early"}));
    tieInEarly->SetActive(false);
    EXPECT_EQ(names(1), (Names{"tie in late"}));
    tieInEarly->SetActive(true);
    nearest->SetActive(true);
    EXPECT_EQ(names(2), (Names{"nearest", "tie in early"}));
    EXPECT_EQ(names(3), (Names{"nearest", "tie in early", "tie in late"}));
    EXPECT_EQ(names(5), (Names{"nearest", "tie in early", "tie in late", "far 5", "far 4"}));
    EXPECT_EQ(names(20).size(), 9u);
}

TEST(PhysicsTest, PushedSphereStopsAtAWall) {
    SteppedScene s;
    auto& rig = s.Create("Rig");
    auto* body = rig.AddComponent<engine::Rigidbody>();
    rig.AddComponent<engine::SphereCollider>()->radius = 0.25f;
    auto& wall = s.Create("Wall");
    wall.transform().SetPosition({0, 0, 2});
    wall.AddComponent<engine::BoxCollider>()->size = {4, 4, 0.2f};
    s.Load();

    body->AddForce({0, 0, 3}, engine::ForceMode::Impulse);
    s.Advance(0.2);
    // More than 0.5 in 0.2 s means over 2.5 units a second, enough to pass the wall within the
    // next two seconds if nothing stopped it.
    EXPECT_GT(rig.transform().position().z, 0.5f);
    s.Advance(2);
    // The face is at 2 - 0.1 = 1.9 and the sphere's radius is 0.25, so its centre rests at 1.65.
    EXPECT_NEAR(rig.transform().position().z, 2 - 0.1f - 0.25f, 1e-3);  // resting against the wall's face
    // Contact has to take the speed away too; a body merely held in place would still report its
    // push.
    EXPECT_NEAR(body->velocity.z, 0, 1e-4);
}

}  // namespace
}  // namespace zelto::test
