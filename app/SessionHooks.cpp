#include "app/SessionHooks.h"

#include "core/FiniteStateMachine.h"
#include "engine/Log.h"

namespace zelto::app {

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
}

}  // namespace zelto::app
