/*
 * Connects a running session with its script and its trace. In one direction, LogTrace and the
 * SessionHooks constructor subscribe to the app's events and write them as trace lines; in the
 * other, Register gives the script runner verbs that act on the app through touches, keys and
 * direct calls, stepping the engine where an action needs frames to take effect. The two meet in
 * openDialog_: tracing a native dialog records its kind, and Answer uses that to choose the
 * callback. The callbacks hold this object and the trace by reference, so both must outlive their
 * use.
 */
#include "app/SessionHooks.h"
#include "app/ProductUIScene.h"
#include "app/DetailScene.h"

#include "app/BrowseScene.h"
#include "app/EngagementVerbs.h"
#include "app/GestureVerbs.h"
#include "app/PhotoSearchScene.h"
#include "app/RoomDesignScene.h"
#include "app/ManipulationScene.h"
#include "app/RoomsScene.h"
#include "ar/Travlox.h"
#include "catalogue/LanguageController.h"
#include "catalogue/WebAPI.h"
#include "core/AddButton.h"
#include "core/AlertController.h"
#include "core/DeepLinkingManager.h"
#include "core/FiniteStateMachine.h"
#include "core/PopupBehaviour.h"
#include "core/SoundManager.h"
#include "engagement/ChatController.h"
#include "engagement/iOSNativePopUp.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Analytics.h"
#include "platform/NativePopup.h"
#include "platform/SystemBrowser.h"
#include "ui/InputField.h"
#include "ui/RectTransform.h"
#include "ui/WebView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace zelto::app {
namespace {

// The effect a clip belongs to: the first sound type that plays it.
std::string EffectOf(const std::string& clip) {
    // The search starts at 1, so sound type 0 is never given as an effect. When two types play the
    // same clip, the lower number wins.
    for (int i = 1; i < SoundManager::kSoundTypeCount; ++i) {
        auto type = static_cast<SoundManager::SoundType>(i);
        std::string_view resource = SoundManager::Resource(type);
        // Only the part behind the last slash is compared. Without a slash find_last_of gives
        // npos, and adding 1 wraps to 0, so the whole name is compared.
        if (resource.substr(resource.find_last_of('/') + 1) == clip) return std::string(SoundManager::Name(type));
    }
    return clip;
}

// Touch begins and ends its touch with this same finger id, so the release belongs to the press.
constexpr int kScriptFinger = 0;

// The translation key whose text a popup shows, empty when no key has it.
std::string TranslationKeyOf(const std::string& text) {
    // The text must match a translation exactly, and the first entry that has it wins. A text with
    // values filled in therefore yields an empty key, as does a missing language controller.
    auto* languages = LanguageController::Instance();
    if (!languages) return {};
    for (auto& entry : languages->TextObjects())
        if (entry.Translation == text) return entry.Name;
    return {};
}

}  // namespace

// The sink keeps a reference to the trace but its own copy of the data folder's path, so the trace
// has to live until the destructor has removed the sink.
LogTrace::LogTrace(sim::Trace& trace, bool verbose, std::string dataFolder) {
    sink_ = engine::PlatformLog::AddSink([&trace, verbose,
                                          dataFolder = std::move(dataFolder)](const engine::LogEntry& e) {
        // Plain log entries are left out unless verbose is set; warnings, errors and other types
        // go through either way.
        if (!verbose && e.type == engine::LogType::Log) return;
        std::string message = e.message;
        // An empty folder must not reach the loop: an empty string is found at every position, so
        // the replacing would never end.
        if (!dataFolder.empty()) {
            // The 6 is the length of "<data>". The search goes on behind the inserted text, so a
            // replacement is never searched again, and a message that names the folder twice has
            // both places replaced.
            for (size_t at = message.find(dataFolder); at != std::string::npos; at = message.find(dataFolder, at + 6))
                message.replace(at, dataFolder.size(), "<data>");
        }
        sim::TraceFields fields{{"level", std::string(engine::PlatformLog::ToString(e.type))}, {"message", message}};
        if (!e.context.empty()) fields.emplace_back("object", e.context);
        trace.Emit("log", fields);
    });
}

