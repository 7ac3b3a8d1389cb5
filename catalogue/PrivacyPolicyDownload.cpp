/*
 * Keeps a privacy page on disk and hands its path to the caller, from the stored copy or after a
 * download. Start creates an object that nobody else owns: the callbacks of the pending request or
 * retry hold the shared pointer that keeps it alive. Run looks on disk and starts the request,
 * OnResult unpacks and reports, and OnError schedules Run again. ApiV2 is held only weakly, so
 * once it is gone the next Run ends the chain.
 */
#include "catalogue/PrivacyPolicyDownload.h"

#include "catalogue/ApiDownloadChunk.h"
#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engine/Application.h"
#include "platform/Archive.h"

#include <fstream>
#include <system_error>

namespace zelto {
namespace {

namespace fs = std::filesystem;

constexpr int kRetryPauseMs = 5000;

bool WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    fs::path temp = file;
    // Extends the file name itself, giving "pp.zip.tmp" in the same folder, so the rename stays
    // within one file system and the old archive remains in place until then.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) fs::remove(temp, ec);
    return !ec;
}

}  // namespace

void ApiV2::DownloadPP(std::function<void(const std::string&)> hasCompleted) {
    PrivacyPolicyDownload::Start(shared_from_this(), std::move(hasCompleted));
}

fs::path PrivacyPolicyDownload::FolderFor(const std::string& locale, const std::string& version) {
    return engine::Application::persistentDataPath() / (locale + "_pp_" + version);
}

PrivacyPolicyDownload::PrivacyPolicyDownload(std::weak_ptr<ApiV2> api, Completion hasCompleted)
    : api_(std::move(api)), hasCompleted_(std::move(hasCompleted)) {}

void PrivacyPolicyDownload::Start(const std::shared_ptr<ApiV2>& api, Completion hasCompleted) {
    // The constructor is private, which rules out make_shared. The shared pointer must exist
    // before Run, because Run calls shared_from_this.
    std::shared_ptr<PrivacyPolicyDownload> call(new PrivacyPolicyDownload(api, std::move(hasCompleted)));
    call->Run();
}

void PrivacyPolicyDownload::Run() {
    auto api = api_.lock();
    if (!api) return;
    // Locale and version may be path text from outside; a name that is not one plain folder is refused.
    std::string name = api->ApiLocale() + "_pp_" + api->CurrentVersionLocale();
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos) {
        Debug::LogError()("Privacy policy: the locale does not name a folder");
        return;
    }
    folder_ = FolderFor(api->ApiLocale(), api->CurrentVersionLocale());
    path_ = (folder_ / "pp.html").string();
    // A retry starts over: folder, path and this flag are worked out anew, so a page found on disk
    // is reported on that attempt too.
    firedExists = false;
    std::error_code ec;
    if (fs::is_regular_file(path_, ec)) {
        if (hasCompleted_) hasCompleted_(path_);
        firedExists = true;
    }
    const Locale* market = api->Settings() ? api->Settings()->GetSettingLocale(api->ApiLocale()) : nullptr;
    // Ends the attempt without a retry; a caller for whom no stored page was found gets no call.
    if (!market || market->PrivacyStatementUrl.empty()) return;
    auto self = shared_from_this();
    ApiDownloadChunk().GenericByteGet(
        market->PrivacyStatementUrl, [self](const std::vector<uint8_t>& bytes) { self->OnResult(bytes); },
        [self](const std::string& message, int) { self->OnError(message); }, 3);
}

void PrivacyPolicyDownload::OnResult(const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Unpacked before the archive is kept, so a broken download replaces neither the page nor "pp.zip".
    auto unpacked = platform::Archive::ExtractZip(bytes, folder_);
    if (!unpacked) {
        OnError("privacy policy archive: " + unpacked.error().message);
        return;
    }
    if (!WriteFile(folder_ / "pp.zip", bytes)) Debug::LogWarning()("Privacy policy: pp.zip could not be stored");
    // A caller already given the path is not called again in this attempt; the refreshed page lies
    // at the same path.
    if (!firedExists && hasCompleted_) hasCompleted_(path_);
}

void PrivacyPolicyDownload::OnError(const std::string& message) {
    Debug::LogWarning()("Privacy policy download failed: " + message);
    auto* hub = TilkController::instance;
    if (!hub) return;
    auto self = shared_from_this();
    // The action's copy of self carries the object through the pause. Without a hub there is no
    // timer, and the attempts end with this failure.
    hub->AddAction([self] { self->Run(); }, kRetryPauseMs);
}

}  // namespace zelto
