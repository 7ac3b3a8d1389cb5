#include "engine/Log.h"
#include "platform/Cipher.h"
#include "tests/e2e/ZeltoProcess.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, by);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string FromBase64(const std::string& text) {
    auto bytes = platform::Cipher::Base64Decode(text);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

unsigned Mode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// What the run's own resources folder holds while the run lasts: its secrets and how it is kept.
struct RunResources {
    std::vector<std::string> secrets;
    unsigned folderMode = 0, keyFileMode = 0;
};

// Read from the first log line on, when the program has written its resources.
std::optional<RunResources> ReadRunResources(const fs::path& temp) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(temp, ec)) {
        if (!entry.path().filename().string().starts_with("zelto-scratch-resources-")) continue;
        const fs::path dir = entry.path();
        if (!fs::exists(dir / "googleapikey.txt")) return std::nullopt;
        RunResources run;
        run.folderMode = Mode(dir);
        run.keyFileMode = Mode(dir / "kp.txt");
        for (const auto& part : Split(FromBase64(ReadText(dir / "kp.txt")), ';')) run.secrets.push_back(part);
        run.secrets.push_back(ReadText(dir / "googleapikey.txt"));
        run.secrets.push_back(ReadText(dir / "pushappid.txt"));
        auto support = Split(FromBase64(ReadText(dir / "zendeskauth.txt")), ';');
        if (support.size() == 3) run.secrets.insert(run.secrets.end(), support.begin() + 1, support.end());
        // The retail services' consumer and contract ids.
        const std::string retail = ReadText(dir / "retailservice.json");
        const std::regex id(R"re("(ConsumerId|ContractId)"\s*:\s*"([^"]+)")re");
        for (auto it = std::sregex_iterator(retail.begin(), retail.end(), id); it != std::sregex_iterator(); ++it)
            run.secrets.push_back((*it)[2]);
        return run;
    }
    return std::nullopt;
}

// The texts the demo's user types about themselves.
std::vector<std::string> TypedPersonalTexts() {
    std::vector<std::string> typed;
    std::regex line(R"re(^type "?(Checkout Address|Checkout Email|Phone|Postcode Field)"? "([^"]+)")re");
    std::istringstream in(ReadText(fs::path(ZELTO_SOURCE_DIR) / "sim" / "scripts" / "demo.session"));
    for (std::string text; std::getline(in, text);)
        if (std::smatch m; std::regex_search(text, m, line)) typed.push_back(m[2]);
    return typed;
}

// Whether `line` shows `secret`. A short number (the contract id is five random digits) counts only on its
// own: the digits of a coordinate in a logged request may hold it by chance.
bool Shows(const std::string& line, const std::string& secret) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    bool shortNumber = secret.size() < 8 && std::all_of(secret.begin(), secret.end(), digit);
    for (size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at + 1)) {
        if (!shortNumber) return true;
        size_t end = at + secret.size();
        auto inNumber = [&](size_t i) { return digit(line[i]) || line[i] == '.'; };
        if ((at == 0 || !inNumber(at - 1)) && (end == line.size() || !inNumber(end))) return true;
    }
    return false;
}

class LogSecretsTest : public ::testing::Test {
protected:
    TempDataDir temp{"tmp"}, data{"data"};
    // The system's temp folder is a folder of this test's own while it runs.
    test::ScopedEnv tmpdir{"TMPDIR", temp.path().string()};
};

TEST_F(LogSecretsTest, AVerboseDemoLogsNoSecretAndNothingTheUserTypedAboutThemselves) {
    std::mutex mutex;
    std::optional<RunResources> run;
    int sink = engine::PlatformLog::AddSink([&](const engine::LogEntry&) {
        std::lock_guard lock(mutex);
        if (!run) run = ReadRunResources(temp.path());
    });
    std::string out;
    int code = RunZelto({"demo", "--verbose", "--data", data.path().string()}, out);
    engine::PlatformLog::RemoveSink(sink);
    ASSERT_EQ(code, 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
    ASSERT_TRUE(run) << "the run's resources were not found";
    EXPECT_EQ(run->folderMode, 0700u);
    EXPECT_EQ(run->keyFileMode, 0600u);

    std::vector<std::string> secrets = run->secrets;
    ASSERT_GE(secrets.size(), 8u);
    // The session cookie as the app stored it.
    std::smatch cookie;
    std::string prefs = ReadText(data.path() / "playerprefs.txt");
    ASSERT_TRUE(std::regex_search(prefs, cookie, std::regex("SID=([0-9a-f]+)"))) << prefs;
    secrets.push_back(cookie[1]);
    auto typed = TypedPersonalTexts();
    ASSERT_EQ(typed.size(), 4u);
    secrets.insert(secrets.end(), typed.begin(), typed.end());

    // Tokens (the payment session's, the visual search's, cookies) are long runs of hex digits.
    const std::regex token("[0-9a-fA-F]{32,}");
    size_t logLines = 0, notShown = 0;
    for (const auto& line : LinesWith(out, "\"kind\":\"log\"")) {
        ++logLines;
        if (line.find("[not shown]") != std::string::npos) ++notShown;
        for (const auto& secret : secrets) EXPECT_FALSE(Shows(line, secret)) << secret << " in " << line;
        EXPECT_FALSE(std::regex_search(line, token)) << line;
    }
    EXPECT_GT(logLines, 500u) << "the information lines are there";
    EXPECT_GT(notShown, 10u) << "the concealed values are marked";
    // The payment went through, the concealed checkout id notwithstanding.
    EXPECT_FALSE(LinesWith(out, "OnCallFromPlugin is called with message: CHECKOUTID:[not shown]").empty());
    EXPECT_FALSE(LinesWith(out, "\"kind\":\"view\"", "ReceiptView").empty());
}

}  // namespace
}  // namespace zelto::test
