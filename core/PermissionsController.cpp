/*
 * Keeps one permission request at a time in _permission, _permissionCallBack, busy_ and
 * GoToSettings. CheckPermission reports at once when nothing has to be asked, and otherwise goes
 * through Ask, whose answer comes back in a lambda. OpenSettings gets no answer from the page it
 * opens, so Update reads the permission again once the app has focus. Update also ends the busy
 * state in both cases. IOSCallback feeds parsed text to the same stored callback, and
 * QueryPermissions is a client that opens the settings and reacts to a grant.
 */
#include "core/PermissionsController.h"

#include "core/AlertController.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engine/PlayerPrefs.h"
#include "platform/Permissions.h"

#include <array>
#include <stdexcept>

namespace zelto::Dravlo {
namespace {

// Indexed by the enum's value, so the order must match Permissions entry for entry: CAMERA is 5
// and kNames[5] is "CAMERA". A new enumerator needs its name at the same position and a larger
// array size.
constexpr std::array<std::string_view, 27> kNames = {"ACCESS_COARSE_LOCATION",
                                                     "ACCESS_FINE_LOCATION",
                                                     "ADD_VOICEMAIL",
                                                     "BODY_SENSORS",
                                                     "CALL_PHONE",
                                                     "CAMERA",
                                                     "GET_ACCOUNTS",
                                                     "PROCESS_OUTGOING_CALLS",
                                                     "READ_CALENDAR",
                                                     "READ_CALL_LOG",
                                                     "READ_CONTACTS",
                                                     "READ_EXTERNAL_STORAGE",
                                                     "READ_PHONE_STATE",
                                                     "READ_SMS",
                                                     "RECEIVE_MMS",
                                                     "RECEIVE_SMS",
                                                     "RECEIVE_WAP_PUSH",
                                                     "RECORD_AUDIO",
                                                     "SEND_SMS",
                                                     "USE_SIP",
                                                     "WRITE_CALENDAR",
                                                     "WRITE_CALL_LOG",
                                                     "WRITE_CONTACTS",
                                                     "WRITE_EXTERNAL_STORAGE",
                                                     "CAMERAROLL",
                                                     "SCREENRECORD",
                                                     "CHECK_CAMERA"};

platform::Permissions& Platform() {
    return platform::Permissions::Instance();
}

}  // namespace

// The range is checked by at(), so a value cast from outside the enum throws std::out_of_range
// instead of reading past the table. The view points at a string literal and stays valid for the
// whole run.
std::string_view PermissionName(Permissions permission) {
    return kNames.at(static_cast<size_t>(permission));
}

std::string PermissionsController::AndroidPermissionString(Permissions permission) {
    return "android.permission." + std::string(PermissionName(permission));
}

PermissionsController* PermissionsController::Instance() {
    // Raised as an error in the original flow; reported here, since no exception leaves a subsystem.
    if (!instance) engine::PlatformLog::Error("PermissionsController is not present, or otherwise not yet available");
    return instance;
}

// A later controller replaces an earlier one, with an error line, and starts out idle.
void PermissionsController::Awake() {
    if (instance && instance != this) Debug::LogError()("Only one instance of this should be on the stage!");
    instance = this;
    busy_ = false;
}

// The test keeps a controller that was already replaced from clearing the pointer to its
// successor.
void PermissionsController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Android grants such permissions at run time from API level 23 on. Level 22 and below, like every
// other platform, is treated by the callers as already allowed.
bool PermissionsController::AndroidAbove22() const {
    return Platform().IsAndroid() && Platform().SdkInt() > 22;
}

// An empty result means the check was accepted, not that the permission is held; a grant is
// reported through the callback, which may run before this returns. On the busy error the running
// request keeps its own permission and callback, and the new callback is dropped.
engine::Result<void> PermissionsController::CheckPermission(Permissions permission, PermissionCallback callback) {
    if (busy_)
        return engine::MakeError(engine::ErrorKind::Invalid,
                                 "Unable to check permissions when another check is still busy");
    _permission = permission;
    _permissionCallBack = std::move(callback);
    if (Platform().IsEditor()) {
        Debug::LogWarning()("Permissions always allowed in the editor.");
    } else if (AndroidAbove22() && !Platform().CheckCallingOrSelfPermission(AndroidPermissionString(permission))) {
        // Android gives no rationale hint before the first request and none after a permanent
        // refusal either, so the stored flag tells the two apart: at 0 the user is asked without
        // looking at the hint, at 1 the hint decides.
        if (engine::PlayerPrefs::GetInt("AskedForPermission", 0) == 0) {
            Ask();
            engine::PlayerPrefs::SetInt("AskedForPermission", 1);
            return {};
        }
        // True after an ordinary refusal, when the system will still show its dialog and asking
        // again makes sense.
        if (Platform().ShouldShowRequestPermissionRationale(AndroidPermissionString(permission))) {
            Ask();
            return {};
        }
        // Refused for good: only the settings page can grant it now.
        if (ChatController::instance) ChatController::instance->deniedCamera = true;
        return {};
    }
    // Reached in the editor, off Android, up to level 22, or when the permission is already held.
    // The callback is copied first because it may start another check, which would replace
    // _permissionCallBack while it is running.
    if (auto cb = _permissionCallBack) cb(permission, true, false, false, false);
    return {};
}

// Becomes busy before the request goes out, so a second check is refused from then on. The answer
// itself does not clear busy_; Update does that on a frame with focus.
void PermissionsController::Ask() {
    busy_ = true;
    // The answer can arrive after this component is gone; the lambda then finds the reference
    // empty and stops.
    engine::Ref<PermissionsController> self(this);
    Platform().RequestPermissions({AndroidPermissionString(_permission)}, [self](bool granted) {
        if (!self) return;
        if (auto cb = self->_permissionCallBack) cb(self->_permission, granted, true, false, false);
    });
}

// Shows no dialog and touches no stored state, so it also works during a busy request. The result
// function runs before this returns and must not be empty, since it is called without a test. It
// receives whether the permission is held and the rationale hint, or true for both when nothing
// needs asking.
void PermissionsController::OnlyCheckAndroidPermission(Permissions permission,
                                                       const std::function<void(bool, bool)>& result) {
    std::string name = AndroidPermissionString(permission);
    if (AndroidAbove22() && !Platform().IsEditor() && !Platform().CheckCallingOrSelfPermission(name))
        result(false, Platform().ShouldShowRequestPermissionRationale(name));
    else
        result(true, true);
}

engine::Result<void> PermissionsController::OpenSettings(Permissions permission, PermissionCallback callback) {
    if (busy_)
        return engine::MakeError(engine::ErrorKind::Invalid,
                                 "Unable to open permission settings when another check is still busy");
    _permission = permission;
    _permissionCallBack = std::move(callback);
    // Tells Update that this busy period is a settings visit, after which the permission must be
    // read again.
    GoToSettings = true;
    if (Platform().IsEditor()) {
        Debug::LogWarning()("Permissions always allowed in the editor.");
    } else if (AndroidAbove22()) {
        Platform().StartActivity("android.settings.APPLICATION_DETAILS_SETTINGS",
                                 "package:" + Platform().GetPackageName());
        busy_ = true;
        return {};
    }
    if (auto cb = _permissionCallBack) cb(permission, true, false, false, false);
    return {};
}

void PermissionsController::Update() {
    if (!busy_ || !Platform().HasFocus()) return;
    // Both flags are cleared before the callback runs, so the callback can start a new check or
    // settings visit without being refused or having its new flags wiped afterwards.
    busy_ = false;
    // After a permission dialog there is nothing to report here, because the lambda in Ask
    // delivers that answer.
    if (!GoToSettings) return;
    GoToSettings = false;
    bool granted = Platform().CheckCallingOrSelfPermission(AndroidPermissionString(_permission));
    if (auto cb = _permissionCallBack) cb(_permission, granted, true, false, false);
}

// Plain substring tests, so the order of the parts does not matter and a missing part counts as
// false. A text with "granted:nd" and "settings:t" gives granted false, settings shortcut true,
// denied false and not determined true.
void PermissionsController::IOSCallback(const std::string& msg) {
    auto has = [&msg](std::string_view part) { return msg.find(part) != std::string::npos; };
    RunCallback(has("granted:t"), has("settings:t"), has("granted:f"), has("granted:nd"));
}

// Answers for the permission and callback stored last by CheckPermission or OpenSettings. While no
// callback is stored, nothing runs.
void PermissionsController::RunCallback(bool granted, bool hasSettingsShortcut, bool denied, bool notDetermined) {
    if (auto cb = _permissionCallBack) cb(_permission, granted, hasSettingsShortcut, denied, notDetermined);
}

void QueryPermissions::TrySettings() {
    TriedSettings = true;
    // The controller keeps the callback beyond this call, so the lambda holds a reference it can
    // test rather than a bare this.
    engine::Ref<QueryPermissions> self(this);
    auto* controller = PermissionsController::Instance();
    if (!controller) return;
    auto started = controller->OpenSettings(permission, [self](Permissions p, bool g, bool s, bool d, bool n) {
        if (self) self->OnCheck(p, g, s, d, n);
    });
    // A refusal by a busy controller ends here as a log line; OnCheck is not called for it.
    if (!started) engine::PlatformLog::Error(started.error().message);
}

void QueryPermissions::CloseAlertOpenSettings() {
    if (AlertController::instance) AlertController::instance->RemoveAlert();
    TrySettings();
}

void QueryPermissions::OnCheck(Permissions, bool granted, bool, bool, bool) {
    if (granted && TilkController::instance)
        TilkController::instance->StartCoroutine(TilkController::instance->ResetTracking(0));
}

}  // namespace zelto::Dravlo