LogTrace::~LogTrace() {
    engine::PlatformLog::RemoveSink(sink_);
}

SessionHooks::SessionHooks(engine::Engine& engine, sim::Trace& trace) : engine_(engine), trace_(trace) {
    // The machines are looked up once, here, so one that joins the scene later writes no view
    // lines. Its object's name is copied into the callback, and a later renaming does not show in
    // the trace.
    for (auto* machine : engine.scene().FindObjectsOfType<FiniteStateMachine>(true)) {
        std::string name = machine->gameObject().name();
        connections_ += machine->OnStateChanged.Subscribe([this, name](State* current, State* previous) {
            // Without a current state the view is an empty string, while a missing previous state
            // leaves its field out altogether.
            sim::TraceFields fields{{"machine", name}, {"view", std::string(current ? current->TypeName() : "")}};
            if (previous) fields.emplace_back("previous", std::string(previous->TypeName()));
            trace_.Emit("view", fields);
        });
    }
    connections_ += engine::AudioLog::OnRecord().Subscribe([this](const engine::AudioRecord& r) {
        // Stop records are dropped, so the trace tells when a sound starts but not when it is
        // stopped.
        if (r.kind == engine::AudioRecord::Kind::Stop) return;
        trace_.Emit("sound", {{"name", EffectOf(r.clip)},
                              {"clip", r.clip},
                              {"pitch", static_cast<double>(r.pitch)},
                              {"volume", static_cast<double>(r.volume)}});
    });
    connections_ += AlertController::OnAlertShown.Subscribe([this](const std::string& message, const auto& buttons) {
        std::string joined;
        // The labels are joined with a bar and no bar in front, so "Yes" and "No" become "Yes|No".
        for (auto& b : buttons) joined += (joined.empty() ? "" : "|") + b;
        trace_.Emit("alert", {{"message", message}, {"buttons", joined}});
    });
    connections_ += PopupBehaviour::OnPopupShown.Subscribe([this](const std::string& text) {
        trace_.Emit("popup", {{"text", text}});
    });
    connections_ += ChatController::OnPopupShown.Subscribe([this](const ChatController::PopupShown& popup) {
        // The key is found by looking the shown text up among the translations, so it is empty for
        // a text that is no translation. A popup without a timing says "none" and has no "after"
        // field.
        sim::TraceFields fields{{"key", TranslationKeyOf(popup.text)},
                                {"text", popup.text},
                                {"type", std::string(PopupTypeName(popup.type))},
                                {"timing", popup.timing.empty() ? std::string("none") : popup.timing}};
        if (!popup.timing.empty()) fields.emplace_back("after", popup.after);
        fields.emplace_back("from", std::string(popup.stacked ? "stack" : "chat"));
        // The field is written just for a popup without a bubble; its absence means there is one.
        if (!popup.bubble) fields.emplace_back("bubble", false);
        trace_.Emit("popup", fields);
    });
    connections_ += ChatController::OnConversationShown.Subscribe([this](const ChatController::ConversationShown& c) {
        using Kind = ChatController::ConversationShown::Kind;
        // The kinds of conversation event fill different fields, and "event" tells a reader which
        // to expect. An offer's reply numbers become one string, so 1, 2 and 4 are written
        // "1,2,4".
        sim::TraceFields fields;
        switch (c.kind) {
            case Kind::Message:
                fields = {
                    {"event", "message"}, {"number", c.number}, {"key", TranslationKeyOf(c.text)}, {"text", c.text}};
                break;
            case Kind::Reply:
                fields = {{"event", "reply"}, {"number", c.number}, {"text", c.text}};
                break;
            case Kind::Offer: {
                std::string replies;
                for (int n : c.replies) replies += (replies.empty() ? "" : ",") + std::to_string(n);
                fields = {{"event", "replies"}, {"replies", replies}};
                break;
            }
            case Kind::Chooser:
                fields = {{"event", "country chooser"}, {"locale", c.text}};
                break;
        }
        trace_.Emit("chat", fields);
    });
    connections_ += ui::WebView::OnActivity.Subscribe([this](const std::string& what, const std::string& detail) {
        // The data folder differs from run to run.
        std::string shown = detail;
        // The path is asked for at each event, not kept from the start. The same two rules hold as
        // in LogTrace: an empty path is skipped, and the search resumes behind the six characters
        // put in.
        std::string data = engine::Application::persistentDataPath().string();
        if (!data.empty())
            for (size_t at = shown.find(data); at != std::string::npos; at = shown.find(data, at + 6))
                shown.replace(at, data.size(), "<data>");
        trace_.Emit("page", {{"event", what}, {"detail", shown}});
    });
    connections_ += ProductObjectContainer::OnModelLoaded.Subscribe([this](ProductObjectContainer& container) {
        const auto& record = container.ProductObject();
        // A container may have no product record; the line is still written, with an empty product
        // id.
        trace_.Emit("room", {{"event", "product added"}, {"product", record ? record->_productID : std::string()}});
    });
    connections_ += AddButton::OnHoldStage.Subscribe([this](int second) {
        // While the button is held the stage is a number, and on release it is the word
        // "released", so a reader of the trace must accept both types in this field.
        trace_.Emit("press", {{"button", std::string("Add Button")}, {"stage", static_cast<int64_t>(second)}});
    });
    connections_ += AddButton::OnHoldReleased.Subscribe([this] {
        trace_.Emit("press", {{"button", std::string("Add Button")}, {"stage", std::string("released")}});
    });
    connections_ +=
        ProductObjectContainer::OnFloatStateShown.Subscribe([this](ProductObjectContainer& container, bool grounded) {
            const auto& record = container.ProductObject();
            trace_.Emit("room", {{"event", std::string(grounded ? "product grounded" : "product floating")},
                                 {"product", record ? record->_productID : std::string()}});
        });
    TraceOpenedURLs();
    TraceDialogs();
    // These helpers add their subscriptions to the same connections_ as the ones above.
    TraceRooms(trace_, connections_);
    TraceRoomDesign(trace_, connections_);
    TraceManipulation(trace_, connections_);
    TraceBrowse(trace_, connections_);
    // Analytics lines appear just when the installed analytics is the recording kind. With another
    // one the cast gives null and the session runs on without them.
    if (auto* analytics = dynamic_cast<platform::RecordingAnalytics*>(&platform::Analytics::Instance())) {
        // The whole event map in the order it is sent.
        connections_ += analytics->OnTrack.Subscribe([this](const platform::AnalyticsEvent& e) {
            sim::TraceFields fields{{"type", e.kind}};
            for (auto& [key, value] : e.data) fields.emplace_back(key, value);
            trace_.Emit("analytics", fields);
        });
    }
}

