#include "platform/BundleCache.h"
#include "platform/Cipher.h"
#include "platform/ModelBundle.h"
#include "sim/BundleWriter.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::BundleCache;
using platform::ModelBundle;
using zelto::test::ScriptedAnswer;

std::vector<uint8_t> Png(int w, int h) {
    engine::Texture2D t(w, h);
    return t.EncodeToPNG().value();
}

std::vector<uint8_t> CharacterSetBundle() {
    sim::BundleWriter writer;
    int a = writer.AddNode("Regular");
    EXPECT_TRUE(writer.AddComponent(a, "FontAsset", "NotoSans-Regular"));
    int b = writer.AddNode("Bold");
    EXPECT_TRUE(writer.AddComponent(b, "FontAsset", "NotoSans-Bold"));
    EXPECT_TRUE(writer.AddComponent(b, "Light", "not a font"));
    writer.AddImage("us", Png(3, 2));
    return writer.ToGlb();
}

std::string AsString(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(ModelBundleTest, ListsPicturesByNameAndFontAssetsFromNodeExtras) {
    auto bundle = ModelBundle::LoadFromMemory(CharacterSetBundle());
    ASSERT_TRUE(bundle) << bundle.error().message;
    EXPECT_EQ(bundle.value()->GetAllAssetNames(),
              (std::vector<std::string>{"us", "NotoSans-Regular", "NotoSans-Bold"}));
    EXPECT_EQ(bundle.value()->FontAssetNames(), (std::vector<std::string>{"NotoSans-Regular", "NotoSans-Bold"}));
    auto flag = bundle.value()->LoadImage("us");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->width(), 3);
    EXPECT_EQ(bundle.value()->LoadImage("NotoSans-Bold"), nullptr) << "a font is no picture";
    EXPECT_EQ(bundle.value()->TypeOf("missing"), std::nullopt);

    bundle.value()->Unload(false);
    EXPECT_EQ(bundle.value()->LoadImage("us"), nullptr);
    EXPECT_EQ(flag->width(), 3) << "what was taken stays with its holder";
}

TEST(ModelBundleTest, RefusesWhatIsNoBundleAndNeverReadsOutsideFiles) {
    EXPECT_FALSE(ModelBundle::LoadFromMemory(platform::AsBytes("not a bundle")));
    auto truncated = CharacterSetBundle();
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(ModelBundle::LoadFromMemory(truncated));

    // A glTF whose buffer points at a file beside the program: refused, not read.
    zelto::test::TempDataDir dir;
    dir.Write("secret.bin", std::string(16, 'x'));
    std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":16,"uri":")" +
                       (dir.path() / "secret.bin").string() + R"("}]})";
    while (json.size() % 4) json += ' ';
    std::vector<uint8_t> glb;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) glb.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(sim::BundleWriter::kMagic);
    put32(2);
    put32(static_cast<uint32_t>(12 + 8 + json.size()));
    put32(static_cast<uint32_t>(json.size()));
    put32(sim::BundleWriter::kJsonChunk);
    glb.insert(glb.end(), json.begin(), json.end());
    auto outside = ModelBundle::LoadFromMemory(glb);
    ASSERT_FALSE(outside);
    // The file is there: the bundle reader was told that no file exists.
    EXPECT_NE(outside.error().message.find("File not found"), std::string::npos) << outside.error().message;
}

class BundleCacheTest : public ::testing::Test {
protected:
    BundleCacheTest() { scene.Load(); }

    std::shared_ptr<platform::BundleRequest> Load(const std::string& path, int version, uint32_t crc = 0) {
        auto r = BundleCache::LoadFromCacheOrDownload(server.Url(path), version, crc);
        EXPECT_TRUE(scene.RunUntilReal([&] { return r->isDone(); }));
        return r;
    }

    zelto::test::SteppedScene scene;
    zelto::test::LocalHttpServer server;
};

TEST_F(BundleCacheTest, AStoredVersionIsReadWithoutAskingAgain) {
    server.Answer("/cs.glb", ScriptedAnswer::Status(200, AsString(CharacterSetBundle())));
    auto first = Load("/cs.glb", 3);
    ASSERT_TRUE(first->error().empty()) << first->error();
    EXPECT_FALSE(first->fromCache());
    EXPECT_FLOAT_EQ(first->progress(), 1.f);
    EXPECT_EQ(first->assetBundle()->FontAssetNames().size(), 2u);
    EXPECT_TRUE(BundleCache::IsVersionCached(server.Url("/cs.glb"), 3));
    EXPECT_TRUE(BundleCache::FileFor(server.Url("/cs.glb"), 3).string().starts_with(BundleCache::Folder().string()));

    auto again = Load("/cs.glb", 3);
    EXPECT_TRUE(again->fromCache());
    EXPECT_EQ(server.Requests("/cs.glb").size(), 1u);

    auto newer = Load("/cs.glb", 4);
    EXPECT_FALSE(newer->fromCache());
    EXPECT_FALSE(BundleCache::IsVersionCached(server.Url("/cs.glb"), 3)) << "a newer version replaces the old";
}

TEST_F(BundleCacheTest, FailuresCarryTheirReasonAndStoreNothing) {
    auto glb = CharacterSetBundle();
    server.Answer("/cs.glb", ScriptedAnswer::Status(200, AsString(glb)));
    server.Answer("/gone.glb", ScriptedAnswer::Status(404));
    server.Answer("/junk.glb", ScriptedAnswer::Status(200, "junk"));
    struct Case {
        const char* path;
        uint32_t crc;
        const char* error;
    };
    const Case cases[] = {
        {"/gone.glb", 0, "404"},
        {"/junk.glb", 0, "bundle"},
        {"/cs.glb", platform::Cipher::Crc32(glb) + 1, "CRC"},
    };
    for (const auto& c : cases) {
        auto r = Load(c.path, 1, c.crc);
        EXPECT_NE(r->error().find(c.error), std::string::npos) << c.path << ": " << r->error();
        EXPECT_EQ(r->assetBundle(), nullptr);
        EXPECT_FALSE(BundleCache::IsVersionCached(server.Url(c.path), 1));
    }
    auto checked = Load("/cs.glb", 1, platform::Cipher::Crc32(glb));
    EXPECT_TRUE(checked->error().empty()) << checked->error();
}

}  // namespace
