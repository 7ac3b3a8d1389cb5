/*
 * Checks text helpers, gzip reading and the handling of catalogue cache files, using fixed inputs
 * and real files in a temporary directory. The text cases compare whole strings, with non-ASCII
 * characters written as UTF-8 byte escapes so that the encoding of the source does not matter.
 * Gzip builds the compressed input for both the plain unzip test and the quoted base64 answers.
 * The two file tests use separate temporary directories, so neither sees what the other wrote.
 */
#include "catalogue/CatalogueCache.h"
#include "catalogue/Util.h"
#include "platform/Archive.h"
#include "platform/Cipher.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using zelto::CatalogueCache;
using zelto::Util;

std::vector<uint8_t> Gzip(const std::string& text) {
    auto gz = platform::Archive::Gzip(platform::AsBytes(text));
    EXPECT_TRUE(gz);
    return gz.value();
}

TEST(UtilTest, CombineUrlAddsOneSlash) {
    EXPECT_EQ(Util::CombineUrl("https://a/fp", "en-us/2"), "https://a/fp/en-us/2");
    EXPECT_EQ(Util::CombineUrl("https://a/fp/", "en-us/2"), "https://a/fp/en-us/2");
    EXPECT_EQ(Util::CombineUrl("", "x"), "/x");
}

TEST(UtilTest, ConvertScapedReplacesDecimalReferences) {
    struct Case {
        const char* in;
        const char* out;
    };
    // 233 is U+00E9, which UTF-8 writes as C3 A9, and 128512 is U+1F600, which takes four bytes.
    // 55357 is 0xD83D, inside the surrogate range, so it stands for no character and stays as
    // text. In "&#&#65;" the first "&#" has no digits and is kept, yet the reference right after
    // it still becomes A.
    const Case cases[] = {
        {"Caf&#233;", "Caf\xC3\xA9"},
        {"&#72;&#105;!", "Hi!"},
        {"&#128512; smile", "\xF0\x9F\x98\x80 smile"},  // above U+FFFF
        {"empty &#; stays", "empty &#; stays"},
        {"open &#233 end", "open &#233 end"},
        {"&#x41; hex stays", "&#x41; hex stays"},
        {"&#55357; lone surrogate stays", "&#55357; lone surrogate stays"},
        {"&#&#65;", "&#A"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::ConvertScaped(c.in), c.out) << c.in;
}

TEST(UtilTest, FirstUpperCaseChangesOnlyTheFirstLetter) {
    EXPECT_EQ(Util::FirstUpperCase("sofa bed"), "Sofa bed");
    EXPECT_EQ(Util::FirstUpperCase("\xC3\xA9t\xC3\xA9"), "\xC3\x89t\xC3\xA9");  // été
    EXPECT_EQ(Util::FirstUpperCase("\xD0\xB4\xD0\xB8"), "\xD0\x94\xD0\xB8");    // ди
    EXPECT_EQ(Util::FirstUpperCase("1 sofa"), "1 sofa");
    EXPECT_EQ(Util::FirstUpperCase(""), "");
    EXPECT_EQ(zelto::UpperCaseText("Living \xC3\xA9t\xC3\xA9"), "LIVING \xC3\x89T\xC3\x89");
}

TEST(UtilTest, UnzipReadsGzipAndRefusesWhatIsNot) {
    auto text = Util::Unzip(Gzip("{\"a\":1}"));
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(text.value(), "{\"a\":1}");
    EXPECT_FALSE(Util::Unzip(platform::AsBytes("not gzip at all")));
    // Halving the bytes cuts off the gzip trailer with its checksum and length. Such input has to
    // fail as a whole rather than yield the part that could be read.
    auto truncated = Gzip(std::string(1000, 'x'));
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(Util::Unzip(truncated));
}

TEST(UtilTest, CatalogueAnswersDecodeFromQuotedBase64Gzip) {
    std::string answer = "\"" + platform::Cipher::Base64Encode(Gzip("{\"Products\":[]}")) + "\"";
    auto json = CatalogueCache::DecodeAnswer(answer);
    ASSERT_TRUE(json) << json.error().message;
    EXPECT_EQ(json->view(), "{\"Products\":[]}");
    EXPECT_FALSE(CatalogueCache::DecodeAnswer("\"not base64!\""));
    EXPECT_FALSE(CatalogueCache::DecodeAnswer("\"\"")) << "an empty answer is no gzip";
    // The base64 is valid here but its content is not gzip, so the refusal has to come from the
    // unzip step.
    EXPECT_FALSE(
        CatalogueCache::DecodeAnswer("\"" + platform::Cipher::Base64Encode(platform::AsBytes("plain")) + "\""));
}

TEST(UtilTest, CacheFilesAreReplacedWhole) {
    zelto::test::TempDataDir dir;
    auto file = dir.path() / "en-us_alldata.dat";
    ASSERT_TRUE(CatalogueCache::WriteAtomically(file, std::string_view("first")));
    ASSERT_TRUE(CatalogueCache::WriteAtomically(file, std::string_view("second, longer")));
    auto read = CatalogueCache::ReadWholeFile(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->view(), "second, longer");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left behind";
    EXPECT_EQ(CatalogueCache::ReadWholeFile(dir.path() / "missing").error().kind, engine::ErrorKind::NotFound);
}

TEST(UtilTest, TemporaryFilesOfWritersThatNoLongerRunAreRemoved) {
    zelto::test::TempDataDir dir;
    // A process that has ended: a child that exits at once.
    pid_t child = ::fork();
    // _exit skips the exit handlers and the buffered output copied from the parent, so the child
    // does not repeat any test output.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    // Each of these misses a condition for removal: process 1 and this process are running, the
    // plain cache file has no temporary suffix, and the last two lack the "_" and counter that
    // follow the process id in the removed names.
    const std::vector<std::string> kept = {"en-us_alldata.dat.tmp1_0",  // a process that runs (or is not ours)
                                           "en-us_alldata.dat.tmp" + std::to_string(::getpid()) + "_3",
                                           "en-us_alldata.dat", "bundle.glb.tmp", "notes.tmp" + dead};
    for (const auto& name : kept) dir.Write(name, "x");
    dir.Write("en-us_alldata.dat.tmp" + dead + "_0", std::string(100000, 'x'));
    dir.Write("en-gb_fp.dat.tmp" + dead + "_12", "x");
    EXPECT_EQ(CatalogueCache::RemoveLeftovers(dir.path()), 2);
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ("en-us_alldata.dat.tmp" + dead + "_0")));
}

}  // namespace
