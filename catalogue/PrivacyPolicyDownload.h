#pragma once

// The privacy-policy page's local copy: the market's archive "pp.zip" unpacked into the data folder, in
// the folder locale + "_pp_" + the catalogue version stored with the cache (empty when the cache was not
// used at this start). One instance per ApiV2::DownloadPP call: it hands the path of "pp.html" to the
// caller at once when a copy exists, refreshes the copy, and tries again every 5 s after the last
// re-issue has failed, until a download succeeds. An archive that does not unpack (an entry that would
// land outside the folder included) counts as a failed download and replaces nothing. Main thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelto {

class ApiV2;

class PrivacyPolicyDownload : public std::enable_shared_from_this<PrivacyPolicyDownload> {
public:
    using Completion = std::function<void(const std::string& path)>;

    static void Start(const std::shared_ptr<ApiV2>& api, Completion hasCompleted);
    static std::filesystem::path FolderFor(const std::string& locale, const std::string& version);

private:
    PrivacyPolicyDownload(std::weak_ptr<ApiV2> api, Completion hasCompleted);
    void Run();
    void OnResult(const std::vector<uint8_t>& bytes);
    void OnError(const std::string& message);

    std::weak_ptr<ApiV2> api_;
    Completion hasCompleted_;
    std::filesystem::path folder_;
    std::string path_;
    bool firedExists = false;
};

}  // namespace zelto