void SessionHooks::TraceOpenedURLs() {
    // As with analytics, opened addresses are traced just when the installed browser is the
    // recording one.
    if (auto* browser = dynamic_cast<platform::RecordingSystemBrowser*>(&platform::SystemBrowser::Instance()))
        connections_ += browser->OnOpen.Subscribe([this](const std::string& url) {
            trace_.Emit("url", {{"url", url}});
        });
}

// The native popup plug-in's dialogs as the user sees them: title, text and buttons. The first argument
// of every call names the object that receives the answer.
void SessionHooks::TraceDialogs() {
    auto* popup = dynamic_cast<platform::RecordingNativePopup*>(&platform::NativePopup::Instance());
    if (!popup) return;
    connections_ += popup->OnCall.Subscribe([this](const platform::RecordingNativePopup::Call& call) {
        const auto& a = call.args;
        // A call with fewer arguments than expected gives empty strings here instead of reading
        // past the end.
        auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
        if (call.method == "ShowDialogPopup") {
            // The kind is remembered for Answer, since each kind has its own callback and its own
            // set of answers. A newer dialog overwrites it, so the one shown last is answered.
            openDialog_ = "dialog";
            trace_.Emit("dialog", {{"title", arg(1)}, {"message", arg(2)}, {"buttons", arg(3) + "|" + arg(4)}});
        } else if (call.method == "ShowMessagePopup") {
            openDialog_ = "message";
            trace_.Emit("dialog", {{"title", arg(1)}, {"message", arg(2)}, {"buttons", arg(3)}});
        } else {
            // Of the remaining calls just the rate popup can be answered; the others are traced
            // and leave the remembered kind as it was.
            if (call.method == "ShowRatePopup") openDialog_ = "rate";
            std::string joined;
            // Starting at 1 leaves out the receiver's name, so the arguments "Obj", "A", "B" are
            // written as "A|B".
            for (size_t i = 1; i < a.size(); ++i) joined += (joined.empty() ? "" : "|") + a[i];
            trace_.Emit("dialog", {{"call", call.method}, {"args", joined}});
        }
    });
}

