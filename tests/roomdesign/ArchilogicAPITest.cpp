/*
 * Checks the requests and replies of the furnishing service on two levels. The record tests turn
 * request objects into JSON and reply text into records without a network, comparing exact text
 * where key order and omitted members matter. The fixture tests send the same dining room request
 * through Apicall to a local server with scripted answers, and stepping the scene lets the
 * callbacks run. The fixture replaces the shared api object, because Apicall takes its address and
 * keys from the settings held there.
 */
#include "roomdesign/ArchilogicAPI.h"

#include "roomdesign/RuderovER.h"

#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

using namespace Archilogic;
using platform::HttpMethod;

// A dining room of 3 m by 4 m with one window: the request room design sends.
RequestObj<Params> DiningRequest() {
    Params p;
    // The second argument ends up under the key exclude, so these types are the ones named as
    // excluded in the template.
    p.template_ = Template("dining", {"dining_table", "dining_chair", "pendant_lamp"});
    p.furniture = {Furniture1("dining_table", 1), Furniture1("dining_chair", 4)};
    // The outline must be closed: four corners are given as five points, the last equal to the
    // first. The final number is the room height.
    Shape outline("polygon-extrusion", {{0, 0}, {3, 0}, {3, 4}, {0, 4}, {0, 0}}, 2.4);
    // The numbers are written as pos, l, y and h, in that order.
    p.room = Room(Boundary(outline, Openings("window", 1, 1.2, 0.9, 1.1)));
    p.maxResults = 10;
    // The constructor gives each request a fresh id, so two calls of this function never compare
    // equal as text.
    return RequestObj<Params>(RequestMethod::FURNISHV3, p);
}

TEST(ArchilogicRecordsTest, FurnishRequestKeepsKeyOrderLeavesOutEmptyMembersAndRepeatsTheFirstCorner) {
    auto request = DiningRequest();
    std::string json = platform::ToJson(request);
    // The text is compared as a whole, which fixes the key order and the form of whole numbers in
    // double members, such as 3.0. The id is random and is therefore spliced in from the request
    // itself.
    std::string expected =
        R"({"jsonrpc":"2.0","method":"HomeStaging.furnish","params":{"template":{"name":"dining",)"
        R"("exclude":["dining_table","dining_chair","pendant_lamp"]},"furniture":[)"
        R"({"type":"dining_table","targetCount":1,"rotation":0.0},)"
        R"({"type":"dining_chair","targetCount":4,"rotation":0.0}],)"
        R"("room":{"boundary":{"shape":{"type":"polygon-extrusion","points":[[0.0,0.0],[3.0,0.0],[3.0,4.0],)"
        R"([0.0,4.0],[0.0,0.0]],"h":2.4},"openings":[{"type":"window","pos":1.0,"l":1.2,"y":0.9,"h":1.1}]}},)"
        R"("maxResults":10},"id":")" +
        request.id + R"("})";
    EXPECT_EQ(json, expected);
    // The id has the usual UUID text form: 32 hex digits and 4 dashes, with the first dash after
    // eight digits.
    EXPECT_EQ(request.id.size(), 36u);
    EXPECT_EQ(request.id[8], '-');
    EXPECT_NE(DiningRequest().id, request.id);
}

