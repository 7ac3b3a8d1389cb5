/*
 * Plays the user's side of the permission flow from a table of states. A request keeps its
 * callback and takes the focus away; Answer() writes the states that the two checks read, gives
 * the focus back and then runs the callback.
 */
#include "platform/Permissions.h"

#include <algorithm>

namespace platform {
namespace {

std::shared_ptr<Permissions>& Installed() {
    static std::shared_ptr<Permissions> installed = std::make_shared<ScriptedPermissions>();
    return installed;
}

}  // namespace

Permissions& Permissions::Instance() {
    return *Installed();
}

void Permissions::SetInstance(std::shared_ptr<Permissions> permissions) {
    Installed() = permissions ? std::move(permissions) : std::make_shared<ScriptedPermissions>();
}

bool ScriptedPermissions::CheckCallingOrSelfPermission(const std::string& permission) {
    auto it = states.find(permission);
    return it != states.end() && it->second == State::Granted;
}

// False for a permission not asked, granted or refused for good; a plain refusal is the one state
// that answers true.
bool ScriptedPermissions::ShouldShowRequestPermissionRationale(const std::string& permission) {
    auto it = states.find(permission);
    return it != states.end() && it->second == State::Refused;
}

void ScriptedPermissions::StartActivity(const std::string& action, const std::string& data) {
    activities.emplace_back(action, data);
    focus_ = false;
}

void ScriptedPermissions::RequestPermissions(const std::vector<std::string>& permissions,
                                             std::function<void(bool)> done) {
    requests.push_back(permissions);
    asked_ = permissions;
    pending_ = std::move(done);
    focus_ = false;
    // Comes last because Answer() reads asked_ and pending_ and puts the focus back.
    if (autoAnswer) Answer(*autoAnswer);
}

void ScriptedPermissions::Answer(bool grant, bool forGood) {
    if (!pending_) return;
    for (auto& p : asked_) states[p] = grant ? State::Granted : forGood ? State::RefusedForGood : State::Refused;
    focus_ = true;
    auto done = std::move(pending_);
    // Cleared before the callback runs, so a request made inside it can set a new pending_ that
    // stays.
    pending_ = nullptr;
    done(grant);
}

void ScriptedPermissions::ReturnFromSettings(const std::string& permission, bool granted) {
    if (granted) states[permission] = State::Granted;
    focus_ = true;
}

}  // namespace platform
