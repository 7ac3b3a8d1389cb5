/*
 * Runs the policy download against a scripted server and checks what lands on disk and which paths
 * the callback receives. A test scripts an answer for kPath, boots the app, calls Download() and
 * then pumps until the expected number of paths or requests is reached. The address is fixed at
 * boot, so later behaviour is steered by swapping the answer between calls. `paths` gathers the
 * callbacks since it was last cleared, and its size tells an immediate hand-over from a later one.
 */
#include "catalogue/PrivacyPolicyDownload.h"

#include "catalogue/ApiV2.h"
#include "sim/BackendData.h"
#include "tests/catalogue/LoadFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using zelto::test::ScriptedAnswer;

// A file that cannot be opened reads as an empty string, so a wait may poll this before the file
// is there.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Entries have to be stored without compression, because Damaged() finds an entry's content by a
// plain search of the archive.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    auto bytes = sim::MakeStoredZip(entries);
    return {bytes.begin(), bytes.end()};
}

// The archive with one byte of `content` changed, so that entry fails its CRC once it has been read.
std::string Damaged(std::string zip, const std::string& content) {
    auto at = zip.find(content);
    // Flipping the lowest bit keeps the length: in 2000 times 's', the byte at offset 1000 becomes
    // 'r'. Content that is not found leaves the archive as it was.
    if (at != std::string::npos) zip[at + content.size() / 2] ^= 1;
    return zip;
}

class PrivacyPolicyDownloadTest : public zelto::test::LoadFixture {
protected:
    static constexpr const char* kPath = "/pp/en-us/pp.zip";

    void Boot(bool withAddress = true) {
        if (withAddress) Market("en-us").PrivacyStatementUrl = server.Url(kPath);
        Start();
        ASSERT_TRUE(RunUntilEvent("second")) << logs.Dump();
        Settle(0.2);
    }
    void Download() {
        Api().DownloadPP([this](const std::string& path) { paths.push_back(path); });
    }
    // Built anew on each call, because the name contains the locale version the Api reports at
    // that moment.
    std::filesystem::path Folder() { return DataFile("en-us_pp_" + Api().CurrentVersionLocale()); }

    std::vector<std::string> paths;
};

TEST_F(PrivacyPolicyDownloadTest, AFirstCallWaitsForTheArchiveThenACopyIsHandedOverAtOnceAndRefreshed) {
    server.Answer(kPath, ScriptedAnswer::Status(200, Zip({{"pp.html", "<p>v1</p>"}, {"img/logo.png", "PNG"}})));
    Boot();
    Download();
    EXPECT_TRUE(paths.empty());
    ASSERT_TRUE(RunUntil([&] { return paths.size() == 1; }));
    const std::string page = (Folder() / "pp.html").string();
    EXPECT_EQ(paths[0], page);
    EXPECT_EQ(ReadFile(page), "<p>v1</p>");
    EXPECT_EQ(ReadFile(Folder() / "img" / "logo.png"), "PNG");
    EXPECT_TRUE(std::filesystem::exists(Folder() / "pp.zip")) << "the archive is kept";

    server.Answer(kPath, ScriptedAnswer::Status(200, Zip({{"pp.html", "<p>v2</p>"}})));
    Download();
    ASSERT_EQ(paths.size(), 2u) << "a copy is handed over at once";
    // Waits on the page's content, since the refresh makes no callback to wait for.
    ASSERT_TRUE(RunUntil([&] { return ReadFile(page) == "<p>v2</p>"; }));
    Settle(0.3);
    EXPECT_EQ(paths.size(), 2u) << "the refresh calls no second time";
}

TEST_F(PrivacyPolicyDownloadTest, OfflineWithACopyTheCallbackComesAgainInEveryRetryCycle) {
    server.Answer(kPath, ScriptedAnswer::Status(200, Zip({{"pp.html", "<p>v1</p>"}})));
    Boot();
    Download();
    ASSERT_TRUE(RunUntil([&] { return paths.size() == 1; }));
    server.Answer(kPath, ScriptedAnswer::Status(503));
    size_t before = RequestCount(kPath);
    Download();
    EXPECT_EQ(paths.size(), 2u);
    // One cycle: the first request, three re-issues 5 s apart, then 5 s and the next cycle's call, which
    // asks again at once.
    ASSERT_TRUE(RunUntil([&] { return paths.size() == 3; }, 30));
    // WaitForRequests takes a total over all paths, so the other paths' requests are added to the
    // goal. With 20 requests in all, 5 of them for kPath, and `before` at 1, the goal is 15 + 1 +
    // 5 = 21.
    ASSERT_TRUE(server.WaitForRequests(server.Count() - RequestCount(kPath) + before + 5));
    EXPECT_EQ(RequestCount(kPath) - before, 5u);
    EXPECT_EQ(ReadFile(Folder() / "pp.html"), "<p>v1</p>");
}

// Archives that do not unpack count as failed downloads: nothing is written, nothing is reported.
TEST_F(PrivacyPolicyDownloadTest, AnArchiveThatDoesNotUnpackReplacesNothing) {
    // In two of these the good page comes before the bad entry, so unpacking straight into the
    // folder would leave pp.html behind.
    const std::pair<const char*, std::string> archives[] = {
        {"escaping entry", Zip({{"pp.html", "<p>new</p>"}, {"../../escaped.html", "x"}})},
        {"not a zip", "this is no archive"},
        {"damaged later entry",
         Damaged(Zip({{"pp.html", "<p>new</p>"}, {"style.css", std::string(2000, 's')}}), std::string(2000, 's'))},
    };
    Boot();
    for (const auto& [name, body] : archives) {
        SCOPED_TRACE(name);
        server.Answer(kPath, ScriptedAnswer::Status(200, body));
        paths.clear();
        size_t before = RequestCount(kPath);
        Download();
        // A second request shows that the first answer was taken as a failure; checking earlier
        // could pass before the archive was even read.
        ASSERT_TRUE(RunUntil([&] { return RequestCount(kPath) >= before + 2; }, 30)) << "retried";
        Settle(0.3);
        EXPECT_TRUE(paths.empty());
        EXPECT_FALSE(std::filesystem::exists(Folder() / "pp.html"));
        EXPECT_FALSE(std::filesystem::exists(Folder() / "pp.zip"));
        EXPECT_FALSE(std::filesystem::exists(Folder() / "style.css"));
        EXPECT_FALSE(std::filesystem::exists(Folder().parent_path() / "escaped.html"));
    }
}

TEST_F(PrivacyPolicyDownloadTest, WithoutAnAddressOnlyAnExistingCopyIsHandedOver) {
    Boot(false);
    Download();
    Settle(0.3);
    EXPECT_TRUE(paths.empty());
    // The copy is made by hand, as no download can supply one here.
    std::filesystem::create_directories(Folder());
    std::ofstream(Folder() / "pp.html") << "<p>kept</p>";
    Download();
    EXPECT_EQ(paths.size(), 1u);
    EXPECT_EQ(server.Requests(kPath).size(), 0u);
}

}  // namespace