// `answer yes|no|ok|close`: the user's answer to the native dialog shown last.
engine::Result<void> SessionHooks::Answer(const std::string& answer) {
    auto* plugin = iOSNativePopUp::Instance;
    if (!plugin || openDialog_.empty()) return engine::MakeError(engine::ErrorKind::NotFound, "no dialog is open");
    // The kind is taken out before the callback runs. If the callback opens another dialog, that
    // one's kind is then set and stays; clearing afterwards would wipe it.
    std::string kind = std::exchange(openDialog_, {});
    trace_.Emit("dialog", {{"answer", answer}});
    if (kind == "dialog" && (answer == "yes" || answer == "no" || answer == "close")) {
        // The plug-in's callbacks take their results as text: here "0" for yes, "1" for no and
        // "-1" for close.
        plugin->OnDialogCallBack(answer == "yes" ? "0" : answer == "no" ? "1" : "-1");
    } else if (kind == "message" && (answer == "ok" || answer == "close")) {
        plugin->OnMessageCallBack(answer == "ok" ? "0" : "-1");
    } else if (kind == "rate" && (answer == "yes" || answer == "no")) {
        // The rate popup has codes of its own: no is "2" here, not "1" as in the plain dialog, and
        // "close" is not accepted.
        plugin->OnRatePopUpCallBack(answer == "yes" ? "0" : "2");
    } else {
        // The dialog counts as open again after an answer it does not have, so a fitting one can
        // still follow.
        openDialog_ = kind;
        return engine::MakeError(engine::ErrorKind::Invalid, "the open " + kind + " has no answer " + answer);
    }
    engine_.StepFrames(1);
    return {};
}

// Gives one phrase per machine, such as "A is in B, C is in no state". Register passes it along
// with the "view" condition, to describe where the machines stand.
std::string SessionHooks::CurrentViews() const {
    std::string out;
    for (auto* machine : engine_.scene().FindObjectsOfType<FiniteStateMachine>(true)) {
        if (!out.empty()) out += ", ";
        out += machine->gameObject().name() + " is in " +
               (machine->CurrentState ? std::string(machine->CurrentState->TypeName()) : "no state");
    }
    return out;
}

