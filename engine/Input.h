#pragma once

// Touches, keys and motion sensors, as components read them during a frame. There is no device here:
// tests and the session script feed input between frames. Every fed touch event becomes its finger's
// phase in one later frame, in the order fed, so a touch begun and ended between two frames is still
// seen as Began in one frame and Ended in the next. A pressed key is down for one frame and up in the
// one after. Screen positions are in pixels from the bottom-left corner. Main thread only; every new
// engine starts with no input.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 deltaPosition{0.f};
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// The back key of the phone arrives as Escape, as the engine maps it.
enum class KeyCode { None, Escape };

struct Gyroscope {
    bool enabled = false;
    glm::vec3 gravity{0.f};  // in device space; zero while there is no reading
    glm::quat attitude{1.f, 0.f, 0.f, 0.f};
    glm::vec3 rotationRate{0.f};
    glm::vec3 userAcceleration{0.f};
};

class Input {
public:
    static int touchCount();
    static Touch GetTouch(int index);
    static std::vector<Touch> touches();

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    static Gyroscope& gyro();
    static glm::vec3 acceleration();

    // Feeding, between frames.
    static void BeginTouch(int fingerId, glm::vec2 position);
    static void MoveTouch(int fingerId, glm::vec2 position);
    static void EndTouch(int fingerId, bool canceled = false);
    static void PressKey(KeyCode key);
    static void SetGyroReading(glm::vec3 gravity, glm::quat attitude);
    static void ClearGyroReading();
    static void SetAcceleration(glm::vec3 acceleration);
};

}  // namespace engine
