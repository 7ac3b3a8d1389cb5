/*
 * Turns fed touches and key presses into a state that holds still for a whole frame. Feeding
 * queues events stamped with the next frame number; the touch and key queries go through State(),
 * which first steps up to Time::frameCount() and applies what has come due. Sensor, mouse, eye and
 * keyboard values skip the queues and are written and read at once through Raw(). All of it sits
 * in one static InputState, which Raw() replaces when the current MainThread context changes.
 */
#include "engine/Input.h"

#include "engine/Application.h"
#include "engine/MainThread.h"
#include "engine/Time.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>

namespace engine {
namespace {

struct PendingTouch {
    int fingerId;
    glm::vec2 position;
    TouchPhase phase;
    int64_t firstFrame;  // the earliest frame that may see it
};

struct PendingKey {
    KeyCode key;
    int64_t firstFrame;
};

struct InputState {
    std::weak_ptr<SyncContext> owner;
    int64_t frame = 0;  // the frame the current touches and keys belong to
    std::vector<Touch> current;
    std::deque<PendingTouch> pending;
    std::deque<PendingKey> pendingKeys;
    // A key enters `down` and `held` together; one step later it leaves both and enters `up` for a
    // single frame.
    std::set<KeyCode> down, held, up;
    Gyroscope gyro;
    glm::vec3 acceleration{0.f, 0.f, -1.f};
    bool gyroSupported = true;
    DeviceOrientation orientation = DeviceOrientation::Portrait;
    bool mousePresent = false, mouseHeld = false;
    glm::vec2 mousePosition{0.f};
    glm::vec3 eyePosition{0.f};
    glm::quat eyeRotation{1.f, 0.f, 0.f, 0.f};
    bool keyboardVisible = false, displayFrameUnavailable = false;
    float keyboardHeight = 0;
};

// Input belongs to the running engine: a new engine (a new run, a new test) starts without any.
InputState& Raw() {
    static InputState state;
    auto context = MainThread::Current();
    // The weak owner does not keep an old context alive; once that is gone, lock() gives null,
    // which differs from a live context and so resets the state.
    if (state.owner.lock() != context) {
        state = InputState{};
        state.owner = context;
        // Starting at the current count keeps State() from stepping through all frames since zero.
        state.frame = Time::frameCount();
    }
    return state;
}

// True when another step would change nothing. Queued events count even if not yet due, since they
// need their own frame. `held` needs no check: its keys are also in `down`, as the next step
// releases them.
bool Settled(const InputState& s) {
    return s.pending.empty() && s.pendingKeys.empty() && s.down.empty() && s.up.empty() &&
           std::all_of(s.current.begin(), s.current.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Stationary; });
}

void StepFrame(InputState& s, int64_t frame) {
    // Ended touches were visible for one frame and go first, so that the same finger id can begin
    // again in this step.
    std::erase_if(s.current,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : s.current) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.f);
    }
    s.up.clear();
    // Release comes before new presses are taken, so a key pressed again for this frame is in
    // `up`, `down` and `held` at once.
    for (KeyCode k : s.down) {
        s.up.insert(k);
        s.held.erase(k);
    }
    s.down.clear();
    for (auto it = s.pendingKeys.begin(); it != s.pendingKeys.end();) {
        // Keys are queued in frame order, so the first one not yet due ends the search. Several
        // due presses of one key merge into one.
        if (it->firstFrame > frame) break;
        s.down.insert(it->key);
        s.held.insert(it->key);
        it = s.pendingKeys.erase(it);
    }

    // One event per finger and frame, in the order fed.
    std::set<int> seen;
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        // A skipped event also marks its finger, so later events of that finger cannot overtake
        // it. Began and Ended both fed in frame 10 are due in 11: frame 11 takes Began, frame 12
        // takes Ended.
        if (it->firstFrame > frame || seen.count(it->fingerId)) {
            seen.insert(it->fingerId);
            ++it;
            continue;
        }
        seen.insert(it->fingerId);
        auto touch = std::find_if(s.current.begin(), s.current.end(),
                                  [&](const Touch& t) { return t.fingerId == it->fingerId; });
        // A Began for a finger already down, or another phase for an unknown finger, is dropped,
        // yet still uses up that finger's turn in this frame.
        if (it->phase == TouchPhase::Began) {
            if (touch == s.current.end()) s.current.push_back(Touch{it->fingerId, it->position, {}, TouchPhase::Began});
        } else if (touch != s.current.end()) {
            // Must be worked out before the position is overwritten: from (100, 50) to (130, 50)
            // gives (30, 0).
            touch->deltaPosition = it->position - touch->position;
            touch->position = it->position;
            touch->phase = it->phase;
        }
        it = s.pending.erase(it);
    }
}

// Brings the input up to the current frame, one step per frame that passed.
InputState& State() {
    auto& s = Raw();
    int64_t now = Time::frameCount();
    // If the frame count went back, its value is taken over without a step.
    if (now < s.frame) s.frame = now;
    // Frames nobody asked about are still played through: a tap fed in frame 10 and first queried
    // in frame 15 has already ended and been removed.
    while (s.frame < now) {
        ++s.frame;
        bool settled = Settled(s);
        StepFrame(s, s.frame);
        if (settled) s.frame = now;  // nothing changes in the frames between
    }
    return s;
}

