/*
 * Tests gzip packing and zip extraction, the latter on real folders below a temporary directory.
 * ZipBuilder assembles archives in memory, so a test can choose names freely or alter single bytes
 * before handing the result to ExtractZip. The zip tests then compare the returned list or error
 * with what is on disk. The rule behind most of them is all or nothing: a refused archive leaves
 * the target as it was, while a good one is merged into it.
 */
#include "platform/Archive.h"

#include "platform/Cipher.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::Archive;
using Bytes = std::vector<uint8_t>;

Bytes ToBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// A file that cannot be opened reads as an empty string, so a match with non-empty text also
// proves that the file exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A zip of stored entries, written by hand so that tests can put any name into it.
class ZipBuilder {
public:
    // Entries keep their order, and repeated names are kept too. A name ending in a slash with
    // empty content stands for a folder.
    ZipBuilder& Add(std::string name, std::string content) {
        entries_.push_back({std::move(name), std::move(content)});
        return *this;
    }

    // Local records go into the output while the matching directory records gather separately, to
    // be appended after the last entry and closed by the end record. For a.txt holding alpha, the
    // local record takes 30 + 5 + 5 = 40 bytes, so the directory starts at 40. It is 46 + 5 = 51
    // bytes long, and the 22 bytes of the end record bring the total to 113.
    Bytes Build() const {
        Bytes out, central;
        for (const auto& [name, content] : entries_) {
            // Taken before the header is written, because the directory record must point at the
            // start of the local record.
            uint32_t offset = static_cast<uint32_t>(out.size());
            uint32_t crc = platform::Cipher::Crc32(platform::AsBytes(content));
            auto size = static_cast<uint32_t>(content.size());
            Put32(out, 0x04034b50);
            Put16(out, 20), Put16(out, 0), Put16(out, 0), Put16(out, 0), Put16(out, 0x21);
            // The size goes in twice since the packed and unpacked lengths of a stored entry are
            // the same.
            Put32(out, crc), Put32(out, size), Put32(out, size);
            Put16(out, static_cast<uint16_t>(name.size())), Put16(out, 0);
            out.insert(out.end(), name.begin(), name.end());
            out.insert(out.end(), content.begin(), content.end());

            Put32(central, 0x02014b50);
            Put16(central, 0x0314), Put16(central, 20), Put16(central, 0), Put16(central, 0), Put16(central, 0);
            Put16(central, 0x21);
            Put32(central, crc), Put32(central, size), Put32(central, size);
            Put16(central, static_cast<uint16_t>(name.size())), Put16(central, 0), Put16(central, 0);
            Put16(central, 0), Put16(central, 0), Put32(central, 0), Put32(central, offset);
            central.insert(central.end(), name.begin(), name.end());
        }
        uint32_t centralOffset = static_cast<uint32_t>(out.size());
        out.insert(out.end(), central.begin(), central.end());
        Put32(out, 0x06054b50);
        Put16(out, 0), Put16(out, 0);
        // The entry count is also written twice, once for this disk and once for the whole
        // archive, and has 16 bits, so at most 65535 entries fit.
        Put16(out, static_cast<uint16_t>(entries_.size())), Put16(out, static_cast<uint16_t>(entries_.size()));
        Put32(out, static_cast<uint32_t>(central.size())), Put32(out, centralOffset), Put16(out, 0);
        return out;
    }

private:
    // Zip numbers are stored low byte first: 0x0314 becomes 14 03, and the 32-bit 0x04034b50
    // becomes 50 4b 03 04, which begins with the letters PK.
    static void Put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    static void Put32(Bytes& b, uint32_t v) {
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }
    std::vector<std::pair<std::string, std::string>> entries_;
};

TEST(ArchiveTest, GunzipRestoresWhatGzipPacked) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "catalogue line " + std::to_string(i) + "\n";
    auto packed = Archive::Gzip(ToBytes(text));
    ASSERT_TRUE(packed);
    auto unpacked = Archive::Gunzip(packed.value());
    ASSERT_TRUE(unpacked) << unpacked.error().message;
    EXPECT_EQ(platform::AsText(unpacked.value()), text);
}

TEST(ArchiveTest, GunzipJoinsConcatenatedMembers) {
    auto first = Archive::Gzip(ToBytes("first,")).value();
    auto second = Archive::Gzip(ToBytes("second")).value();
    // The gzip format allows several members in a row, and their contents belong together as one
    // stream.
    first.insert(first.end(), second.begin(), second.end());
    auto unpacked = Archive::Gunzip(first);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(platform::AsText(unpacked.value()), "first,second");
}

