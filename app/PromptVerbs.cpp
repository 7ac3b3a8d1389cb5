/*
 * Adds two script verbs that stand in for the user: one answers the camera permission, the other
 * sends a message from the shown web page. Both act on the live app objects, step the engine one
 * frame on success, and return an error when nothing is waiting for them. The camera verb wraps
 * the handler already registered under that name, so registration order matters.
 */
#include "app/PromptVerbs.h"

#include "core/PermissionsController.h"
#include "engagement/PrivacyPolicy.h"
#include "platform/Permissions.h"
#include "ui/WebView.h"

namespace zelto::app {
namespace {

using sim::ScriptLine;
using sim::SessionRunner;

using engine::ErrorKind;
using engine::MakeError;

// Reads words[1] unchecked, so the caller must ensure at least two words.
engine::Result<void> CameraPrompt(SessionRunner& r, const ScriptLine& line) {
    const bool allow = line.words[1] == "allow";
    const bool forever = line.words.size() == 3 && line.words[2] == "forever";
    // "deny forever" passes; "allow forever" and "deny now" both get the usage error.
    if ((!allow && line.words[1] != "deny") || line.words.size() > 3 || (line.words.size() == 3 && !forever) ||
        (allow && forever))
        return MakeError(ErrorKind::Invalid, "usage: camera allow | camera deny [forever]");
    auto* phone = dynamic_cast<platform::ScriptedPermissions*>(&platform::Permissions::Instance());
    if (!phone) return MakeError(ErrorKind::NotFound, "the permissions are not scripted");
    if (phone->DialogOpen()) {
        phone->Answer(allow, forever);
    } else if (!phone->HasFocus()) {
        // With no dialog open and focus lost, the answer counts as the settings page's outcome;
        // "forever" is not passed on.
        phone->ReturnFromSettings(Dravlo::PermissionsController::AndroidPermissionString(Dravlo::Permissions::CAMERA),
                                  allow);
    } else {
        return MakeError(ErrorKind::NotFound, "no permission prompt is open");
    }
    r.engine().StepFrames(1);
    return {};
}

engine::Result<void> Page(SessionRunner& r, const ScriptLine& line) {
    if (line.words.size() != 2) return MakeError(ErrorKind::Invalid, "usage: page \"MESSAGE\"");
    auto* page = PrivacyPolicy::Instance;
    ui::WebView* view = page ? page->_webView.get() : nullptr;
    if (!view || !view->shown) return MakeError(ErrorKind::NotFound, "no web page is shown");
    view->SendPageMessage(line.words[1]);
    r.engine().StepFrames(1);
    return {};
}

}  // namespace

void RegisterPromptVerbs(SessionRunner& runner) {
    runner.AddVerb("page", Page);
    // Fetched before "camera" is registered again below, so that other camera lines still reach
    // the earlier handler.
    SessionRunner::Verb moves = runner.FindVerb("camera");
    runner.AddVerb("camera", [moves](SessionRunner& r, const ScriptLine& line) -> engine::Result<void> {
        if (line.words.size() >= 2 && (line.words[1] == "allow" || line.words[1] == "deny"))
            return CameraPrompt(r, line);
        if (!moves) return MakeError(ErrorKind::Invalid, "usage: camera allow | camera deny [forever]");
        return moves(r, line);
    });
}

}  // namespace zelto::app
