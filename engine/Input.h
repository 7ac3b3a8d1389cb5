#pragma once

// Touches, keys and motion sensors, as components read them during a frame. There is no device here:
// tests and the session script feed input between frames. Every fed touch event becomes its finger's
// phase in one later frame, in the order fed, so a touch begun and ended between two frames is still
// seen as Began in one frame and Ended in the next. A pressed key is down for one frame and up in the
// one after. Screen positions are in pixels from the bottom-left corner. Main thread only; every new
// engine starts with no input.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <optional>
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

// How the phone is held, as the motion sensors report it (numbered as the engine numbers them).
enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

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
    // Phones have a gyroscope unless a test says otherwise.
    static bool supportsGyroscope();
    static DeviceOrientation deviceOrientation();

    // A phone has no mouse; tests may plug one in.
    static bool mousePresent();
    static glm::vec2 mousePosition();
    static bool GetMouseButton(int button);

    // The tracked head (centre eye) of a headset, and whether the platform renders for one. Off on a phone.
    static bool vrEnabled();
    static glm::vec3 centerEyePosition();
    static glm::quat centerEyeRotation();

    // Feeding, between frames.
    static void BeginTouch(int fingerId, glm::vec2 position);
    static void MoveTouch(int fingerId, glm::vec2 position);
    static void EndTouch(int fingerId, bool canceled = false);
    static void PressKey(KeyCode key);
    static void SetGyroReading(glm::vec3 gravity, glm::quat attitude);
    static void ClearGyroReading();
    static void SetAcceleration(glm::vec3 acceleration);
    static void SetGyroscopeSupported(bool supported);
    static void SetDeviceOrientation(DeviceOrientation orientation);
    // Button 0 only; a mouse that is not present reports nothing.
    static void SetMouse(bool present, glm::vec2 position, bool button0Held);
    static void SetCenterEye(glm::vec3 position, glm::quat rotation);
};

// The on-screen keyboard: whether it shows and the height in pixels of the screen area it covers.
class TouchScreenKeyboard {
public:
    static bool visible();
    static float areaHeight();
    // The height of the app's visible display frame, as the activity reports it: the screen less the
    // keyboard; nothing when the activity cannot be asked.
    static std::optional<int> VisibleDisplayFrameHeight();

    static void Show(float areaHeight);
    static void Hide();
    static void SetDisplayFrameUnavailable(bool unavailable);
};

}  // namespace engine