TEST(ArchilogicRecordsTest, EmptyMembersAreLeftOutOrWrittenAsNull) {
    struct Case {
        std::string json;
        std::string expected;
    };
    // The position is left out because it has no value, yet customData is written because the
    // object exists, with its empty member as null. In the shape, a and b come before type and h,
    // so the members of the particular shape precede the common ones.
    Furniture1 suggestion("dining_chair", 2, std::nullopt, 0.0, std::make_shared<Box>(0.45, 0.512, 1, "box"),
                          CustomData());
    // A default request still writes the room. Template and furniture disappear, while the shape
    // keeps a null type, an empty point list and a height of 0.0.
    Params bare;
    std::vector<Case> cases{
        {platform::ToJson(Furniture(Furniture1("sofa", 1))), R"({"type":"sofa","targetCount":1,"rotation":0.0})"},
        {platform::ToJson(suggestion),
         R"({"type":"dining_chair","targetCount":2,"shape":{"a":0.45,"b":0.512,"type":"box","h":1.0},)"
         R"("rotation":0.0,"customData":{"locked":null}})"},
        {platform::ToJson(
             Furniture(Furniture1("bed", 1, std::vector<double>{1, 0, 2}, 90.0, nullptr, CustomData("testing")))),
         R"({"type":"bed","targetCount":1,"position":[1.0,0.0,2.0],"rotation":90.0,"customData":{"locked":"testing"}})"},
        {platform::ToJson(bare), R"({"room":{"boundary":{"shape":{"type":null,"points":[],"h":0.0}}},"maxResults":0})"},
        {platform::ToJson(L_Extrusion(2, 1, 0.8, "l-extrusion")),
         R"({"c":0.0,"d":0.0,"a":2.0,"b":1.0,"type":"l-extrusion","h":0.8})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.json, c.expected);
    // A method value without a wire name gives an empty method text instead of an error.
    EXPECT_EQ(RequestObj<Params>(static_cast<RequestMethod>(9), {}).method, "");
}

// The type text inside each shape decides which record is built, and the casts below check that
// choice. The furniture covers the four known shapes, an unknown one and an item with no shape.
TEST(ArchilogicRecordsTest, ReplyShapesReadByTheirType) {
    auto reply = ArchilogicAPI::ParseReply<ResponseObj<FurnishResult>>(
        R"({"id":"x","jsonrpc":"2.0","result":{"furnishings":[{"density":0.4,"id":"L1","furniture":[)"
        R"({"type":"dining_table","position":[1,0,2],"rotation":90,"shape":{"type":"box","a":1.6,"b":0.9,"h":0.75,"wallAlignment":"back"}},)"
        R"({"type":"lamp","shape":{"type":"cylinder","r":0.2,"h":1.5}},)"
        R"({"type":"sofa","shape":{"type":"l-extrusion","a":2.5,"b":1.6,"c":0.9,"d":0.8,"h":0.8}},)"
        R"({"type":"rug","shape":{"type":"polygon-extrusion","points":[{"x":0,"y":0},{"x":1,"y":1}],"h":0.01}},)"
        R"({"type":"odd","shape":{"type":"blob","h":2}},)"
        R"({"type":"__circulation-area__"}]}],)"
        R"("warnings":[{"code":"warning_2","message":"only one"}]}})");
    ASSERT_TRUE(reply) << reply.error().message;
    ASSERT_TRUE(reply->result);
    // This refers into the reply, which must stay alive while the items are used.
    const auto& items = reply->result->furnishings.at(0).furniture;
    ASSERT_EQ(items.size(), 6u);
    auto* box = dynamic_cast<Box*>(items[0].shape.get());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->wallAlignment, "back");
    EXPECT_DOUBLE_EQ(box->a, 1.6);
    // The reply writes whole numbers here, and they must still be read as doubles.
    EXPECT_EQ(items[0].position, (std::vector<double>{1, 0, 2}));
    auto* cylinder = dynamic_cast<Cylinder*>(items[1].shape.get());
    ASSERT_TRUE(cylinder);
    EXPECT_DOUBLE_EQ(cylinder->r, 0.2);
    EXPECT_DOUBLE_EQ(cylinder->h, 1.5);
    auto* l = dynamic_cast<L_Extrusion*>(items[2].shape.get());
    ASSERT_TRUE(l);
    // One sum covers the four sides, 5.8 in total, so a side that was not read would show.
    EXPECT_DOUBLE_EQ(l->a + l->b + l->c + l->d, 2.5 + 1.6 + 0.9 + 0.8);
    auto* polygon = dynamic_cast<Polygon_Extrusion*>(items[3].shape.get());
    ASSERT_TRUE(polygon);
    // These points arrive as objects with x and y, whereas the request writes each point as a pair
    // in an array. The reader has to take the object form too.
    EXPECT_EQ(polygon->points.size(), 2u);
    // An unknown footprint is kept as a plain shape, no record of the four.
    ASSERT_TRUE(items[4].shape);
    EXPECT_EQ(items[4].shape->type, "blob");
    EXPECT_FALSE(dynamic_cast<Box*>(items[4].shape.get()));
    // An item without a shape has a null pointer, so code that walks a layout must test it before
    // use.
    EXPECT_FALSE(items[5].shape);
    EXPECT_TRUE(Extensions::IsWarningCode(reply->result->warnings.at(0), FurnishWarning::FOUND_ONLY_N_FURNISHINGS));
    // The converter serves reading only. Writing through it returns this error, since shapes are
    // written by the default route.
    EXPECT_TRUE(RuderovER::ShapeInfoConverter::WriteJson().error().message == "Use default serialization.");
}

// Keys match regardless of case, so type and Type name the same member and the later value, box,
// wins. The record can therefore be chosen only once the whole shape has been read. The b that
// stands between the two type keys must still reach the Box.
TEST(ArchilogicRecordsTest, AShapeThatNamesItsTypeTwiceTakesTheTypeItKeeps) {
    auto reply = ArchilogicAPI::ParseReply<ResponseObj<FurnishResult>>(
        R"({"id":"x","jsonrpc":"2.0","result":{"furnishings":[{"id":"L1","furniture":[)"
        R"({"type":"chair","shape":{"a":0.45,"type":"blob","b":0.52,"Type":"box","h":0.85}}]}]}})");
    ASSERT_TRUE(reply) << reply.error().message;
    const auto& shape = reply->result->furnishings.at(0).furniture.at(0).shape;
    auto* box = dynamic_cast<Box*>(shape.get());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->type, "box");
    EXPECT_DOUBLE_EQ(box->b, 0.52);
}

