/*
 * Checks that ToggleManipulations adds a UniqueObjectRoot to the object in _parent and takes it
 * away again.
 */
#include "core/ManipulationToggle.h"
#include "placement/UniqueObjectRoot.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(ManipulationToggleTest, OffRemovesThePickableRootAndOnGivesTheParentOne) {
    SteppedScene s;
    auto& product = s.Create("Product");
    auto* toggle = s.Create("Toggle", &product).AddComponent<ManipulationToggle>();
    toggle->_parent = &product;
    s.Load();
    s.StepFrames(1);

    toggle->ToggleManipulations(true);
    auto* root = product.GetComponent<UniqueObjectRoot>();
    ASSERT_NE(root, nullptr);
    toggle->ToggleManipulations(true);  // already holds one
    EXPECT_EQ(product.GetComponents<UniqueObjectRoot>().size(), 1u);

    toggle->ToggleManipulations(false);
    // The toggle drops its reference at once, but the parent is looked at only after a frame, when
    // the component is gone.
    EXPECT_FALSE(toggle->_uniqueObjectRoot);
    s.StepFrames(1);
    EXPECT_EQ(product.GetComponent<UniqueObjectRoot>(), nullptr);
    // A new root can be added because that reference was cleared; a stale one would look like a
    // root already held.
    toggle->ToggleManipulations(true);
    EXPECT_NE(product.GetComponent<UniqueObjectRoot>(), nullptr);
}

}  // namespace
}  // namespace zelto::test