engine::Result<void> SessionHooks::Touch(const std::string& name, double seconds) {
    // This lookup decides whether the name exists at all. Its result also remains the target when
    // the loop below finds no item of that name with its centre on the screen.
    engine::GameObject* go = engine_.scene().Find(name);
    if (!go) return engine::MakeError(engine::ErrorKind::NotFound, "no active item named " + name);
    // Of items that share a name (a category tile and its side-list entry), the first one on the screen.
    for (auto* item : engine_.scene().FindObjectsOfType<ui::RectTransform>()) {
        if (item->gameObject().name() != name) continue;
        glm::vec2 c = item->GetScreenRect().center();
        // Only the centre counts, and the edges belong to the screen. An item that is half visible
        // with its centre outside is passed over for a later one of the same name.
        if (c.x >= 0 && c.y >= 0 && c.x <= engine::Screen::width && c.y <= engine::Screen::height) {
            go = &item->gameObject();
            break;
        }
    }
    glm::vec2 point(0.f);
    // An item with a RectTransform is touched at the centre of its screen rectangle; other objects
    // need the AR camera to give them a point, and without that camera the touch fails.
    if (auto* rt = dynamic_cast<ui::RectTransform*>(&go->transform())) {
        point = rt->GetScreenRect().center();
    } else if (auto* ar = Travlox::Instance; ar && ar->Camera) {
        // An object of the 3D scene (a model's button): where the AR camera shows it.
        glm::vec3 seen = ar->Camera->WorldToScreenPoint(go->transform().position());
        // The z value is the depth in front of the camera. At zero or below the x and y would not
        // be a place where the object can be seen.
        if (seen.z <= 0) return engine::MakeError(engine::ErrorKind::Invalid, name + " is behind the camera");
        point = glm::vec2(seen);
    } else {
        return engine::MakeError(engine::ErrorKind::Invalid, name + " is not on a canvas");
    }
    engine::Input::BeginTouch(kScriptFinger, point);
    // One frame has to run between press and release, or the interface would never see the finger
    // down; a tap is just this frame. A hold of 2 s adds those 2 s before the release, and the
    // last frame lets the release be handled.
    engine_.StepFrames(1);
    if (seconds > 0) engine_.Advance(seconds);
    engine::Input::EndTouch(kScriptFinger);
    engine_.StepFrames(1);
    return {};
}

