#pragma once

// Asks Android for a runtime permission (the camera, for the AR session), reports the answer to a
// callback, sends the user to the app's system-settings page when it must be granted there, and checks
// again when the app has the focus back. One request at a time. The iOS plug-in's answers arrive as text
// through IOSCallback. Scene singleton; main thread; the platform calls go through platform::Permissions.

#include "engine/Component.h"
#include "engine/Result.h"

#include <functional>
#include <string>
#include <string_view>

namespace zelto::Dravlo {

enum class Permissions {
    ACCESS_COARSE_LOCATION,
    ACCESS_FINE_LOCATION,
    ADD_VOICEMAIL,
    BODY_SENSORS,
    CALL_PHONE,
    CAMERA,
    GET_ACCOUNTS,
    PROCESS_OUTGOING_CALLS,
    READ_CALENDAR,
    READ_CALL_LOG,
    READ_CONTACTS,
    READ_EXTERNAL_STORAGE,
    READ_PHONE_STATE,
    READ_SMS,
    RECEIVE_MMS,
    RECEIVE_SMS,
    RECEIVE_WAP_PUSH,
    RECORD_AUDIO,
    SEND_SMS,
    USE_SIP,
    WRITE_CALENDAR,
    WRITE_CALL_LOG,
    WRITE_CONTACTS,
    WRITE_EXTERNAL_STORAGE,
    CAMERAROLL,
    SCREENRECORD,
    CHECK_CAMERA,
};

std::string_view PermissionName(Permissions permission);

class PermissionsController : public engine::Behaviour {
    ENGINE_COMPONENT(PermissionsController)

public:
    // (permission, granted, hasSettingsShortcut, denied, notDetermined)
    using PermissionCallback = std::function<void(Permissions, bool, bool, bool, bool)>;

    static inline PermissionsController* instance = nullptr;
    // Null, with an error line, when there is no controller in the scene.
    static PermissionsController* Instance();

    Permissions _permission = Permissions::CAMERA;
    PermissionCallback _permissionCallBack;
    bool GoToSettings = false;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    bool Busy() const { return busy_; }
    // Refused while another check is still busy.
    engine::Result<void> CheckPermission(Permissions permission, PermissionCallback callback);
    void OnlyCheckAndroidPermission(Permissions permission, const std::function<void(bool, bool)>& result);
    // Refused while another check is still busy.
    engine::Result<void> OpenSettings(Permissions permission, PermissionCallback callback);
    void IOSCallback(const std::string& msg);
    void RunCallback(bool granted, bool hasSettingsShortcut, bool denied, bool notDetermined);

    static std::string AndroidPermissionString(Permissions permission);

private:
    bool AndroidAbove22() const;
    void Ask();

    bool busy_ = false;
};

// Opens the settings from an alert and resets tracking once the permission is granted.
class QueryPermissions : public engine::Behaviour {
    ENGINE_COMPONENT(QueryPermissions)

public:
    Permissions permission = Permissions::CAMERA;
    bool TriedSettings = false;

    void TrySettings();
    void CloseAlertOpenSettings();
    void OnCheck(Permissions permission, bool granted, bool hasSettingsShortcut, bool denied, bool notDetermined);
};

}  // namespace zelto::Dravlo
