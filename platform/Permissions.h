#pragma once

// The platform side of runtime permissions: the Android calls the permission flow makes (the version
// number, the permission check, the rationale question, the package name, starting the app-settings
// page), the AR service's permission request, and whether the app has the focus. The desktop has no
// system dialog, so the installed implementation is the scripted one: a test or the program says what the
// user answers. Main thread.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Permissions {
public:
    virtual ~Permissions() = default;

    virtual bool IsEditor() const = 0;
    virtual bool IsAndroid() const = 0;
    virtual int SdkInt() const = 0;
    // "checkCallingOrSelfPermission" answering 0.
    virtual bool CheckCallingOrSelfPermission(const std::string& permission) = 0;
    virtual bool ShouldShowRequestPermissionRationale(const std::string& permission) = 0;
    virtual std::string GetPackageName() = 0;
    virtual void StartActivity(const std::string& action, const std::string& data) = 0;
    // The AR service's request; `done` gets whether every permission was granted.
    virtual void RequestPermissions(const std::vector<std::string>& permissions, std::function<void(bool)> done) = 0;
    virtual bool HasFocus() const = 0;

    static Permissions& Instance();
    // Installs another implementation; null puts the scripted default back.
    static void SetInstance(std::shared_ptr<Permissions> permissions);
};

// A phone whose user answers as scripted. A request shows the "system dialog" (the app loses the focus)
// until Answer() is called or, with `autoAnswer` set, at once. A refusal with `forGood` stops the
// rationale question answering true. The settings page is left with ReturnFromSettings.
class ScriptedPermissions : public Permissions {
public:
    enum class State { NotAsked, Granted, Refused, RefusedForGood };

    bool editor = false;
    bool android = true;
    int sdkInt = 28;
    std::string packageName = "com.ruvo.zelto";
    std::map<std::string, State> states;  // absent: NotAsked
    std::optional<bool> autoAnswer;

    // What the app did, in order.
    std::vector<std::vector<std::string>> requests;
    std::vector<std::pair<std::string, std::string>> activities;

    bool IsEditor() const override { return editor; }
    bool IsAndroid() const override { return android; }
    int SdkInt() const override { return sdkInt; }
    bool CheckCallingOrSelfPermission(const std::string& permission) override;
    bool ShouldShowRequestPermissionRationale(const std::string& permission) override;
    std::string GetPackageName() override { return packageName; }
    void StartActivity(const std::string& action, const std::string& data) override;
    void RequestPermissions(const std::vector<std::string>& permissions, std::function<void(bool)> done) override;
    bool HasFocus() const override { return focus_; }

    bool DialogOpen() const { return static_cast<bool>(pending_); }
    // The user's choice in the open dialog; `forGood` is "don't ask again".
    void Answer(bool grant, bool forGood = false);
    // Back from the settings page, where the user may have granted `permission`.
    void ReturnFromSettings(const std::string& permission, bool granted);

private:
    bool focus_ = true;
    std::vector<std::string> asked_;
    std::function<void(bool)> pending_;
};

}  // namespace platform
