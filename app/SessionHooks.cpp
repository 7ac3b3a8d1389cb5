#include "app/SessionHooks.h"

#include "core/AlertController.h"
#include "core/FiniteStateMachine.h"
#include "core/PopupBehaviour.h"
#include "core/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "ui/RectTransform.h"

namespace zelto::app {
namespace {

// The effect a clip belongs to: the first sound type that plays it.
std::string EffectOf(const std::string& clip) {
    for (int i = 1; i < SoundManager::kSoundTypeCount; ++i) {
        auto type = static_cast<SoundManager::SoundType>(i);
        std::string_view resource = SoundManager::Resource(type);
        if (resource.substr(resource.find_last_of('/') + 1) == clip) return std::string(SoundManager::Name(type));
    }
    return clip;
}

constexpr int kScriptFinger = 0;

}  // namespace

LogTrace::LogTrace(sim::Trace& trace, bool verbose) {
    sink_ = engine::PlatformLog::AddSink([&trace, verbose](const engine::LogEntry& e) {
        if (!verbose && e.type == engine::LogType::Log) return;
        sim::TraceFields fields{{"level", std::string(engine::PlatformLog::ToString(e.type))}, {"message", e.message}};
        if (!e.context.empty()) fields.emplace_back("object", e.context);
        trace.Emit("log", fields);
    });
}

LogTrace::~LogTrace() {
    engine::PlatformLog::RemoveSink(sink_);
}

SessionHooks::SessionHooks(engine::Engine& engine, sim::Trace& trace) : engine_(engine), trace_(trace) {
    for (auto* machine : engine.scene().FindObjectsOfType<FiniteStateMachine>(true)) {
        std::string name = machine->gameObject().name();
        connections_ += machine->OnStateChanged.Subscribe([this, name](State* current, State* previous) {
            sim::TraceFields fields{{"machine", name}, {"view", std::string(current ? current->TypeName() : "")}};
            if (previous) fields.emplace_back("previous", std::string(previous->TypeName()));
            trace_.Emit("view", fields);
        });
    }
    connections_ += engine::AudioLog::OnRecord().Subscribe([this](const engine::AudioRecord& r) {
        if (r.kind == engine::AudioRecord::Kind::Stop) return;
        trace_.Emit("sound", {{"name", EffectOf(r.clip)},
                              {"clip", r.clip},
                              {"pitch", static_cast<double>(r.pitch)},
                              {"volume", static_cast<double>(r.volume)}});
    });
    connections_ += AlertController::OnAlertShown.Subscribe([this](const std::string& message, const auto& buttons) {
        std::string joined;
        for (auto& b : buttons) joined += (joined.empty() ? "" : "|") + b;
        trace_.Emit("alert", {{"message", message}, {"buttons", joined}});
    });
    connections_ += PopupBehaviour::OnPopupShown.Subscribe([this](const std::string& text) {
        trace_.Emit("popup", {{"text", text}});
    });
}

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
    engine::GameObject* go = engine_.scene().Find(name);
    if (!go) return engine::MakeError(engine::ErrorKind::NotFound, "no active item named " + name);
    auto* rt = dynamic_cast<ui::RectTransform*>(&go->transform());
    if (!rt) return engine::MakeError(engine::ErrorKind::Invalid, name + " is not on a canvas");
    glm::vec2 point = rt->GetScreenRect().center();
    engine::Input::BeginTouch(kScriptFinger, point);
    engine_.StepFrames(1);
    if (seconds > 0) engine_.Advance(seconds);
    engine::Input::EndTouch(kScriptFinger);
    engine_.StepFrames(1);
    return {};
}

void SessionHooks::Register(sim::SessionRunner& runner) {
    runner.AddCondition(
        "view",
        [this](const std::vector<std::string>& args) -> engine::Result<std::function<bool()>> {
            if (args.size() != 1)
                return engine::MakeError(engine::ErrorKind::Invalid, "usage: until view NAME TIMEOUT");
            std::string view = args[0];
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
    runner.AddVerb("hold", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        auto seconds = line.words.size() == 3 ? sim::SessionRunner::ParseDuration(line.words[2]) : std::nullopt;
        if (!seconds) return engine::MakeError(engine::ErrorKind::Invalid, "usage: hold NAME DURATION");
        return Touch(line.words[1], *seconds);
    });
}

}  // namespace zelto::app
