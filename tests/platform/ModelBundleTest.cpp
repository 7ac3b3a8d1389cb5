/*
 * Builds small .glb files in memory, either through sim::BundleWriter or by hand from JSON text
 * and raw bytes, and checks what ModelBundle makes of them. Well-formed bundles are listed, turned
 * into scene objects and unloaded; malformed ones must be refused, in several cases with a message
 * that names the broken rule. The cache tests serve the same bytes from a local HTTP server and
 * step a scene until the request is done, then look at the bundle, the stored file and the number
 * of requests. Checksums are taken from the exact bytes served, so each test builds its bundle
 * once and reuses it.
 */
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "platform/BundleCache.h"
#include "platform/Cipher.h"
#include "platform/ModelBundle.h"
#include "sim/BundleWriter.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::BundleCache;
using platform::ModelBundle;
using zelto::test::ScriptedAnswer;

// Gives the PNG bytes of a w by h texture. Width and height differ in the flag picture so that a
// swapped pair would show in the width check.
std::vector<uint8_t> Png(int w, int h) {
    engine::Texture2D t(w, h);
    return t.EncodeToPNG().value();
}

// Two nodes carry fonts and one image is added last. The tests compare whole lists, so an extra or
// reordered asset makes them fail.
std::vector<uint8_t> CharacterSetBundle() {
    sim::BundleWriter writer;
    int a = writer.AddNode("Regular");
    EXPECT_TRUE(writer.AddComponent(a, "FontAsset", "NotoSans-Regular"));
    int b = writer.AddNode("Bold");
    EXPECT_TRUE(writer.AddComponent(b, "FontAsset", "NotoSans-Bold"));
    // A component of another type on a font node: its name must stay out of the font list, which
    // shows that the type decides and not the mere presence of a component.
    EXPECT_TRUE(writer.AddComponent(b, "Light", "not a font"));
    writer.AddImage("us", Png(3, 2));
    return writer.ToGlb();
}

// Turns bundle bytes into a string for HTTP bodies and files. The iterator pair copies by length,
// so zero bytes inside a .glb do not end the text early.
std::string AsString(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(ModelBundleTest, ListsPicturesByNameAndFontAssetsFromNodeExtras) {
    auto bundle = ModelBundle::LoadFromMemory(CharacterSetBundle());
    ASSERT_TRUE(bundle) << bundle.error().message;
    // The picture comes first although both nodes were added before it, so the order is by kind of
    // asset and not by order of writing.
    EXPECT_EQ(bundle.value()->GetAllAssetNames(),
              (std::vector<std::string>{"us", "NotoSans-Regular", "NotoSans-Bold"}));
    EXPECT_EQ(bundle.value()->FontAssetNames(), (std::vector<std::string>{"NotoSans-Regular", "NotoSans-Bold"}));
    auto flag = bundle.value()->LoadImage("us");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->width(), 3);
    EXPECT_EQ(bundle.value()->LoadImage("NotoSans-Bold"), nullptr) << "a font is no picture";
    EXPECT_EQ(bundle.value()->TypeOf("missing"), std::nullopt);

    // The picture was taken before this call; from here on the bundle hands out nothing, while
    // flag keeps its own hold on the texture.
    bundle.value()->Unload(false);
    EXPECT_EQ(bundle.value()->LoadImage("us"), nullptr);
    EXPECT_EQ(flag->width(), 3) << "what was taken stays with its holder";
}

TEST(ModelBundleTest, RefusesWhatIsNoBundleAndNeverReadsOutsideFiles) {
    EXPECT_FALSE(ModelBundle::LoadFromMemory(platform::AsBytes("not a bundle")));
    // The first half still starts with the header of the whole file, so looking at the opening
    // bytes alone would not be enough to refuse it.
    auto truncated = CharacterSetBundle();
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(ModelBundle::LoadFromMemory(truncated));

    // A glTF whose buffer points at a file beside the program: refused, not read.
    zelto::test::TempDataDir dir;
    // The file holds just the 16 bytes that the JSON declares, so a refusal cannot be put down to
    // a wrong size or a missing file.
    dir.Write("secret.bin", std::string(16, 'x'));
    std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":16,"uri":")" +
                       (dir.path() / "secret.bin").string() + R"("}]})";
    while (json.size() % 4) json += ' ';
    std::vector<uint8_t> glb;
    // Numbers in a .glb are little-endian, lowest byte first: put32(2) appends 02 00 00 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) glb.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(sim::BundleWriter::kMagic);
    put32(2);
    // The total length counts the 12-byte file header, the 8-byte chunk header and the JSON, which
    // was padded with spaces because chunks must end on a multiple of four.
    put32(static_cast<uint32_t>(12 + 8 + json.size()));
    put32(static_cast<uint32_t>(json.size()));
    put32(sim::BundleWriter::kJsonChunk);
    glb.insert(glb.end(), json.begin(), json.end());
    auto outside = ModelBundle::LoadFromMemory(glb);
    ASSERT_FALSE(outside);
    // The file is there: the bundle reader was told that no file exists.
    EXPECT_NE(outside.error().message.find("File not found"), std::string::npos) << outside.error().message;
}