// Backslashes in a valid reply are ordinary JSON escapes and must survive as the text they stand
// for. A reply that is escaped as a whole is not valid JSON until they are removed. Stripping them
// from every reply would break the quotes around A in the first message.
TEST(ArchilogicRecordsTest, EscapedTextReadsAsItIsAndAnEscapedWholeReplyWithoutItsBackslashes) {
    auto escapedText = ArchilogicAPI::ParseReply<ResponseObj<FurnishResult>>(
        R"({"result":{"warnings":[{"code":"warning_7","message":"window \"A\" at C:\\room"}]}})");
    ASSERT_TRUE(escapedText);
    EXPECT_EQ(escapedText->result->warnings.at(0).message, "window \"A\" at C:\\room");

    auto escapedWhole = ArchilogicAPI::ParseReply<ResponseObj<FurnishResult>>(
        R"({\"result\":{\"warnings\":[{\"code\":\"warning_1\"}]}})");
    ASSERT_TRUE(escapedWhole);
    EXPECT_EQ(escapedWhole->result->warnings.at(0).code, "warning_1");

    // Text that is no JSON in either form gives an error and not an empty record.
    EXPECT_FALSE(ArchilogicAPI::ParseReply<ResponseObj<FurnishResult>>("<html>busy</html>"));
}

