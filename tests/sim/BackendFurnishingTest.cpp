/*
 * Drives the simulated furnishing service through direct Route calls and reads the answers back
 * with the app's own reply parser, so both sides are checked in their JSON text form. The tests
 * build a FURNISHV3 request from an outline and a list of pieces, post it with the keys the
 * fixture gave the service, and examine the layouts, warnings or errors that come back. Geometry
 * is checked by working out a piece's centre from its answered position, rotation and box.
 * Switches set on the service stay on until reset, so the order of steps in the last test matters.
 */
#include "sim/BackendFurnishing.h"

#include "roomdesign/ArchilogicAPI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace zelto::Archilogic;

const std::filesystem::path kDemoData = std::filesystem::path(ZELTO_SIM_DIR) / "data";

class BackendFurnishingTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = sim::BackendData::Load(kDemoData);
        // A fatal failure here makes GoogleTest skip the test body, so tests may use data and
        // service without checking them.
        ASSERT_TRUE(loaded) << loaded.error().message;
        data.emplace(std::move(loaded.value()));
        service.emplace(*data, "pk", "sk");
    }

    // The outline needs at least one corner, because front() is read from it. The shelf is asked
    // for with a count of 0 and the lamp appears just in the template, so neither is expected in a
    // layout.
    static std::string Body(std::vector<std::vector<double>> outline, std::vector<Openings> openings = {},
                            double height = 2.4) {
        Params p;
        p.template_ = Template("dining", {"dining_table", "dining_chair", "pendant_lamp"});
        p.furniture = {Furniture1("dining_table", 1), Furniture1("dining_chair", 4), Furniture1("shelf", 0)};
        // Closes the ring by repeating the first corner: the four corners of a 3 by 4 room go out
        // as five points, and two corners as three.
        outline.push_back(outline.front());
        p.room = Room(Boundary(Shape("polygon-extrusion", outline, height), openings));
        p.maxResults = 10;
        return platform::ToJson(RequestObj<Params>(RequestMethod::FURNISHV3, p));
    }
    sim::HttpServerReply Post(const std::string& body, std::string key = "pk") {
        sim::HttpServerRequest request;
        request.method = "POST";
        request.path = "/furnishing/";
        request.headers = {{"Content-Type", "application/json"}, {"X-Publishable-Key", key}, {"x-api-key", "sk"}};
        request.body = body;
        return service->Route(request).value();
    }
    static ResponseObj<FurnishResult> Read(const std::string& text) {
        auto reply = zelto::ArchilogicAPI::ParseReply<ResponseObj<FurnishResult>>(text);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed parse is
        // recorded here and a default response is handed back for the caller's own checks.
        EXPECT_TRUE(reply) << text;
        return reply ? reply.value() : ResponseObj<FurnishResult>{};
    }

    // Declared before service so that it is destroyed after it.
    std::optional<sim::BackendData> data;
    std::optional<sim::FurnishingService> service;
};

TEST_F(BackendFurnishingTest, FurnishesTheWantedPiecesInsideTheOutline) {
    auto reply = Post(Body({{0, 0}, {3, 0}, {3, 4}, {0, 4}}, {Openings("window", 1, 1, 0.9, 1.1)}));
    ASSERT_EQ(reply.status, 200);
    auto response = Read(reply.body);
    ASSERT_TRUE(response.result);
    ASSERT_FALSE(response.result->furnishings.empty());
    EXPECT_TRUE(response.result->warnings.empty());
    for (const auto& layout : response.result->furnishings) {
        std::map<std::string, int> counts;
        for (const auto& item : layout.furniture) {
            ++counts[item.type];
            auto* box = dynamic_cast<zelto::Box*>(item.shape.get());
            ASSERT_TRUE(box) << item.type;
            // The piece's centre as the app places it: the holder at (x, y, -z), the product half its
            // width in and half its depth back, turned with the holder.
            double t = item.rotation * 3.14159265358979 / 180;
            // With rotation 0 and a box of 1.2 by 0.8, a position of (1.8, 0, -2.0) gives x = 1.8
            // + 0.6 = 2.4 and z = 2.0 - 0.4 = 1.6.
            double ox = box->a / 2, oz = -box->b / 2;
            double cx = item.position.at(0) + ox * std::cos(t) + oz * std::sin(t);
            double cz = -item.position.at(2) - ox * std::sin(t) + oz * std::cos(t);
            EXPECT_GT(cx, 0);
            EXPECT_LT(cx, 3);
            EXPECT_GT(cz, 0);
            EXPECT_LT(cz, 4);
            EXPECT_LE(box->h, 2.4);
        }
        // Comparing whole maps also catches unwanted types: counts gains a key just for a type
        // that was seen, so a shelf or a lamp would make the maps differ.
        EXPECT_EQ(counts, (std::map<std::string, int>{{"dining_chair", 4}, {"dining_table", 1}}));
    }
}

