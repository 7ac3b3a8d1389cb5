/*
 * Keeps one link command at a time and acts on it from a timer. Awake subscribes to the live view
 * and catalogue events and starts the repeating CheckProduct. OnReceiveDeepLink only stores the
 * text in commandReceived; CheckProduct later splits it and takes the product or the highlight
 * path. A highlight needs two steps, joined by saveParam and a timed call to OpenHighlights.
 */
#include "core/DeepLinkingManager.h"

#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/FiniteStateMachine.h"
#include "core/LiveView.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"
#include "engagement/DeepLink.h"
#include "engine/Log.h"
#include "placement/ExternalAssetController.h"
#include "ui/Text.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace zelto {
namespace {

// Text without a colon, empty text included, gives one part, and each colon adds one:
// "openproduct:12" gives two parts, "openproduct:1:2" three.
std::vector<std::string> SplitAtColons(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ':')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

void SwitchMainView(const char* view) {
    if (TilkController::instance && TilkController::instance->FSM) TilkController::instance->FSM->SwitchState(view);
}

}  // namespace

std::string DeepLinkingManager::Sanitize(const std::string& msg) {
    // Trimmed before the cut, so blanks at the ends do not use up the length limit.
    std::string out = StringExtensions::Trim(msg);
    if (out.size() > kMaxCommandLength) out.resize(kMaxCommandLength);
    // Keeps a link from writing lines of its own into the log.
    for (char& c : out)
        if (std::iscntrl(static_cast<unsigned char>(c))) c = '?';
    return out;
}

// Inner spaces go as well: "12. 34" becomes "1234".
std::string DeepLinkingManager::CleanId(const std::string& id) {
    std::string out;
    for (char c : id)
        if (c != ' ' && c != '.') out += c;
    return StringExtensions::Trim(out);
}

// Timers name their target as a string, so a method started through Invoke or InvokeRepeating
// needs an entry here.
std::function<void()> DeepLinkingManager::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<DeepLinkingManager> table{{"CheckProduct", &DeepLinkingManager::CheckProduct},
                                                               {"OpenHighlights", &DeepLinkingManager::OpenHighlights}};
    return table.Bind(this, name);
}

void DeepLinkingManager::Awake() {
    DeepLink::StartDeepLinking();
    connections_ += LiveView::onFireLiveVew.Subscribe([this] {
        receivedFirstTimeLiveView = true;
        ShowDebug("Finished loading...");
    });
    connections_ += ApiV2::OnFinishedSecondPart.Subscribe([this] {
        // An empty cache must not wipe a command that no tick has looked at yet.
        if (!_cached.empty()) {
            commandReceived = _cached;
            _cached.clear();
        }
        _secondPartLoaded = true;
    });
    InvokeRepeating("CheckProduct", 1, 1);
}

void DeepLinkingManager::OnReceiveDeepLink(const std::string& msg) {
    std::string command = Sanitize(msg);
    engine::PlatformLog::Log("[DeepLink] Received: " + command, this);
    commandReceived = command;
    ShowDebug("Received product... " + command);
}

void DeepLinkingManager::CheckProduct() {
    // The command stays stored, so a later tick tries again.
    if (commandReceived.empty() || !receivedFirstTimeLiveView) return;
    // A newer command replaces a highlight that is still waiting for its timer.
    CancelInvoke("OpenHighlights");
    if (!_secondPartLoaded) {
        // commandReceived stays set, so each tick before the second part is in refreshes this
        // copy.
        _cached = commandReceived;
        return;
    }
    std::vector<std::string> parts = SplitAtColons(commandReceived);
    if (parts.size() == 2) {
        std::string id = CleanId(parts[1]);
        if (parts[0] == "openproduct") {
            ShowDebug("Created Product..." + commandReceived);
            OpenProduct(id);
        } else if (parts[0] == "openhighlight") {
            SwitchMainView("LiveView");
            saveParam = id;
            Invoke("OpenHighlights", 1);
        }
    }
    // Malformed and unknown commands end here too, so none is tried twice.
    commandReceived.clear();
}

void DeepLinkingManager::OpenProduct(const std::string& id) {
    const auto& api = WebAPI::Instance().api;
    // Either kind of id will do; a missing api or an id that CleanId left empty counts as unknown.
    bool known = api && !id.empty() && (api->GetItem(id) || api->GetProductByGlobalProductId(id));
    if (!known) {
        engine::PlatformLog::Warning("[DeepLink] Unknown product: " + id, this);
        return;
    }
    if (ExternalAssetController::instance)
        ExternalAssetController::instance->ProductSelectedFromMenu(id, CATEGORYTYPE::MAINVIEW);
}

void DeepLinkingManager::OpenHighlights() {
    const auto& api = WebAPI::Instance().api;
    const auto& allData = api ? api->AllData() : nullptr;
    // No retry follows: CheckProduct cleared the command when it set the timer.
    if (!allData) return;
    int id = allData->GetByCatalogue(saveParam);
    auto category = allData->GetCategory(id, std::string(), std::string());
    auto* browse = Browse::instance;
    if (!category || !browse || !browse->CatMenu) return;
    browse->CatMenu->OnMenuItemClickTemp(id, FILTERCAT::HIGHLIGHTS, true, category->CategoryName, saveParam,
                                         std::nullopt, [] {
                                             // Looked up again, since the browse screen may be
                                             // gone by the time the callback runs.
                                             if (Browse::instance) Browse::instance->OnClickAddCheckBrowse();
                                             SwitchMainView("ProductView");
                                         });
}

void DeepLinkingManager::ShowDebug(const std::string& text) {
    if (debugText) debugText->text = text;
}

}  // namespace zelto