TEST(ArchiveTest, GunzipStopsAtTheCallersBound) {
    Bytes zeros(4u << 20, 0);
    auto packed = Archive::Gzip(zeros).value();
    // The bound is inclusive: 4194304 bytes pass with a bound of exactly that, and fail with one
    // byte less.
    EXPECT_TRUE(Archive::Gunzip(packed, zeros.size()));
    auto bounded = Archive::Gunzip(packed, zeros.size() - 1);
    ASSERT_FALSE(bounded);
    EXPECT_EQ(bounded.error().kind, engine::ErrorKind::Parse);
}

TEST(ArchiveTest, GunzipGrowsPastASizeHintThatIsTooSmall) {
    // The trailer read as a hint is the last member's: far too small for the first one here.
    auto packed = Archive::Gzip(Bytes(4u << 20, 'z')).value();
    auto tail = Archive::Gzip(ToBytes("tail")).value();
    packed.insert(packed.end(), tail.begin(), tail.end());
    auto unpacked = Archive::Gunzip(packed);
    ASSERT_TRUE(unpacked) << unpacked.error().message;
    // The last trailer announces 4 bytes while the whole result has 4194308, so the output must
    // grow and not be cut at the hint.
    ASSERT_EQ(unpacked->size(), (4u << 20) + 4);
    EXPECT_EQ(platform::AsText(Bytes(unpacked->end() - 4, unpacked->end())), "tail");
}

TEST(ArchiveTest, GunzipRefusesDamagedData) {
    auto packed = Archive::Gzip(ToBytes("some text that will be damaged")).value();
    // Flipping all eight bits changes the byte whatever its value was.
    packed[packed.size() / 2] ^= 0xFF;
    EXPECT_FALSE(Archive::Gunzip(packed));
    EXPECT_FALSE(Archive::Gunzip(ToBytes("not gzip at all")));
    auto empty = Archive::Gunzip({});
    ASSERT_FALSE(empty) << "nothing is no gzip member";
    EXPECT_EQ(empty.error().kind, engine::ErrorKind::Parse);
}

TEST(ArchiveTest, ExtractZipWritesEntriesBelowTheFolder) {
    zelto::test::TempDataDir dir;
    auto zip = ZipBuilder().Add("pp.html", "<html>policy</html>").Add("img/", "").Add("img/logo.png", "PNG").Build();
    auto written = Archive::ExtractZip(zip, dir.path() / "pp");
    ASSERT_TRUE(written) << written.error().message;
    // Only files are reported: the img/ entry makes a folder but does not count, so three entries
    // give two paths.
    EXPECT_EQ(written->size(), 2u);
    EXPECT_EQ(ReadFile(dir.path() / "pp" / "pp.html"), "<html>policy</html>");
    EXPECT_EQ(ReadFile(dir.path() / "pp" / "img" / "logo.png"), "PNG");
}

TEST(ArchiveTest, ExtractZipReadsFromAFile) {
    zelto::test::TempDataDir dir;
    auto zip = ZipBuilder().Add("a.txt", "alpha").Build();
    auto file = dir.Write("pp.zip", platform::AsText(zip));
    auto written = Archive::ExtractZip(file, dir.path() / "out");
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(ReadFile(dir.path() / "out" / "a.txt"), "alpha");
    EXPECT_FALSE(Archive::ExtractZip(dir.path() / "missing.zip", dir.path() / "out"));
}

TEST(ArchiveTest, ExtractZipRefusesEntriesThatLeaveTheFolderAndWritesNothing) {
    // The second name first descends and then climbs one level too far. The last two use
    // backslashes, which are ordinary name characters on POSIX systems but are refused all the
    // same.
    const char* hostile[] = {"../x", "a/../../x", "/tmp/zelto-absolute-x", "..\\x", "sub/..\\..\\x"};
    for (const char* name : hostile) {
        zelto::test::TempDataDir dir;
        // The target is one level below the fresh directory, so an escaping ../x would land in the
        // directory itself, where the check below looks for it.
        fs::path target = dir.path() / "target";
        // A harmless entry comes first: nothing at all may be written when a later one is refused.
        auto zip = ZipBuilder().Add("good.txt", "fine").Add(name, "escaped").Build();
        auto result = Archive::ExtractZip(zip, target);
        ASSERT_FALSE(result) << name;
        EXPECT_NE(result.error().message.find(name), std::string::npos) << result.error().message;
        EXPECT_FALSE(fs::exists(target / "good.txt")) << name;
        EXPECT_FALSE(fs::exists(dir.path() / "x")) << name;
        EXPECT_FALSE(fs::exists("/tmp/zelto-absolute-x"));
    }
}