// The verbs capture this object, so the runner must not play lines after it is gone. In each
// handler words[0] is the verb itself, so a verb with one argument checks for two words.
void SessionHooks::Register(sim::SessionRunner& runner) {
    RegisterGestureVerbs(runner);
    RegisterEngagementVerbs(runner, engine_, trace_, connections_);
    RegisterProductUIVerbs(runner, engine_, trace_, connections_);
    RegisterDetailTrace(trace_, connections_);
    RegisterPhotoSearchVerbs(runner, trace_, connections_);
    runner.AddCondition(
        "view",
        [this](const std::vector<std::string>& args) -> engine::Result<std::function<bool()>> {
            // The arguments hold the view's name alone; the TIMEOUT of the usage text is not among
            // them.
            if (args.size() != 1)
                return engine::MakeError(engine::ErrorKind::Invalid, "usage: until view NAME TIMEOUT");
            std::string view = args[0];
            // The name is copied, because the test runs after this call has returned. The machines
            // are looked up again at every test, so one that appeared meanwhile counts, and a
            // single machine in the view is enough.
            return std::function<bool()>([this, view] {
                for (auto* machine : engine_.scene().FindObjectsOfType<FiniteStateMachine>(true))
                    if (machine->IsCurrentState(view)) return true;
                return false;
            });
        },
        [this] { return CurrentViews(); });

    runner.AddVerb("tap", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        if (line.words.size() != 2) return engine::MakeError(engine::ErrorKind::Invalid, "usage: tap NAME");
        return Touch(line.words[1], 0);
    });
    // `place PRODUCTID`: the product chosen as from a list, through the placement entry.
    runner.AddVerb("place", [](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        if (line.words.size() != 2) return engine::MakeError(engine::ErrorKind::Invalid, "usage: place PRODUCTID");
        if (!ExternalAssetController::instance)
            return engine::MakeError(engine::ErrorKind::NotFound, "no placement controller in the scene");
        // A user chooses from the products listed, so an id the catalogue lacks is the script's mistake.
        const auto& api = WebAPI::Instance().api;
        const std::string& id = line.words[1];
        // The id may be of either kind the catalogue can look up, an item's or a global product's.
        // With no catalogue loaded the verb fails in the same way.
        if (!api || (!api->GetItem(id) && !api->GetProductByGlobalProductId(id)))
            return engine::MakeError(engine::ErrorKind::NotFound, "no product " + id + " in the catalogue");
        // No frame is stepped here, so whatever the placement does over time happens as the
        // following script lines let time pass.
        ExternalAssetController::instance->ProductSelectedFromMenu(id, CATEGORYTYPE::NONE);
        return {};
    });
    // `deeplink TEXT`: the platform bridge hands TEXT over as a deep link's native message.
    runner.AddVerb("deeplink", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        if (line.words.size() != 2) return engine::MakeError(engine::ErrorKind::Invalid, "usage: deeplink TEXT");
        auto* manager = engine_.scene().FindObjectOfType<DeepLinkingManager>(true);
        if (!manager) return engine::MakeError(engine::ErrorKind::NotFound, "no deep-link manager in the scene");
        manager->OnReceiveDeepLink(line.words[1]);
        return {};
    });
    // `type NAME "text" [open]`: the field's text cleared and the text typed into it a key every 0.1 s,
    // then editing ends; with `open` the keyboard stays open and editing goes on.
    runner.AddVerb("type", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        // A fourth word other than "open" leaves this false, and the line then fails the word
        // count below.
        const bool keepOpen = line.words.size() == 4 && line.words[3] == "open";
        if (line.words.size() != 3 && !keepOpen)
            return engine::MakeError(engine::ErrorKind::Invalid, "usage: type NAME \"text\" [open]");
        engine::GameObject* go = engine_.scene().Find(line.words[1]);
        auto* field = go ? go->GetComponent<ui::InputField>() : nullptr;
        if (!field)
            return engine::MakeError(engine::ErrorKind::NotFound, "no active input field named " + line.words[1]);
        // Frames run between the keys, and the app may destroy the field in one of them. The Ref
        // is tested before each key and again after the loop, where the raw pointer could be
        // stale.
        engine::Ref<ui::InputField> typed(field);
        const double frame = engine_.config().frameTime > 0 ? engine_.config().frameTime : 1.0 / 60.0;
        // At 1/60 s a frame this gives 6 frames a key. With frames of 0.25 s the rounding gives 0,
        // and the lower bound makes it 1, so time still passes between keys.
        const int framesPerKey = std::max(1, static_cast<int>(std::lround(0.1 / frame)));
        field->ActivateInputField();
        field->TypeText("");
        const std::string& text = line.words[2];
        // Each pass sets the text up to length i, not one more character: "hey" goes in as "h",
        // "he", "hey". For "é", bytes C3 A9, length 1 is skipped because A9 is a continuation
        // byte, and length 2 puts in the whole character.
        for (size_t i = 1; i <= text.size() && typed; ++i) {
            // A key is a whole character: no cut inside a UTF-8 sequence.
            if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
            typed->TypeText(text.substr(0, i));
            engine_.StepFrames(framesPerKey);
        }
        if (!typed) return engine::MakeError(engine::ErrorKind::NotFound, "the input field went while typing");
        // With "open" the editing is left unfinished, so that later lines can act while the field
        // is still being edited.
        if (!keepOpen) typed->Submit();
        engine_.StepFrames(1);
        return {};
    });
    runner.AddVerb("hold", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        // A wrong number of words and a duration that cannot be parsed both end as an empty value,
        // so one check reports either.
        auto seconds = line.words.size() == 3 ? sim::SessionRunner::ParseDuration(line.words[2]) : std::nullopt;
        if (!seconds) return engine::MakeError(engine::ErrorKind::Invalid, "usage: hold NAME DURATION");
        return Touch(line.words[1], *seconds);
    });
    runner.AddVerb("answer", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        if (line.words.size() != 2)
            return engine::MakeError(engine::ErrorKind::Invalid, "usage: answer yes|no|ok|close");
        return Answer(line.words[1]);
    });
    // `back`: the phone's back key.
    runner.AddVerb("back", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        if (line.words.size() != 1) return engine::MakeError(engine::ErrorKind::Invalid, "usage: back");
        engine::Input::PressKey(engine::KeyCode::Escape);
        engine_.StepFrames(1);
        return {};
    });
}

}  // namespace zelto::app
