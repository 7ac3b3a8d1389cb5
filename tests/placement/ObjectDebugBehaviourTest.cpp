/*
 * Checks two small text components: one prints the pose of the object tracked in the hub's current
 * mode, the other writes a given name into a text mesh. The pose case changes the mode between
 * frames and reads the text after the next step.
 */
#include "placement/ObjectDebugBehaviour.h"
#include "placement/ObjectText.h"
#include "tests/support/SteppedScene.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(ObjectDebugBehaviourTest, ShowsThePoseOfTheTrackedObjectOfTheCurrentMode) {
    SteppedScene s;
    auto& hub = s.CreateHub();
    auto& marker = s.Create("Marker");
    auto& markerless = s.Create("Markerless");
    auto& tracked = s.Create("Tracked", &marker);
    // The tracked object is the child of the marker root, not the root itself, and its values are
    // printed with one decimal.
    tracked.transform().SetLocalPosition({1, 2, 3});
    tracked.transform().SetLocalScale({2, 2, 2});
    auto* text = s.Create("Debug").AddComponent<ui::Text>();
    auto* debug = s.Create("Pose").AddComponent<ObjectDebugBehaviour>();
    debug->_debugText = text;
    debug->_markerTracking = &marker.transform();
    debug->_markerlessTracking = &markerless.transform();
    s.Load();
    s.StepFrames(1);
    EXPECT_EQ(text->text, "pos: (1.0, 2.0, 3.0)\nrot: (0.0, 0.0, 0.0)\nsca: (2.0, 2.0, 2.0)");
    hub.SetCurrentMode(TilkController::Mode::GYRO);  // the markerless root has no child
    s.StepFrames(1);
    EXPECT_EQ(text->text, "");

    // With both tracking roots left unset, the component switches itself off once it runs.
    auto* incomplete = s.Create("Incomplete").AddComponent<ObjectDebugBehaviour>();
    incomplete->_debugText = text;
    s.StepFrames(1);
    EXPECT_FALSE(incomplete->enabled());
}

TEST(ObjectTextTest, WritesTheNameIntoItsTextMesh) {
    SteppedScene s;
    auto& go = s.Create("Label");
    auto* mesh = go.AddComponent<engine::TextMesh>();
    auto* label = go.AddComponent<ObjectText>();
    label->textMesh = mesh;
    // The name holds a letter outside ASCII, which must arrive unchanged.
    label->UpdateTextMesh("Lådby");
    EXPECT_EQ(mesh->text, "Lådby");
}

}  // namespace
}  // namespace zelto::test