TEST_F(BackendFurnishingTest, ChairsGoRoundALockedTableWhichIsNotAnswered) {
    Params p;
    p.template_ = Template("dining", {"dining_chair", "dining_table"});
    // In the request z is not negated, so this table's middle is 1.8 + 0.6 = 2.4 and 1.2 + 0.4 =
    // 1.6.
    Furniture table = Furniture1("dining_table", 1, std::vector<double>{1.8, 0, 1.2}, 0.0,
                                 std::make_shared<zelto::Box>(1.2, 0.8, 0.75, "box"), CustomData("testing"));
    p.furniture = {Furniture1("dining_chair", 4), table};
    p.room = Room(Boundary(Shape("polygon-extrusion", {{0, 0}, {4.8, 0}, {4.8, 3.2}, {0, 3.2}, {0, 0}}, 2.4),
                           std::vector<Openings>{}));
    p.maxResults = 1;
    auto response = Read(Post(platform::ToJson(RequestObj<Params>(RequestMethod::FURNISHV3, p))).body);
    ASSERT_TRUE(response.result);
    ASSERT_EQ(response.result->furnishings.size(), 1u);
    const auto& items = response.result->furnishings[0].furniture;
    ASSERT_EQ(items.size(), 4u) << "four chairs, and the fixed table is not sent back";
    for (const auto& item : items) {
        EXPECT_EQ(item.type, "dining_chair");
        auto* box = dynamic_cast<zelto::Box*>(item.shape.get());
        ASSERT_TRUE(box);
        double t = item.rotation * 3.14159265358979 / 180;
        double ox = box->a / 2, oz = -box->b / 2;
        double cx = item.position.at(0) + ox * std::cos(t) + oz * std::sin(t);
        double cz = -item.position.at(2) - ox * std::sin(t) + oz * std::cos(t);
        // The table's centre is (2.4, 1.6): each chair stands at one of its sides, outside its top.
        double dx = std::abs(cx - 2.4), dz = std::abs(cz - 1.6);
        // 0.6 and 0.4 are half the table's width and depth. A chair centred at (2.4, 2.3) passes
        // with dx 0 and dz 0.7; one off a corner at (3.1, 2.1) fails because neither offset is
        // near zero.
        EXPECT_TRUE((dx < 0.01 && dz > 0.4) || (dz < 0.01 && dx > 0.6)) << cx << "," << cz;
        EXPECT_LT(std::hypot(dx, dz), 1.0) << cx << "," << cz;
    }
}

TEST_F(BackendFurnishingTest, AnswersWarningsErrorsAndFaultsAsTheServiceDoes) {
    EXPECT_EQ(Post(Body({{0, 0}, {3, 0}, {3, 4}}), "wrong").status, 401);

    auto small = Read(Post(Body({{0, 0}, {1, 0}, {1, 1}, {0, 1}})).body);
    ASSERT_TRUE(small.error);
    EXPECT_TRUE(Extensions::IsErrorCode(*small.error, FurnishError::ROOM_TOO_SMALL));
    EXPECT_EQ(small.error->data.at(0).code, "error_6");

    auto notJson = Read(Post("{{nope").body);
    ASSERT_TRUE(notJson.error);
    // This is the JSON-RPC code for a parse error: text that is not JSON still gets a reply that
    // can be read.
    EXPECT_EQ(notJson.error->code, "-32700");

    service->SetWarning(1);
    auto none = Read(Post(Body({{0, 0}, {3, 0}, {3, 4}, {0, 4}})).body);
    ASSERT_TRUE(none.result);
    EXPECT_TRUE(none.result->furnishings.empty());
    EXPECT_TRUE(Extensions::IsWarningCode(none.result->warnings.at(0), FurnishWarning::NO_FURNISHINGS_FOUND));
    // The double quote has to be escaped in the reply and come back intact after parsing.
    EXPECT_NE(none.result->warnings.at(0).message.find('"'), std::string::npos);
    service->SetWarning(0);

    service->SetError(2);
    auto invalid = Read(Post(Body({{0, 0}, {3, 0}, {3, 4}, {0, 4}})).body);
    ASSERT_TRUE(invalid.error);
    EXPECT_EQ(invalid.error->code, "error_2");
    service->SetError(0);

    service->SetEscapedAnswer(true);
    std::string escaped = Post(Body({{0, 0}, {3, 0}, {3, 4}, {0, 4}})).body;
    // Every quote check here is on the raw body, which starts with a brace and a backslash and so
    // is not plain JSON; Read has to undo the escaping to find the result.
    EXPECT_TRUE(escaped.starts_with("{\\\"id\\\""));
    auto readBack = Read(escaped);
    ASSERT_TRUE(readBack.result);
    EXPECT_FALSE(readBack.result->furnishings.empty());

    // An outline of fewer than three corners is a warning, not an error.
    service->SetEscapedAnswer(false);
    auto flat = Read(Post(Body({{0, 0}, {3, 0}})).body);
    ASSERT_TRUE(flat.result);
    EXPECT_TRUE(Extensions::IsWarningCode(flat.result->warnings.at(0), FurnishWarning::NOT_ENOUGH_WALLS));
}

}  // namespace