TEST(ArchiveTest, ADamagedLaterEntryLeavesTheOldCopyAsItWas) {
    zelto::test::TempDataDir dir;
    fs::path target = dir.path() / "en-us_pp_";
    fs::create_directories(target);
    { std::ofstream(target / "pp.html") << "old page"; }
    { std::ofstream(target / "kept.css") << "old style"; }
    const std::string logo(3000, 'L');
    auto zip = ZipBuilder().Add("pp.html", "new page").Add("img/logo.png", logo).Build();
    auto damaged = zip;
    // The entry is stored uncompressed, so its content appears unchanged in the archive and can be
    // found by a plain search.
    auto body = std::search(damaged.begin(), damaged.end(), logo.begin(), logo.end());
    ASSERT_NE(body, damaged.end());
    body[2000] = 'X';  // the CRC no longer matches, found only once the entry has been read

    auto failed = Archive::ExtractZip(damaged, target);
    ASSERT_FALSE(failed);
    EXPECT_EQ(ReadFile(target / "pp.html"), "old page");
    EXPECT_FALSE(fs::exists(target / "img"));
    std::vector<fs::path> beside;
    for (const auto& entry : fs::directory_iterator(dir.path())) beside.push_back(entry.path().filename());
    // The parent folder is listed as well, because a leftover from unpacking could lie next to the
    // target and not inside it.
    EXPECT_EQ(beside, std::vector<fs::path>{"en-us_pp_"}) << "no scratch folder is left behind";

    auto written = Archive::ExtractZip(zip, target);
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(ReadFile(target / "pp.html"), "new page");
    EXPECT_EQ(ReadFile(target / "img" / "logo.png"), logo);
    EXPECT_EQ(ReadFile(target / "kept.css"), "old style") << "files of other names stay";
    // The returned paths are the final ones below the target, in archive order, and include a file
    // that replaced an older one.
    EXPECT_EQ(*written, (std::vector<fs::path>{target / "pp.html", target / "img" / "logo.png"}));
}

TEST(ArchiveTest, AnEntryThatClashesWithTheOldCopyChangesNothing) {
    struct Case {
        const char* what;
        bool oldImgIsFolder;
        const char* entry;
    } cases[] = {
        {"a file where a folder is", true, "img"},
        {"a folder needed where a file is", false, "img/logo.png"},
    };
    for (const auto& c : cases) {
        zelto::test::TempDataDir dir;
        fs::path target = dir.path() / "pp";
        fs::create_directories(target);
        if (c.oldImgIsFolder)
            fs::create_directories(target / "img");
        else
            std::ofstream(target / "img") << "old file";
        { std::ofstream(target / "pp.html") << "old page"; }
        // The page comes before the clashing entry. Were the clash noticed only while files are
        // being put in place, the old page would already be lost.
        auto zip = ZipBuilder().Add("pp.html", "new page").Add(c.entry, "new bytes").Build();
        EXPECT_FALSE(Archive::ExtractZip(zip, target)) << c.what;
        EXPECT_EQ(ReadFile(target / "pp.html"), "old page") << c.what;
        EXPECT_EQ(fs::is_directory(target / "img"), c.oldImgIsFolder) << c.what;
    }
}

TEST(ArchiveTest, ANameHeldTwiceIsUnpackedOnceWithTheLaterBytes) {
    zelto::test::TempDataDir dir;
    auto zip = ZipBuilder().Add("pp.html", "first").Add("pp.html", "second").Build();
    auto written = Archive::ExtractZip(zip, dir.path() / "pp");
    ASSERT_TRUE(written) << written.error().message;
    // The list holds each path once, although the archive has two entries for it.
    EXPECT_EQ(written->size(), 1u);
    EXPECT_EQ(ReadFile(dir.path() / "pp" / "pp.html"), "second");
}

TEST(ArchiveTest, ExtractZipDoesNotFollowALinkOutOfTheFolder) {
    zelto::test::TempDataDir dir;
    fs::create_directories(dir.path() / "target");
    fs::create_directories(dir.path() / "outside");
    // The entry link/x has no parent step, so its name alone looks harmless. Only the state of the
    // disk shows that it leads outside.
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "target" / "link");
    auto zip = ZipBuilder().Add("link/x", "escaped").Build();
    EXPECT_FALSE(Archive::ExtractZip(zip, dir.path() / "target"));
    EXPECT_FALSE(fs::exists(dir.path() / "outside" / "x"));
}

TEST(ArchiveTest, ExtractZipRefusesContentsAboveTheBound) {
    zelto::test::TempDataDir dir;
    auto zip = ZipBuilder().Add("big.bin", std::string(4096, 'b')).Build();
    // The entry unpacks to 4096 bytes against a bound of 1024.
    EXPECT_FALSE(Archive::ExtractZip(zip, dir.path(), 1024));
    EXPECT_FALSE(fs::exists(dir.path() / "big.bin"));
}

TEST(ArchiveTest, ExtractZipRefusesWhatIsNotAZip) {
    zelto::test::TempDataDir dir;
    // The text shares its first two letters with a real zip but has no end record to start from.
    auto result = Archive::ExtractZip(ToBytes("PK but not really"), dir.path());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, engine::ErrorKind::Parse);
}

}  // namespace