TEST(ArchilogicRecordsTest, ErrorCodesMatchTheirExactWireText) {
    struct Case {
        std::string code;
        bool warning7;
        bool error6;
    };
    // Codes are compared as text and not by their number: warning_07 is not warning_7, and
    // warning_6 does not count as error_6 although the digit agrees.
    std::vector<Case> cases{{"warning_7", true, false},
                            {"warning_07", false, false},
                            {"error_6", false, true},
                            {"warning_6", false, false}};
    for (const auto& c : cases) {
        Error e{c.code, "", {}};
        EXPECT_EQ(Extensions::IsWarningCode(e, FurnishWarning::OPENING_POS_EXCEEDS_ROOM_SIZE), c.warning7) << c.code;
        EXPECT_EQ(Extensions::IsErrorCode(e, FurnishError::ROOM_TOO_SMALL), c.error6) << c.code;
    }
    // A JSON-RPC error of the protocol itself carries a bare number.
    auto reply = ArchilogicAPI::ParseReply<ResponseObj<FurnishResult>>(
        R"({"error":{"code":-32602,"message":"Invalid params","data":[{"code":"error_2","parameterPath":["room",0]}]}})");
    ASSERT_TRUE(reply) << reply.error().message;
    // The bare number is kept as text, so code is a string whichever form the service sends.
    EXPECT_EQ(reply->error->code, "-32602");
    // A parameter path mixes member names with array indexes, so each part keeps its raw JSON; the
    // index 0 reads as 0 without quotes.
    EXPECT_EQ(reply->error->data.at(0).parameterPath.at(1).json, "0");
}

// A default-constructed element is already complete enough to send. The last two checks show that
// each element also gets an id of its own, so copies rather than new objects are what would share
// one.
TEST(ArchilogicRecordsTest, RoomElementsStartWithTheirDefaults) {
    FloorWall wall;
    Window window;
    Door door;
    EXPECT_EQ(wall.type, "wall");
    EXPECT_DOUBLE_EQ(wall.w, 0.1);
    EXPECT_DOUBLE_EQ(wall.h, 2.4);
    EXPECT_EQ(wall.controlLine, "back");
    EXPECT_EQ(wall.hasCeiling, true);
    EXPECT_EQ(wall.hCeiling, 2.4);
    EXPECT_EQ(window.type, "window");
    EXPECT_DOUBLE_EQ(window.l, 1);
    EXPECT_DOUBLE_EQ(door.h, 2);
    EXPECT_EQ(wall.id.size(), 36u);
    EXPECT_NE(wall.id, window.id);
}

// The api object hangs on a shared instance, so the constructor saves the old one and the
// destructor restores it. Without that, later tests in the same run would talk to this test's
// server address.
class ArchilogicAPITest : public ::testing::Test {
protected:
    ArchilogicAPITest() {
        scene.CreateHub();
        scene.Load();
        previous_ = WebAPI::Instance().api;
        WebAPI::Instance().api = std::make_shared<ApiV2>();
        auto settings = std::make_shared<RuvoSettings>();
        settings->ArchilogicAPIURL = server.Url("/furnishing/");
        settings->ArchilogicAPIKey = "publishable-key";
        settings->ArchilogicAPISecret = "secret-key";
        // The settings are handed over last, once the address and both keys are filled in.
        WebAPI::Instance().api->SetSettings(settings);
    }
    ~ArchilogicAPITest() override { WebAPI::Instance().api = previous_; }

    // The callbacks append here, so a second report for one call shows as a second entry instead
    // of overwriting the first.
    struct Outcome {
        std::vector<ResponseObj<FurnishResult>> results;
        std::vector<std::string> errors;
    };
    // The callbacks hold a reference to the outcome, which must live until the call has ended or
    // been aborted. The request is returned so that a test can read its timeout or abort it.
    std::shared_ptr<platform::HttpRequest> Call(Outcome& outcome) {
        return ArchilogicAPI::Apicall<Params, ResponseObj<FurnishResult>>(
            HttpMethod::Post, DiningRequest(), [&](ResponseObj<FurnishResult> r) { outcome.results.push_back(r); },
            [&](const std::string& text) { outcome.errors.push_back(text); });
    }
    // Runs until the call ended, then a little longer so that a second report would show.
    void RunOut(Outcome& outcome) {
        // A failed assertion leaves only this helper, not the test, so the tests still check the
        // counts themselves.
        ASSERT_TRUE(scene.RunUntilReal([&] { return outcome.results.size() + outcome.errors.size() > 0; }, 20));
        int frames = 0;
        // The condition counts its own checks and turns true on the 31st, which gives a late
        // callback time to arrive.
        scene.RunUntilReal([&] { return ++frames > 30; }, 5);
    }

