/*
 * Checks that input fed between frames is handed out one frame at a time. Touch events queue up
 * per finger and each becomes a single frame's phase, a pressed key is released by itself a frame
 * later, and a new engine starts with nothing left over.
 */
#include "engine/Input.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelto::test {
namespace {

using engine::Input;
using engine::TouchPhase;

// The phase of finger `id` in the frame just stepped, or -1 when it is not down.
int PhaseOf(int id) {
    for (auto& t : Input::touches())
        if (t.fingerId == id) return static_cast<int>(t.phase);
    return -1;
}

TEST(InputTest, EachFedTouchEventIsOneFramesPhaseInOrder) {
    SteppedScene s;
    s.Load();
    // All three events are fed before any frame is stepped; none may be merged or dropped, so they
    // take three frames and the fourth finds the finger gone.
    Input::BeginTouch(3, {10, 10});
    Input::MoveTouch(3, {14, 13});
    Input::EndTouch(3);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        s.StepFrames(1);
        seen.push_back(PhaseOf(3));
    }
    EXPECT_EQ(seen, (std::vector<int>{static_cast<int>(TouchPhase::Began), static_cast<int>(TouchPhase::Moved),
                                      static_cast<int>(TouchPhase::Ended), -1}));
}

TEST(InputTest, FingersAdvanceSideBySideAndAHeldFingerIsStationary) {
    SteppedScene s;
    s.Load();
    Input::BeginTouch(0, {1, 1});
    s.StepFrames(1);
    Input::BeginTouch(1, {5, 5});
    // Finger 1 beginning and finger 0 moving share the same frame, since one finger's events do
    // not hold up another's. The move from (1, 1) to (2, 4) gives a delta of (1, 3).
    Input::MoveTouch(0, {2, 4});
    s.StepFrames(1);
    EXPECT_EQ(PhaseOf(0), static_cast<int>(TouchPhase::Moved));
    EXPECT_EQ(PhaseOf(1), static_cast<int>(TouchPhase::Began));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(1, 3));
    s.StepFrames(5);  // nobody reads in between
    EXPECT_EQ(PhaseOf(0), static_cast<int>(TouchPhase::Stationary));
    EXPECT_EQ(Input::touchCount(), 2);
}

TEST(InputTest, APressedKeyIsDownForOneFrameThenUp) {
    SteppedScene s;
    s.Load();
    Input::PressKey(engine::KeyCode::Escape);
    EXPECT_FALSE(Input::GetKeyDown(engine::KeyCode::Escape));  // not before the next frame
    s.StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(engine::KeyCode::Escape));
    s.StepFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(engine::KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyUp(engine::KeyCode::Escape));
}

TEST(InputTest, ANewEngineStartsWithoutTheLastOnesInput) {
    // Held by pointer so that the first engine can be ended before the second one starts.
    auto first = std::make_unique<SteppedScene>();
    Input::BeginTouch(0, {1, 1});
    Input::SetGyroReading({0, -1, 0}, {1, 0, 0, 0});
    first->StepFrames(1);
    // Shows that the touch did arrive; otherwise the zero count further down would prove nothing.
    ASSERT_EQ(Input::touchCount(), 1);
    first.reset();
    SteppedScene second;
    second.StepFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::gyro().gravity, glm::vec3(0));
}

}  // namespace
}  // namespace zelto::test
