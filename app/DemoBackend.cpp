#include "app/DemoBackend.h"

#include "catalogue/ApiV2.h"
#include "engine/MainThread.h"

#include <fstream>
#include <iterator>
#include <string>

namespace zelto::app {
namespace {

namespace fs = std::filesystem;

engine::Result<void> WriteResource(const fs::path& file, const void* data, size_t size) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Keys and addresses: the owner's only.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, ec);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        return engine::MakeError(engine::ErrorKind::Io,
                                 "the resource " + file.filename().string() + " could not be written");
    return {};
}

engine::Result<void> WriteResource(const fs::path& file, const std::string& text) {
    return WriteResource(file, text.data(), text.size());
}

}  // namespace

static int StoredPort(const fs::path& data) {
    std::ifstream in(data / DemoBackend::kPortFile);
    int port = 0;
    if (!(in >> port) || port <= 0 || port > 65535) return 0;
    return port;
}

engine::Result<std::unique_ptr<DemoBackend>> DemoBackend::Start(
    const fs::path& simData, const fs::path& resources, const fs::path& data,
    const std::function<void(sim::BackendOptions&)>& adjust) {
    auto pair = sim::Backend::MakeKeyPair();
    sim::BackendOptions options;
    options.dataFolder = simData;
    options.password = pair.password;
    options.salt = pair.salt;
    int stored = StoredPort(data);
    options.port = stored;
    if (adjust) adjust(options);
    auto backend = std::make_unique<sim::Backend>(options);
    if (auto started = backend->Start(); !started) return started.error();
    if (backend->port() != stored) {
        // A new address: a catalogue cached with the old one must not be taken as current.
        if (stored != 0) backend->NewCatalogueVersions();
        std::string port = std::to_string(backend->port()) + "\n";
        if (auto r = WriteResource(data / kPortFile, port); !r) return r.error();
    }

    if (auto r = WriteResource(resources / "kp.txt", sim::Backend::KeyPairResource(pair)); !r) return r.error();
    if (auto r = WriteResource(resources / "backendurls.txt", backend->BackendUrlsResource()); !r) return r.error();
    if (auto r = WriteResource(resources / "retailservice.json", backend->RetailServiceResource()); !r)
        return r.error();
    if (auto r = WriteResource(resources / "reachability.json", backend->ReachabilityResource()); !r) return r.error();
    if (auto r = WriteResource(resources / "zendeskauth.txt", backend->SupportAuthResource()); !r) return r.error();
    // The push service's application id is deployment data too; delivery is outside the simulation.
    if (auto r = WriteResource(resources / "pushappid.txt", "5f0c2d7e-8a41-4b36-9e1d-3c7a6b2f4e90"); !r)
        return r.error();
    if (auto r = WriteResource(resources / "vstokenhost.txt", backend->VisualSearchTokenHostResource()); !r)
        return r.error();
    // The retailer's web site, before the relative links of the detail page's extra information.
    if (auto r = WriteResource(resources / "retailsite.txt", "https://www.ruvo.example"); !r) return r.error();
    // The map-places lookup: the built-in stand-in and the one key it answers.
    if (auto r = WriteResource(resources / "placesaddress.txt", backend->PlacesAddressResource()); !r) return r.error();
    if (auto r = WriteResource(resources / "googleapikey.txt", sim::Backend::kPlacesKey); !r) return r.error();
    // Room design's view of the demo catalogue: the categories of the furnishing table's rows with the
    // chair categories, and the table of chairs for tables.
    for (const char* name : {"roomdesign.json", "smartsuggestions.txt"}) {
        std::ifstream in(simData / name, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            return engine::MakeError(engine::ErrorKind::Io,
                                     std::string("the demo data ") + name + " could not be read");
        if (auto r = WriteResource(resources / name, text); !r) return r.error();
    }
    auto fallback = backend->data().TranslationFile("en-us");
    if (!fallback) return fallback.error();
    if (auto r = WriteResource(resources / "Languages" / "en-us.xml", fallback->data(), fallback->size()); !r) {
        return r.error();
    }
    return std::unique_ptr<DemoBackend>(new DemoBackend(std::move(backend)));
}

engine::Result<std::unique_ptr<DemoBackend>> DemoBackend::StartIf(bool wanted, const fs::path& simData,
                                                                  const fs::path& resources, const fs::path& data) {
    if (!wanted) return std::unique_ptr<DemoBackend>();
    return Start(simData, resources, data);
}

DemoBackend::~DemoBackend() {
    backend_->OnRequest(nullptr);
    backend_->Stop();
}

LoadTrace::LoadTrace(engine::Engine& engine, sim::Trace& trace, DemoBackend* backend) : backend_(backend) {
    auto* t = &trace;
    auto event = [t](const char* name) { t->Emit("event", {{"name", std::string(name)}}); };
    connections_ += ApiV2::OnProgress.Subscribe([t](float v) {
        t->Emit("event", {{"name", std::string("OnProgress")}, {"value", static_cast<double>(v)}});
    });
    connections_ += ApiV2::OnLoadLangCharacterSet.Subscribe([t](bool v) {
        t->Emit("event", {{"name", std::string("OnLoadLangCharacterSet")}, {"value", v}});
    });
    connections_ += ApiV2::OnSettingsLoaded.Subscribe([event] { event("OnSettingsLoaded"); });
    connections_ += ApiV2::OnDownloadFinished.Subscribe([t](bool v) {
        t->Emit("event", {{"name", std::string("OnDownloadFinished")}, {"value", v}});
    });
    connections_ += ApiV2::OnFinishedSecondPart.Subscribe([event] { event("OnFinishedSecondPart"); });
    if (!backend_) return;

    // The server's threads hand each line to the main thread; once this trace is gone they are dropped.
    std::weak_ptr<engine::SyncContext> context = engine.syncContext();
    auto alive = alive_;
    backend_->backend().OnRequest([context, alive, t](const std::string& method, const std::string& path, int status) {
        auto main = context.lock();
        if (!main || !*alive) return;
        // Requests of one frame reach the server in any order; the trace lists them by path.
        main->PostSorted(
            [alive, t, method, path, status] {
                if (!*alive) return;
                t->Emit("request", {{"method", method}, {"path", path}, {"status", static_cast<int64_t>(status)}});
            },
            path + " " + method);
    });
}

LoadTrace::~LoadTrace() {
    *alive_ = false;
    if (backend_) backend_->backend().OnRequest(nullptr);
}

}  // namespace zelto::app