    SteppedScene scene;
    LocalHttpServer server;
    std::shared_ptr<ApiV2> previous_;
};

TEST_F(ArchilogicAPITest, PostsTheRequestWithItsHeadersAndReadsTheReply) {
    // The answer must be scripted before the call, because the request goes out to the server as
    // soon as the scene runs.
    server.Answer("/furnishing/", ScriptedAnswer::Status(200, R"({"id":"1","jsonrpc":"2.0","result":{"furnishings":[)"
                                                              R"({"id":"L","furniture":[{"type":"sofa"}]}]}})"));
    Outcome outcome;
    auto request = Call(outcome);
    RunOut(outcome);
    ASSERT_EQ(outcome.results.size(), 1u);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.results[0].result->furnishings.at(0).furniture.at(0).type, "sofa");
    EXPECT_EQ(request->Timeout(), ArchilogicAPI::kTimeout);

    auto received = server.Requests("/furnishing/").at(0);
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.Header("Content-Type"), "application/json");
    EXPECT_EQ(received.Header("X-Publishable-Key"), "publishable-key");
    // The two keys travel in separate headers; swapping them in the settings would show here.
    EXPECT_EQ(received.Header("x-api-key"), "secret-key");
    // Only the start of the body is compared, since the id at its end changes with each request.
    EXPECT_TRUE(received.body.starts_with(R"({"jsonrpc":"2.0","method":"HomeStaging.furnish","params":{)"));
}

TEST_F(ArchilogicAPITest, EachFailureReachesTheErrorCallbackOnce) {
    struct Case {
        ScriptedAnswer answer;
        std::string expected;  // empty: any text
    };
    // An error status passes the server's body on as the message. A dropped connection has no body
    // and gets a fixed text. A reply with status 200 that cannot be parsed counts as a failure
    // too, with wording left open.
    std::vector<Case> cases{
        {ScriptedAnswer::Status(500, "furnisher down"), "furnisher down"},
        {ScriptedAnswer::Dropped(), "Empty response."},
        {ScriptedAnswer::Status(200, "not json at all"), ""},
    };
    for (const auto& c : cases) {
        server.Answer("/furnishing/", c.answer);
        // Each case gets a fresh outcome, so the count of one error applies to that call alone.
        Outcome outcome;
        Call(outcome);
        RunOut(outcome);
        EXPECT_TRUE(outcome.results.empty());
        ASSERT_EQ(outcome.errors.size(), 1u) << c.expected;
        if (!c.expected.empty()) {
            EXPECT_EQ(outcome.errors[0], c.expected);
        }
        EXPECT_FALSE(outcome.errors[0].empty());
    }
}

TEST_F(ArchilogicAPITest, AnAbortedCallReportsNothing) {
    ScriptedAnswer slow = ScriptedAnswer::Status(200, "{}");
    // The delay keeps the answer back long enough for the abort to come first.
    slow.delay = std::chrono::milliseconds(500);
    server.Answer("/furnishing/", slow);
    Outcome outcome;
    auto request = Call(outcome);
    request->Abort();
    int frames = 0;
    // The frame count stands first in the condition, so it advances on each check whatever the
    // state is. The wait thus covers more than 60 checks as well as the change to Aborted.
    scene.RunUntilReal([&] { return ++frames > 60 && request->State() == platform::HttpState::Aborted; }, 5);
    EXPECT_TRUE(outcome.results.empty());
    EXPECT_TRUE(outcome.errors.empty());
}

}  // namespace
}  // namespace zelto::test
