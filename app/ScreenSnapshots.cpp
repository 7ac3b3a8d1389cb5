/*
 * Turns view changes and script lines into numbered pictures of the screen. A state change queues
 * a picture with a due time, the post-render event takes those whose time has come, and a snapshot
 * line empties the queue before taking its own. All of them go through Take, which captures the
 * camera, paints the UI over it, writes the PNG and hands the sheet the trace lines gathered since
 * the last picture. Flush belongs at the end of the run, as it writes the sheet.
 */
#include "app/ScreenSnapshots.h"

#include "app/ScreenText.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/ScreenCapture.h"
#include "engine/Time.h"
#include "ui/CanvasPainter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

namespace zelto::app {
namespace {

// Letters, digits, "-", "_" and "." of the name; anything else becomes "_".
std::string FileSafe(const std::string& name) {
    std::string out;
    for (char c : name)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
    // An empty name becomes "_", and a leading dot gets one in front: "../a b" ends as "_.._a_b".
    if (out.empty() || out.front() == '.') out.insert(out.begin(), '_');
    return out;
}

// The controller's AR camera if there is one, else a camera found in the scene; may be null, which
// Take reports as an error.
engine::Camera* ScreenCamera(engine::Scene& scene) {
    if (TilkController::instance && TilkController::instance->ARCamera()) return TilkController::instance->ARCamera();
    return scene.FindObjectOfType<engine::Camera>();
}

}  // namespace

ScreenSnapshots::ScreenSnapshots(engine::Engine& engine, sim::Trace& trace, std::filesystem::path folder)
    : engine_(engine), trace_(trace), folder_(std::move(folder)) {
    if (folder_.empty()) return;
    text_ = std::make_unique<ScreenText>();
    trace_.SetListener([this](const std::string& line) {
        std::lock_guard lock(linesMutex_);
        lines_.push_back(line);
    });
    for (auto* machine : engine.scene().FindObjectsOfType<FiniteStateMachine>(true))
        connections_ += machine->OnStateChanged.Subscribe([this](auto&& current, auto&&) {
            OnViewChanged(current ? std::string(current->TypeName()) : std::string("none"));
        });
    // Once a frame, after the frame's cameras have rendered.
    connections_ += engine::Camera::onPostRender().Subscribe([this](engine::Camera&) { OnFrameRendered(); });
}

ScreenSnapshots::~ScreenSnapshots() {
    // The listener captures this object, so it has to go first; without a folder none was set.
    if (!folder_.empty()) trace_.SetListener(nullptr);
}

void ScreenSnapshots::Register(sim::SessionRunner& runner) {
    runner.AddVerb("snapshot", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        if (line.words.size() != 2) return engine::MakeError(engine::ErrorKind::Invalid, "usage: snapshot NAME");
        if (folder_.empty()) return {};  // pictures were not asked for
        // A view's picture still due shows the screen before this one.
        TakeDue();
        auto file = Take(line.words[1]);
        if (!file) return file.error();
        return {};
    });
}

void ScreenSnapshots::OnViewChanged(const std::string& view) {
    // A change before the last one settled: that view's picture is the next frame's.
    double now = engine::Time::unscaledTime();
    // Example: A opens at 10.0 and is due at 10.75. B opens at 10.3, so A moves up to 10.3 and is
    // marked as a transition, while B is due at 11.05. A picture already due keeps its time and
    // gets no mark.
    for (auto& due : due_) {
        due.transition = due.transition || due.at > now;
        due.at = std::min(due.at, now);
    }
    // Earlier entries are now due no later than this moment, so the queue stays sorted by time and
    // looking at its front is enough.
    due_.push_back(Due{view, now + kSettleSeconds});
}

void ScreenSnapshots::OnFrameRendered() {
    if (due_.empty() || engine::Time::frameCount() == lastFrame_) return;
    // Noted before any picture is taken, so a further call in the same frame returns at once, even
    // one raised from within Take.
    lastFrame_ = engine::Time::frameCount();
    while (!due_.empty() && engine::Time::unscaledTime() >= due_.front().at) TakeFront();
}

void ScreenSnapshots::TakeFront() {
    // Copied and popped before the attempt: a picture that fails is logged and dropped, not tried
    // again.
    Due due = due_.front();
    due_.pop_front();
    const std::string& name = due.name;
    if (auto file = Take(name, due.transition); !file)
        engine::PlatformLog::Warning("Snapshot " + name + ": " + file.error().message);
}

void ScreenSnapshots::TakeDue() {
    while (!due_.empty()) TakeFront();
}

void ScreenSnapshots::Flush() {
    TakeDue();
    // Trace lines that came after the last picture belong to none and are not in the sheet.
    if (folder_.empty() || written_ == 0) return;
    if (auto page = sheet_.Write(folder_); !page) engine::PlatformLog::Warning(page.error().message);
}

engine::Result<std::filesystem::path> ScreenSnapshots::Take(const std::string& name, bool transition) {
    engine::Camera* camera = ScreenCamera(engine_.scene());
    if (!camera) return engine::MakeError(engine::ErrorKind::NotFound, "no camera to take a snapshot with");
    std::shared_ptr<engine::Texture2D> screen = engine::ScreenCapture::CaptureScreenshotAsTexture(*camera);
    auto overlapping = ui::CanvasPainter::Overlapping(ui::CanvasPainter::Paint(engine_.scene(), *screen));
    // Sets the alpha byte of each four-byte pixel to opaque, so blending leaves no see-through
    // spots in the PNG.
    for (size_t i = 3; i < screen->pixels().size(); i += 4) screen->pixels()[i] = 255;
    auto png = screen->EncodeToPNG();
    if (!png) return png.error();

    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    char number[16];
    // The counter rises only after a successful write, so a failed picture's number goes to the
    // next one. After six pictures the name starts with "007-".
    std::snprintf(number, sizeof number, "%03d-", written_ + 1);
    std::filesystem::path file = folder_ / (number + FileSafe(name) + ".png");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.value().data()), static_cast<std::streamsize>(png.value().size()));
    out.close();
    // Checked after close, so this one test covers opening, writing and the final flush, and also
    // a folder that could not be created above.
    if (!out) return engine::MakeError(engine::ErrorKind::Io, "snapshot not written to " + file.string());
    ++written_;
    ContactSheet::Picture picture{written_, name, file.filename().string(), engine::Time::unscaledTime(), {}, {}};
    {
        std::lock_guard lock(linesMutex_);
        picture.trace.swap(lines_);
    }
    sim::TraceFields fields{{"name", name}, {"file", file.string()}};
    if (transition) {
        fields.emplace_back("transition", true);
        picture.note = "caught on its way out";
    }
    // Texts set over each other cannot be read: the first such pair is named.
    if (!overlapping.empty()) {
        std::string pair = overlapping.front().first + " | " + overlapping.front().second;
        fields.emplace_back("overlaps", static_cast<int64_t>(overlapping.size()));
        fields.emplace_back("overlap", pair);
        picture.note += (picture.note.empty() ? "" : "; ") + std::string("texts over each other: ") + pair;
    }
    // Emitted with linesMutex_ free, because the trace listener locks it as well.
    trace_.Emit("snapshot", fields);
    {
        // The picture's own line is the picture.
        std::lock_guard lock(linesMutex_);
        std::erase_if(lines_, [&](const std::string& line) { return line.find(file.string()) != std::string::npos; });
    }
    sheet_.Add(std::move(picture));
    return file;
}

}  // namespace zelto::app