void Feed(int fingerId, glm::vec2 position, TouchPhase phase) {
    auto& s = State();
    s.pending.push_back(PendingTouch{fingerId, position, phase, Time::frameCount() + 1});
}

}  // namespace

int Input::touchCount() {
    return static_cast<int>(State().current.size());
}

Touch Input::GetTouch(int index) {
    auto& s = State();
    // A bad index gives a default Touch, which reads as finger 0 in phase Began, so callers should
    // check touchCount first.
    if (index < 0 || index >= static_cast<int>(s.current.size())) return Touch{};
    return s.current[index];
}

std::vector<Touch> Input::touches() {
    return State().current;
}

bool Input::GetKeyDown(KeyCode key) {
    return State().down.count(key) > 0;
}
bool Input::GetKey(KeyCode key) {
    return State().held.count(key) > 0;
}
bool Input::GetKeyUp(KeyCode key) {
    return State().up.count(key) > 0;
}

Gyroscope& Input::gyro() {
    return Raw().gyro;
}

glm::vec3 Input::acceleration() {
    return Raw().acceleration;
}

void Input::BeginTouch(int fingerId, glm::vec2 position) {
    Feed(fingerId, position, TouchPhase::Began);
}
void Input::MoveTouch(int fingerId, glm::vec2 position) {
    Feed(fingerId, position, TouchPhase::Moved);
}
void Input::EndTouch(int fingerId, bool canceled) {
    // Queued events are searched after current touches, so the newest fed position wins, even one
    // no frame has shown yet. A finger found in neither place queues nothing.
    auto& s = State();
    // Ends where the finger last was.
    glm::vec2 position{0.f};
    bool known = false;
    for (auto& t : s.current)
        if (t.fingerId == fingerId) position = t.position, known = true;
    for (auto& p : s.pending)
        if (p.fingerId == fingerId) position = p.position, known = true;
    if (!known) return;
    Feed(fingerId, position, canceled ? TouchPhase::Canceled : TouchPhase::Ended);
}

void Input::PressKey(KeyCode key) {
    auto& s = State();
    s.pendingKeys.push_back(PendingKey{key, Time::frameCount() + 1});
}

// Replaces gravity and attitude alone; `enabled` and the rates keep their values.
void Input::SetGyroReading(glm::vec3 gravity, glm::quat attitude) {
    auto& g = Raw().gyro;
    g.gravity = gravity;
    g.attitude = attitude;
}

void Input::ClearGyroReading() {
    auto& g = Raw().gyro;
    g.gravity = glm::vec3(0.f);
    g.attitude = glm::quat(1.f, 0.f, 0.f, 0.f);
}

void Input::SetAcceleration(glm::vec3 acceleration) {
    Raw().acceleration = acceleration;
}

bool Input::supportsGyroscope() {
    return Raw().gyroSupported;
}
DeviceOrientation Input::deviceOrientation() {
    return Raw().orientation;
}
bool Input::mousePresent() {
    return Raw().mousePresent;
}
glm::vec2 Input::mousePosition() {
    return Raw().mousePresent ? Raw().mousePosition : glm::vec2(0.f);
}
bool Input::GetMouseButton(int button) {
    return button == 0 && Raw().mousePresent && Raw().mouseHeld;
}
bool Input::vrEnabled() {
    return false;
}
glm::vec3 Input::centerEyePosition() {
    return Raw().eyePosition;
}
glm::quat Input::centerEyeRotation() {
    return Raw().eyeRotation;
}

void Input::SetGyroscopeSupported(bool supported) {
    Raw().gyroSupported = supported;
}
void Input::SetDeviceOrientation(DeviceOrientation orientation) {
    Raw().orientation = orientation;
}
void Input::SetMouse(bool present, glm::vec2 position, bool button0Held) {
    auto& s = Raw();
    s.mousePresent = present;
    s.mousePosition = position;
    s.mouseHeld = present && button0Held;
}
void Input::SetCenterEye(glm::vec3 position, glm::quat rotation) {
    Raw().eyePosition = position;
    Raw().eyeRotation = rotation;
}

bool TouchScreenKeyboard::visible() {
    return Raw().keyboardVisible;
}
float TouchScreenKeyboard::areaHeight() {
    return Raw().keyboardVisible ? Raw().keyboardHeight : 0.f;
}
std::optional<int> TouchScreenKeyboard::VisibleDisplayFrameHeight() {
    if (Raw().displayFrameUnavailable) return std::nullopt;
    // A hidden keyboard counts as 0, giving the full height. Fractions of the keyboard height are
    // cut off: a 1920 screen with a 700.6 keyboard gives 1220.
    return Screen::height - static_cast<int>(areaHeight());
}
void TouchScreenKeyboard::Show(float height) {
    Raw().keyboardVisible = true;
    Raw().keyboardHeight = height;
}
void TouchScreenKeyboard::Hide() {
    Raw().keyboardVisible = false;
    Raw().keyboardHeight = 0;
}
void TouchScreenKeyboard::SetDisplayFrameUnavailable(bool unavailable) {
    Raw().displayFrameUnavailable = unavailable;
}

}  // namespace engine