// A table of two parts: a top (one box) and, below it, a leg node with two boxes in two materials, one of
// them with a shader of its own; the leg carries a collider and a component type nobody knows.
std::vector<uint8_t> TableBundle() {
    sim::BundleWriter writer;
    writer.AddMaterial("oak", glm::vec4(0.8f, 0.6f, 0.4f, 1), 0.25f, 0.75f);
    int steel = writer.AddMaterial("steel", glm::vec4(0.5f, 0.5f, 0.5f, 1));
    // The tint has only three numbers on purpose; the material must come out with an alpha of 1.
    EXPECT_TRUE(writer.SetMaterialExtras(
        steel, R"({"shader":"Custom/Metal","keywords":["_SHINY"],"floats":{"_Bump":2},"colors":{"_Tint":[1,0,0]}})"));
    int top = writer.AddNode("Table");
    // The box is given by size and centre: 0.04 high around y = 0.73, so its upper face lies at
    // 0.73 + 0.02 = 0.75, the height the test expects.
    writer.AddBox(top, {1.2f, 0.04f, 0.8f}, {0, 0.73f, 0}, "oak");
    int legs = writer.AddNode("Legs", top);
    // Position, rotation and scale each get a value other than the default, so a part lost on the
    // way from file to scene is noticed.
    writer.SetTransform(legs, {0.1f, 0, 0}, glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)), {1, 2, 1});
    // Centred at half its height, the leg stands on y = 0 and ends at 0.71. In x the pair reaches
    // from -0.5 - 0.02 = -0.52 to 0.52.
    writer.AddBox(legs, {0.04f, 0.71f, 0.04f}, {-0.5f, 0.355f, 0}, "oak");
    writer.AddBox(legs, {0.04f, 0.71f, 0.04f}, {0.5f, 0.355f, 0}, "steel");
    EXPECT_TRUE(writer.AddComponent(legs, "BoxCollider", "hit", R"({"center":[0,0.5,0],"size":[1,1,0.1]})"));
    // The type is unknown to the loader, which must skip it, mention it in the log and still build
    // the rest of the node. The code text is plain data here.
    EXPECT_TRUE(writer.AddComponent(legs, "ScriptThatRuns", "evil", R"({"code":"rm -rf /"})"));
    writer.AddImage("swatch", Png(2, 2));
    return writer.ToGlb();
}

TEST(ModelBundleTest, BuildsTheFirstModelAsATreeOfSharedMeshesAndMaterials) {
    zelto::test::SteppedScene stepped;
    // Captures from before the load, so the message about the unknown component is caught whether
    // loading or instantiating writes it.
    zelto::test::LogCapture log;
    auto loaded = ModelBundle::LoadFromMemory(TableBundle());
    ASSERT_TRUE(loaded) << loaded.error().message;
    auto& bundle = *loaded.value();
    EXPECT_EQ(bundle.GetAllAssetNames(), (std::vector<std::string>{"Table", "swatch"})) << "models come first";
    EXPECT_EQ(bundle.TypeOf("Table"), ModelBundle::AssetType::Model);
    EXPECT_EQ(bundle.TypeOf("Legs"), std::nullopt) << "only root nodes are models";

    auto& parent = stepped.Create("Container");
    engine::GameObject* table = bundle.InstantiateModel("Table", stepped.scene(), &parent.transform());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->transform().parent(), &parent.transform());
    auto* topMesh = table->GetComponent<engine::MeshFilter>();
    ASSERT_NE(topMesh, nullptr);
    EXPECT_NEAR(topMesh->sharedMesh->bounds().max().y, 0.75f, 1e-5f);

    ASSERT_EQ(table->transform().childCount(), 1);
    auto& legs = table->transform().GetChild(0)->gameObject();
    EXPECT_EQ(legs.name(), "Legs");
    EXPECT_NEAR(legs.transform().localPosition().x, 0.1f, 1e-5f);
    EXPECT_NEAR(legs.transform().localScale().y, 2.f, 1e-5f);
    // glm::angle gives radians, hence the conversion before comparing with the 90 degrees that
    // were written.
    EXPECT_NEAR(glm::degrees(glm::angle(legs.transform().localRotation())), 90.f, 1e-3f);
    auto* mesh = legs.GetComponent<engine::MeshFilter>()->sharedMesh.get();
    EXPECT_EQ(mesh->subMeshCount(), 2) << "one sub-mesh per primitive";
    EXPECT_EQ(mesh->normals.size(), mesh->vertices.size());
    // Mesh bounds are in the node's own space: the y scale of 2 is kept in the transform, so the
    // top stays at 0.71 and does not become 1.42.
    engine::Bounds b = mesh->bounds();
    EXPECT_NEAR(b.min().x, -0.52f, 1e-5f);
    EXPECT_NEAR(b.max().x, 0.52f, 1e-5f);
    EXPECT_NEAR(b.max().y, 0.71f, 1e-5f);

    auto* renderer = legs.GetComponent<engine::MeshRenderer>();
    // Materials follow the order of the primitives, oak and then steel, because the entry at an
    // index dresses the sub-mesh at that index.
    ASSERT_EQ(renderer->sharedMaterials.size(), 2u);
    const auto& oak = *renderer->sharedMaterials[0];
    EXPECT_EQ(oak.shader, "Standard");
    EXPECT_EQ(oak.color(), glm::vec4(0.8f, 0.6f, 0.4f, 1));
    EXPECT_FLOAT_EQ(oak.GetFloat("_Metallic"), 0.25f);
    // Glossiness is the reverse of glTF roughness: 1 - 0.75 = 0.25. That it equals the metallic
    // value above is chance.
    EXPECT_FLOAT_EQ(oak.GetFloat("_Glossiness"), 0.25f);
    const auto& steel = *renderer->sharedMaterials[1];
    EXPECT_EQ(steel.shader, "Custom/Metal");
    EXPECT_TRUE(steel.IsKeywordEnabled("_SHINY"));
    EXPECT_FLOAT_EQ(steel.GetFloat("_Bump"), 2.f);
    EXPECT_EQ(steel.GetColor("_Tint"), glm::vec4(1, 0, 0, 1));
    // Compares pointers, not colours: the top and the first leg must hold the very same oak
    // object.
    EXPECT_EQ(table->GetComponent<engine::MeshRenderer>()->sharedMaterials[0], renderer->sharedMaterials[0])
        << "one material per glTF material, shared by the renderers";

    auto* collider = legs.GetComponent<engine::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->size, glm::vec3(1, 1, 0.1f));
    // Asking for the base class counts components of whatever type, so a placeholder for the
    // unknown one would raise the number to five.
    EXPECT_EQ(legs.GetComponents<engine::Component>().size(), 4u)
        << "transform, mesh, renderer and collider: nothing for the unknown type";
    EXPECT_TRUE(log.Contains("ScriptThatRuns"));

    // A second copy shares the mesh; after unloading, copies stay and no new one is made.
    engine::GameObject* again = bundle.InstantiateModel("Table", stepped.scene());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetComponent<engine::MeshFilter>()->sharedMesh, topMesh->sharedMesh);
    bundle.Unload(false);
    EXPECT_EQ(bundle.InstantiateModel("Table", stepped.scene()), nullptr);
    // The top is a single box: six faces of two triangles each make 12. Reading them after the
    // unload shows that the mesh data is still there.
    EXPECT_EQ(topMesh->sharedMesh->triangleCount(), 12u);
}

TEST(ModelBundleTest, ABundleLoadedAgainDrawsTheMeshesInMemoryButHasMaterialsOfItsOwn) {
    zelto::test::SteppedScene stepped;
    // The two bundles come from separate byte buffers, so an equal mesh pointer later on cannot
    // stem from a shared bundle object.
    auto first = ModelBundle::LoadFromMemory(TableBundle());
    auto second = ModelBundle::LoadFromMemory(TableBundle());
    ASSERT_TRUE(first && second);
    engine::GameObject* a = first.value()->InstantiateModel("Table", stepped.scene());
    engine::GameObject* b = second.value()->InstantiateModel("Table", stepped.scene());
    ASSERT_TRUE(a && b);
    // Returns the shared pointer itself, so the comparisons below ask for the same object and not
    // for equal geometry.
    auto meshOf = [](engine::GameObject& go) { return go.GetComponent<engine::MeshFilter>()->sharedMesh; };
    auto& legsA = a->transform().GetChild(0)->gameObject();
    auto& legsB = b->transform().GetChild(0)->gameObject();
    EXPECT_EQ(meshOf(*a), meshOf(*b));
    EXPECT_EQ(meshOf(legsA), meshOf(legsB));
    // Guards the two checks above: they would also pass if every node were given one and the same
    // mesh.
    EXPECT_NE(meshOf(*a), meshOf(legsA));
    // The app tints a placement's materials: the other placement keeps its own.
    auto& oakA = legsA.GetComponent<engine::MeshRenderer>()->sharedMaterials[0];
    auto& oakB = legsB.GetComponent<engine::MeshRenderer>()->sharedMaterials[0];
    EXPECT_NE(oakA, oakB);
    // Changes the material in place. Had the two placements shared it, the oak of the second would
    // turn red as well.
    oakA->SetColor("_Color", glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(oakB->color(), glm::vec4(0.8f, 0.6f, 0.4f, 1));
}

// A .glb of the given JSON text and BIN chunk, made by hand as a broken or hostile file would be.
std::vector<uint8_t> Glb(std::string json, const std::vector<uint8_t>& bin) {
    while (json.size() % 4) json += ' ';
    std::vector<uint8_t> out;
    // Same little-endian writer as in the outside-file test, here for a file that may also have a
    // binary chunk.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(sim::BundleWriter::kMagic);
    put32(2);
    // The BIN chunk counts only when there is one. With 40 bytes of JSON and 8 of BIN the total is
    // 12 + 8 + 40 + 8 + 8 = 76.
    put32(static_cast<uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
    put32(static_cast<uint32_t>(json.size()));
    put32(sim::BundleWriter::kJsonChunk);
    out.insert(out.end(), json.begin(), json.end());
    // Without binary data the file ends after the JSON; an empty BIN chunk is not written, which
    // matches the length given above.
    if (bin.empty()) return out;
    put32(static_cast<uint32_t>(bin.size()));
    put32(sim::BundleWriter::kBinChunk);
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

// Rewrites the JSON chunk of a .glb.
std::vector<uint8_t> WithJson(const std::vector<uint8_t>& glb, const std::string& from, const std::string& to) {
    // Takes the file apart, replaces the first occurrence of a text and lets Glb put it together
    // again, so the chunk and total lengths fit the new JSON. The binary part goes through
    // unchanged.
    auto chunks = sim::ReadGlbChunks(glb);
    EXPECT_TRUE(chunks);
    std::string json = chunks.value().json;
    auto at = json.find(from);
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_NE(at, std::string::npos) << from;
    // replace throws when given npos, so a text that was not found is reported above and the JSON
    // stays as it was.
    if (at != std::string::npos) json.replace(at, from.size(), to);
    return Glb(json, chunks.value().bin);
}

TEST(ModelBundleTest, AccessorsThatPointOutsideTheirBufferAreRefused) {
    sim::BundleWriter writer;
    writer.AddBox(writer.AddNode("Box"), {1, 1, 1}, {0, 0.5f, 0}, "plain");
    auto glb = writer.ToGlb();
    // The untouched file loads, so the refusals further down are due to the edited accessor.
    ASSERT_TRUE(ModelBundle::LoadFromMemory(glb));
    auto json = sim::ReadGlbChunks(glb).value().json;
    // The first accessor's "count" grown far beyond its buffer view, and "byteOffset" past its end.
    auto count = json.find("\"count\":");
    ASSERT_NE(count, std::string::npos);
    // Cuts out the key with its number, up to the next comma or closing brace: from
    // "count":24,"max" it would take "count":24. The whole piece is then replaced.
    std::string countText = json.substr(count, json.find_first_of(",}", count) - count);
    for (const std::string& broken :
         {std::string("\"count\":100000000"), std::string("\"count\":3,\"byteOffset\":99999")}) {
        // Both edits reach too far in different ways: the first by the number of elements, the
        // second with a small count but a start far behind the data.
        auto bundle = ModelBundle::LoadFromMemory(WithJson(glb, countText, broken));
        EXPECT_FALSE(bundle) << broken;
    }
}

TEST(ModelBundleTest, ViewsAndPicturesThatReachPastTheirBufferAreRefused) {
    // The opening shared by the cases declares a buffer of 8 bytes and ends in a comma; each rest
    // supplies the remaining keys and the closing brace.
    const std::string head = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":8}],)";
    // Each case breaks the limit of 8 bytes in its own way: by length alone, by start alone, or by
    // their sum, as 4 + 8 = 12. The last view is used by no picture, so views must be checked even
    // when nothing refers to them.
    struct Case {
        const char* what;
        std::string rest;
    } cases[] = {
        {"picture view longer than the buffer",
         R"("bufferViews":[{"buffer":0,"byteLength":65536}],"images":[{"name":"x","bufferView":0,"mimeType":"image/png"}]})"},
        {"picture view starting past the buffer",
         R"("bufferViews":[{"buffer":0,"byteOffset":4096,"byteLength":4}],"images":[{"name":"x","bufferView":0,"mimeType":"image/png"}]})"},
        {"unused view past the buffer", R"("bufferViews":[{"buffer":0,"byteOffset":4,"byteLength":8}]})"},
    };
    for (const auto& c : cases) {
        auto bundle = ModelBundle::LoadFromMemory(Glb(head + c.rest, std::vector<uint8_t>(8, 0x89)));
        ASSERT_FALSE(bundle) << c.what;
        // The wording matters: the bytes are no real picture either, and a refusal for that reason
        // must not pass for a range check.
        EXPECT_NE(bundle.error().message.find("outside its buffer"), std::string::npos) << bundle.error().message;
    }
    // The counterpart at the edge: 4 + 4 = 8 ends exactly with the buffer and is accepted. The
    // name is listed although four equal bytes are no PNG, so loading does not depend on a picture
    // that can be decoded.
    auto inside = ModelBundle::LoadFromMemory(Glb(
        head +
            R"("bufferViews":[{"buffer":0,"byteOffset":4,"byteLength":4}],"images":[{"name":"x","bufferView":0,"mimeType":"image/png"}]})",
        std::vector<uint8_t>(8, 0x89)));
    ASSERT_TRUE(inside) << inside.error().message;
    EXPECT_EQ(inside.value()->GetAllAssetNames(), std::vector<std::string>{"x"});
}

TEST(ModelBundleTest, NodeGraphsThatAreNoPlainTreesAreRefused) {
    // One node that is twice its own child once made every walk of the tree exponential.
    std::string deep = R"({"asset":{"version":"2.0"},"nodes":[)";
    // Makes a chain in which node i has node i + 1 as its only child. Nodes 0 to 69 come from the
    // loop and the leaf added afterwards is node 70, so the last index is valid and only the depth
    // is at fault.
    for (int i = 0; i < 70; ++i)
        deep += (i ? "," : "") + std::string(R"({"children":[)") + std::to_string(i + 1) + "]}";
    deep += R"(,{"name":"Leaf"}],"scenes":[{"nodes":[0]}]})";
    // The expected message ties each graph to its own rule. In the cycle of two, for example, each
    // node is a child just once and never its own, so only a check of the ancestors can find it.
    struct Case {
        const char* what;
        std::string json;
        const char* message;
    } cases[] = {
        {"own child twice", R"({"asset":{"version":"2.0"},"nodes":[{"name":"Loop","children":[0,0]}]})", "own child"},
        {"child of two nodes",
         R"({"asset":{"version":"2.0"},"nodes":[{"children":[2]},{"children":[2]},{"name":"Leaf"}]})",
         "child more than once"},
        {"same child twice", R"({"asset":{"version":"2.0"},"nodes":[{"children":[1,1]},{"name":"Leaf"}]})",
         "child more than once"},
        {"cycle of two", R"({"asset":{"version":"2.0"},"nodes":[{"children":[1]},{"children":[0]}]})", "ancestor"},
        {"seventy deep", deep, "deeper than"},
    };
    for (const auto& c : cases) {
        // These graphs have no buffers, so the empty vector leaves the BIN chunk out.
        auto bundle = ModelBundle::LoadFromMemory(Glb(c.json, {}));
        ASSERT_FALSE(bundle) << c.what;
        EXPECT_NE(bundle.error().message.find(c.message), std::string::npos)
            << c.what << ": " << bundle.error().message;
    }
}

TEST(ModelBundleTest, OnlyPathsBelowTheFolderAreInside) {
    zelto::test::TempDataDir dir;
    // Paths are judged after their dots are resolved: sub/../a.glb ends up inside, sub/../../a.glb
    // one level above. The folder itself does not count as being inside. None of the files is
    // created, so the answer must not need them to exist.
    struct Case {
        const char* path;
        bool inside;
    };
    for (const Case& c :
         {Case{"a.glb", true}, Case{"sub/a.glb", true}, Case{"sub/../a.glb", true}, Case{"../a.glb", false},
          Case{"sub/../../a.glb", false}, Case{".", false}, Case{"/etc/passwd", false}}) {
        // An absolute path is taken as it stands; the others are joined to the folder first.
        std::filesystem::path candidate = std::filesystem::path(c.path).is_absolute() ? c.path : dir.path() / c.path;
        EXPECT_EQ(ModelBundle::IsInsideFolder(dir.path(), candidate), c.inside) << c.path;
    }
}

// Gives the cache tests a loaded scene and an HTTP server of their own. Requests advance only
// while the scene is stepped, which Load does for them.
class BundleCacheTest : public ::testing::Test {
protected:
    BundleCacheTest() { scene.Load(); }

    // Starts a request and steps the scene until it is done. A request that never finishes fails
    // the test here but is still returned. With crc left at 0 the content is accepted without a
    // checksum to match.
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
    // Counted before version 4 is asked for, since that load goes to the server again.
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
    // One failure from each stage: the server refuses, the download succeeds but is no bundle, and
    // a good bundle has a checksum one off the real one.
    const Case cases[] = {
        {"/gone.glb", 0, "404"},
        {"/junk.glb", 0, "bundle"},
        {"/cs.glb", platform::Cipher::Crc32(glb) + 1, "CRC"},
    };
    for (const auto& c : cases) {
        auto r = Load(c.path, 1, c.crc);
        EXPECT_NE(r->error().find(c.error), std::string::npos) << c.path << ": " << r->error();
        EXPECT_EQ(r->assetBundle(), nullptr);
        // Checked for each failure, because a stored bad file would be served again on the next
        // load of that version.
        EXPECT_FALSE(BundleCache::IsVersionCached(server.Url(c.path), 1));
    }
    // Same address and version as the failed case, now with the right checksum: an earlier failure
    // does not stand in the way of a later try.
    auto checked = Load("/cs.glb", 1, platform::Cipher::Crc32(glb));
    EXPECT_TRUE(checked->error().empty()) << checked->error();
}

TEST_F(BundleCacheTest, AStoredCopyIsCheckedAgainstTheChecksumWhenRead) {
    auto glb = TableBundle();
    uint32_t crc = platform::Cipher::Crc32(glb);
    server.Answer("/table.glb", ScriptedAnswer::Status(200, AsString(glb)));
    ASSERT_TRUE(Load("/table.glb", 2, crc)->error().empty());
    // The stored file is spoilt on the phone: it is not loaded but fetched again.
    {
        // The replacement is itself a well-formed bundle, so only the checksum can tell it from
        // the real one. The inner block closes the stream, which puts the bytes on disk before the
        // next load reads them.
        std::ofstream spoil(BundleCache::FileFor(server.Url("/table.glb"), 2), std::ios::binary | std::ios::trunc);
        spoil << AsString(CharacterSetBundle());
    }
    auto again = Load("/table.glb", 2, crc);
    EXPECT_TRUE(again->error().empty()) << again->error();
    EXPECT_FALSE(again->fromCache());
    // The character set has no model called Table, so this proves that the content came from the
    // server and not from the spoilt file.
    EXPECT_EQ(again->assetBundle()->TypeOf("Table"), ModelBundle::AssetType::Model);
    EXPECT_EQ(again->assetBundle()->name, "table.glb");
    EXPECT_EQ(server.Requests("/table.glb").size(), 2u);
}

TEST_F(BundleCacheTest, ABuiltInFileIsReadAtOnceAndCheckedToo) {
    auto glb = TableBundle();
    scene.WriteResource("Bundles/table.glb", AsString(glb));
    auto file = scene.resourcesDir() / "Bundles" / "table.glb";
    auto ok = BundleCache::LoadFromFile(file, platform::Cipher::Crc32(glb));
    // No frame is stepped in between: reading a local file has to be finished when the call
    // returns.
    EXPECT_TRUE(ok->isDone());
    EXPECT_TRUE(ok->error().empty()) << ok->error();
    EXPECT_EQ(ok->assetBundle()->name, "table.glb");
    EXPECT_EQ(BundleCache::LoadFromFile(file, 1)->error(), "CRC Mismatch");
    // A missing file still yields a request object whose error is filled in, so callers handle it
    // like a failed download.
    EXPECT_FALSE(BundleCache::LoadFromFile(scene.resourcesDir() / "missing.glb")->error().empty());
}

}  // namespace
