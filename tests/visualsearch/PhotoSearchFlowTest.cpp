/*
 * Runs the photo search from the tap on the camera view to the product tiles, against a local HTTP
 * server that plays the search service. The fixture builds the controllers, views and grids by
 * hand and publishes a catalogue of six products. TakePhoto then brings the scene to a prepared
 * photo with a box around it, and TestVS sends the search. Answers arrive in real time, so tests
 * wait for a visible result before checking. Several of them hold an answer back or call an
 * outdated handler, to show that an abandoned search cannot change the drawer.
 */
#include "app/ChatScene.h"
#include "browse/Browse.h"
#include "browse/ProductItem.h"
#include "browse/ProductMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/FiniteStateMachine.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/NetworkReachability.h"
#include "engine/Texture2D.h"
#include "placement/ExternalAssetController.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "visualsearch/VSBoundingBox.h"
#include "visualsearch/VSProductsView.h"
#include "visualsearch/VisualSearch.h"
#include "visualsearch/VisualSearchView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelto {
namespace {

using test::ScriptedAnswer;

// A state with no behaviour of its own, so the machine has somewhere to start and somewhere to go
// when a test leaves the search.
class PhotoStartView : public State {
    ENGINE_COMPONENT(PhotoStartView)
};

// Products p1..p6 (global ids g1..g6) in the catalogue; the find of the visual-search service at "/vs/find".
class PhotoSearchFlowTest : public ::testing::Test {
protected:
    // The order matters: objects and the references between them are set up first, Load then
    // starts the scene, and the settings and the catalogue follow, before any test can search.
    PhotoSearchFlowTest() {
        auto& scene = s.scene();
        hub = &s.CreateHub();
        chat = &app::AddChatLayer(scene, nullptr);
        placement = s.Create("ExternalAssetController").AddComponent<ExternalAssetController>();

        auto& canvasObject = scene.CreateGameObject<ui::RectTransform>("Canvas");
        canvasObject.AddComponent<ui::Canvas>();
        canvas = static_cast<ui::RectTransform*>(&canvasObject.transform());
        layout = s.Create("UIController").AddComponent<UIController>();
        // The box that TakePhoto creates is a child of this same canvas, so placing and measuring
        // it use one coordinate space.
        layout->_homeCanvas = canvas;

        auto& fsm = s.Create("FSM");
        machine = fsm.AddComponent<FiniteStateMachine>();
        machine->StartState = s.Create("PhotoStartView", &fsm).AddComponent<PhotoStartView>();
        cameraView = s.Create("VisualSearchView", &fsm).AddComponent<VisualSearchView>();
        s.Create("VSProductsView", &fsm).AddComponent<VSProductsView>();

        auto& browseObject = s.Create("Browse");
        auto* browse = browseObject.AddComponent<Browse>();
        menu = browseObject.AddComponent<ProductMenu>();
        browse->ProductMenu = menu;
        menu->parentPool = &s.Create("Pool", &browseObject).transform();
        auto& tile = scene.CreateGameObject<ui::RectTransform>("Tile");
        tile.AddComponent<ProductItem>();
        // The tile serves only as a pattern for copies, so it is switched off and does not show up
        // as a product itself.
        tile.SetActive(false);
        menu->_productItemTemplate = &tile;

        vs = s.Create("VisualSearch").AddComponent<VisualSearch>();
        // There are two grids: the half one is the drawer that an answer fills, the full one is
        // filled when all results are asked for. Their scroll views are the grid objects
        // themselves, which is enough for switching between them.
        vs->_vsProductsViewContentHalf = &scene.CreateGameObject<ui::RectTransform>("Drawer Grid").transform();
        vs->_vsProductsViewContent = &scene.CreateGameObject<ui::RectTransform>("Full Grid").transform();
        vs->ScrollViewHalf = &vs->_vsProductsViewContentHalf->gameObject();
        vs->ScrollViewFull = &vs->_vsProductsViewContent->gameObject();
        vs->_labelCountDrawer = s.Create("Count").AddComponent<ui::Text>();
        auto& window = scene.CreateGameObject<ui::RectTransform>("Photo Window", canvas);
        // The window is fully transparent but still has an image.
        window.AddComponent<ui::Image>()->color = {1, 1, 1, 0};
        hub->_vsHelperWindow = &window;
        s.Load();
        hub->FSM = machine;

        auto settings = std::make_shared<RuvoSettings>();
        // The search address is the server's with "/vs/" at the end; the find request then arrives
        // at "/vs/find", the path the tests script.
        settings->VisualSearchURL = server.Url("/vs/");
        WebAPI::Instance().api->SetSettings(settings);
        engine::Network::SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        std::string products;
        // Builds entries such as {"ProductId":"p1","GlobalProductId":"g1","ProductName":"P1"}. The
        // service answers with global ids and the app works with product ids, so the two are kept
        // distinct to expose a mix-up.
        for (int i = 1; i <= 6; ++i)
            products += std::string(i > 1 ? "," : "") + R"({"ProductId":"p)" + std::to_string(i) +
                        R"(","GlobalProductId":"g)" + std::to_string(i) + R"(","ProductName":"P)" + std::to_string(i) +
                        "\"}";
        auto catalogue = ParseCatalogue(R"({"Products":[)" + products + "]}");
        // This can only be an EXPECT: gtest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(catalogue);
        WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));
    }
    // Reachability and orientation are static engine state that some tests change. Putting them
    // back here also covers a test that an ASSERT ended early.
    ~PhotoSearchFlowTest() override {
        engine::Network::SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine::Input::SetDeviceOrientation(engine::DeviceOrientation::Portrait);
    }

    // The camera view with a photo tapped at the screen centre and prepared.
    void TakePhoto() {
        // The camera view has to be the current state before the tap. The box is made anew on each
        // call, because both a successful answer and leaving the search clear the layout's
        // reference to it.
        machine->SwitchState("VisualSearchView");
        auto& boxObject = s.scene().CreateGameObject<ui::RectTransform>("Box", canvas);
        static_cast<ui::RectTransform&>(boxObject.transform()).SetSizeDelta({400, 400});
        boxObject.AddComponent<VSBoundingBox>();
        layout->BoundingBox = &boxObject;
        // Two frames have to pass after the tap before the photo is ready to send.
        cameraView->ClickInWindow({540, 960});
        s.StepFrames(2);
        s.Advance(1);  // the popups' fades
    }
    // The photo's find goes out and is held at the server: its answer ("g1") comes 300 ms later.
    bool SendFindAnsweredLate() {
        auto late = ScriptedAnswer::Status(200, Answer({"g1"}));
        late.delay = std::chrono::milliseconds(300);
        server.Answer("/vs/find", late);
        vs->TestVS(nullptr);
        // Returns once the server has the request, so the caller knows the search is under way and
        // still unanswered. False means it never arrived, and callers assert on it.
        return server.WaitForRequests(1);
    }
    // Numbers the result ids by place, so Answer({"gx", "g1"}) gives gx the id s0 and g1 the id
    // s1. An empty list gives a valid answer without products.
    static std::string Answer(const std::vector<std::string>& globalIds) {
        std::string list;
        for (size_t i = 0; i < globalIds.size(); ++i)
            list += std::string(i ? "," : "") + R"({"id":"s)" + std::to_string(i) + R"(","GlobalProductId":")" +
                    globalIds[i] + "\"}";
        return R"({"QueryId":"q7","Products":[)" + list + "]}";
    }
    // Counts active children only, since a grid may also hold tiles that are switched off.
    int Tiles(engine::Transform* grid) const {
        int n = 0;
        for (int i = 0; i < grid->childCount(); ++i) n += grid->GetChild(i)->gameObject().activeSelf() ? 1 : 0;
        return n;
    }
    // Needs both conditions: the server has a request before its answer has been handled, and
    // `processing` alone would not tell that the expected number of finds went out.
    bool Settled(size_t requests) {
        return s.RunUntilReal([&] { return server.Requests("/vs/find").size() >= requests && !vs->processing; }, 10);
    }

    // Members are destroyed in reverse order, so the server goes before the scene. The raw
    // pointers below own nothing; they point into objects created in that scene.
    test::SteppedScene s;
    test::LocalHttpServer server;
    TilkController* hub = nullptr;
    ChatController* chat = nullptr;
    ExternalAssetController* placement = nullptr;
    ui::RectTransform* canvas = nullptr;
    UIController* layout = nullptr;
    FiniteStateMachine* machine = nullptr;
    VisualSearchView* cameraView = nullptr;
    ProductMenu* menu = nullptr;
    VisualSearch* vs = nullptr;
};

TEST_F(PhotoSearchFlowTest, ThePhotoIsScaledToTheNetworksLimit) {
    struct Case {
        int w, h, limit, w2, h2;
    };
    // The longer side is brought down to the limit and the other follows, cut to a whole number:
    // 1080 * 1024 / 2340 = 472.6 gives 472. A picture already within the limit is not enlarged.
    // For 5000 x 1 the short side would come to 0 and is kept at 1.
    for (const auto& c :
         {Case{1080, 2340, 1024, 472, 1024}, Case{1080, 2340, 2048, 945, 2048}, Case{3000, 3000, 1024, 1024, 1024},
          Case{2340, 1080, 1024, 1024, 472}, Case{800, 600, 1024, 800, 600}, Case{5000, 1, 1024, 1024, 1}}) {
        auto [w2, h2] = VisualSearch::ScaledSize(c.w, c.h, c.limit);
        EXPECT_EQ(w2, c.w2) << c.w << "x" << c.h << " at " << c.limit;
        EXPECT_EQ(h2, c.h2) << c.w << "x" << c.h << " at " << c.limit;
    }
    engine::Texture2D photo(1080, 2340);
    // The fixture starts on a local network; on a carrier network the photo gets the 1024 limit,
    // as in the first case.
    engine::Network::SetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    vs->ResizeForVisualSearch(photo);
    EXPECT_EQ(photo.width(), 472);
    EXPECT_EQ(photo.height(), 1024);
}

TEST_F(PhotoSearchFlowTest, ThePhotoIsTurnedAsThePhoneWasHeldAndTheBoxWithIt) {
    // Landscape left: sides swap, the top-left pixel comes to the bottom left.
    engine::Input::SetDeviceOrientation(engine::DeviceOrientation::LandscapeLeft);
    // One red pixel in the top left corner is enough to tell the direction of the turn, and the
    // picture is too small for scaling to interfere.
    auto photo = std::make_shared<engine::Texture2D>(3, 2);
    photo->SetPixel(0, 0, {255, 0, 0, 255});
    vs->UploadVSImage(photo);
    s.StepFrames(1);
    EXPECT_EQ(vs->_rotationPosition, RotatePosition::Left);
    ASSERT_EQ(vs->s->width(), 2);
    EXPECT_EQ(vs->s->height(), 3);
    EXPECT_EQ(vs->s->GetPixel(0, 2), (engine::Color32{255, 0, 0, 255}));
    // The picture in its sent form has to be ready by now, because a later search or retry takes
    // it from here.
    EXPECT_FALSE(WebAPI::Instance().api->VSApi().imageData.empty());

    // Face up: no turn, and the box goes out as measured.
    engine::Input::SetDeviceOrientation(engine::DeviceOrientation::FaceUp);
    TakePhoto();
    EXPECT_EQ(vs->_rotationPosition, RotatePosition::None);
    // The photo is as wide as the screen, so it was not narrowed on the way.
    EXPECT_EQ(vs->s->width(), engine::Screen::width);
    auto* box = layout->BoundingBox ? layout->BoundingBox->GetComponent<VSBoundingBox>() : nullptr;
    ASSERT_NE(box, nullptr);
    // A second tap on the shown photo places nothing.
    auto before = box->_mask->anchoredPosition();
    // A tap at the screen's corner would pull the box there if it were still accepted, so an
    // unchanged position proves that it was ignored.
    cameraView->ClickInWindow({0, 0});
    EXPECT_EQ(box->_mask->anchoredPosition(), before);
    std::vector<std::pair<glm::vec2, glm::vec2>> sent;
    auto c = VisualSearch::OnBoxSent.Subscribe([&](glm::vec2 a, glm::vec2 b) { sent.emplace_back(a, b); });
    server.Answer("/vs/find", ScriptedAnswer::Status(200, Answer({})));
    vs->TestVS(nullptr);
    // No frame is stepped after TestVS, so the box has to be announced within the call itself.
    // Without a turn, the corners sent equal the stored ones.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, box->_lt);
    EXPECT_EQ(sent[0].second, box->_rb);
}

TEST_F(PhotoSearchFlowTest, TheAnswerFillsTheDrawerAndTheFullGridWithKnownProducts) {
    TakePhoto();
    // "gx" is in no catalogue entry and comes first, so that skipping it shifts the places of all
    // the known products after it.
    server.Answer("/vs/find", ScriptedAnswer::Status(200, Answer({"gx", "g1", "g2", "g3", "g4", "g5", "g6"})));
    vs->TestVS(nullptr);
    // The products view opens as soon as the search is sent, not when its answer comes.
    EXPECT_TRUE(machine->IsCurrentState("VSProductsView"));
    ASSERT_TRUE(Settled(1));
    EXPECT_EQ(vs->_labelCountDrawer->text, "(6)");
    // The id list keeps a place for each result, with "0" for the unknown one, so it has seven
    // entries while the label counts the six known products.
    ASSERT_EQ(vs->IdsReturnedFromVS.size(), 7u);
    EXPECT_EQ(vs->IdsReturnedFromVS[0], "0");
    EXPECT_EQ(vs->IdsReturnedFromVS[1], "p1");
    EXPECT_EQ(layout->BoundingBox, nullptr);
    auto* grid = vs->_vsProductsViewContentHalf.get();
    // The drawer shows no more than five tiles, though six products are known.
    ASSERT_EQ(Tiles(grid), 5);
    for (int i = 0; i < 5; ++i) {
        auto* tile = grid->GetChild(i)->gameObject().GetComponent<ProductItem>();
        ASSERT_TRUE(tile && tile->productModel);
        // Positions count known products only: p1 is at 0 although it was second in the answer.
        EXPECT_EQ(tile->productModel->PositionInVisualSearch, i);
        EXPECT_EQ(tile->productModel->ProductId, "p" + std::to_string(i + 1));
    }
    auto p1 = WebAPI::Instance().api->GetItem("p1");
    // The catalogue's own model takes over the result id and the query id. g1 was second in the
    // answer, hence s1.
    EXPECT_EQ(p1->id, "s1");
    EXPECT_EQ(p1->query_id, "q7");

    VSProductsView::DiscoverAll();
    EXPECT_EQ(Tiles(vs->_vsProductsViewContent.get()), 6);
    // The tiles are in one grid at a time: filling the full one has to empty the drawer.
    EXPECT_EQ(Tiles(grid), 0);
}

TEST_F(PhotoSearchFlowTest, AFailedFindOffersARetryThatSendsTheSamePhotoAndBox) {
    TakePhoto();
    server.Answer("/vs/find", ScriptedAnswer::Status(500, "down"));
    vs->TestVS(nullptr);
    ASSERT_TRUE(Settled(1));
    s.Advance(1);  // the shown bubble fades first
    EXPECT_EQ(chat->CurrentPopupText(), "popup_message_9");
    EXPECT_EQ(chat->lastPopuptype, POPUPTYPE::DISABLE);
    EXPECT_EQ(Tiles(vs->_vsProductsViewContentHalf.get()), 0);
    // Unlike after a success, the box stays, since the retry offered here has to send the same
    // corners again.
    ASSERT_NE(layout->BoundingBox, nullptr);

    // The new answer has to be in place before the click, because the retry sends its request at
    // once.
    server.Answer("/vs/find", ScriptedAnswer::Status(200, Answer({"g2"})));
    chat->TryCornersAgainVSClick();
    // A retry does not mark the search as running again, so the drawer tells when its answer is in.
    ASSERT_TRUE(s.RunUntilReal([&] { return vs->_labelCountDrawer->text == "(1)"; }, 10));
    auto finds = server.Requests("/vs/find");
    ASSERT_EQ(finds.size(), 2u);
    ASSERT_EQ(finds[0].parts.size(), finds[1].parts.size());
    // Comparing the parts one by one covers both the picture and the box; the name in the message
    // tells which part differs.
    for (size_t i = 0; i < finds[0].parts.size(); ++i) {
        EXPECT_EQ(finds[0].parts[i].name, finds[1].parts[i].name);
        EXPECT_EQ(finds[0].parts[i].content, finds[1].parts[i].content) << finds[0].parts[i].name;
    }
    EXPECT_EQ(vs->_labelCountDrawer->text, "(1)");
}

TEST_F(PhotoSearchFlowTest, APhotoRetryDropsWhatTheFirstTryStillWaitsFor) {
    TakePhoto();
    ASSERT_TRUE(SendFindAnsweredLate());
    // The handler is copied now, because a later search puts another one in its place.
    auto firstTry = vs->populateProductsCallback;
    chat->TryAgainVSClick();
    // The running request is dropped and the search no longer counts as busy, both within the
    // click and without waiting for a frame.
    EXPECT_EQ(WebAPI::Instance().api->VSApi().boundingLoader, nullptr);
    EXPECT_FALSE(vs->processing);
    // A condition that is never true makes this run for its full time, long enough for the held
    // answer to have come in.
    s.RunUntilReal([] { return false; }, 0.6);
    EXPECT_EQ(Tiles(vs->_vsProductsViewContentHalf.get()), 0);
    // Nor can the first try's handler (held by a corpus re-post) fill the drawer later.
    auto old = std::make_shared<std::vector<ProductModel>>(1);
    // g6 is a real catalogue product, so a handler that still worked would add a visible tile and
    // the id p6. An unknown id would prove nothing about the tiles.
    old->at(0).GlobalProductId = "g6";
    firstTry(old);
    EXPECT_EQ(Tiles(vs->_vsProductsViewContentHalf.get()), 0);
    EXPECT_EQ(std::count(vs->IdsReturnedFromVS.begin(), vs->IdsReturnedFromVS.end(), "p6"), 0);

    // The prepared photo goes out again with the next search.
    server.Answer("/vs/find", ScriptedAnswer::Status(200, Answer({"g2"})));
    // No new photo is taken here: the search has to reuse the one prepared before the retry.
    vs->TestVS(nullptr);
    ASSERT_TRUE(s.RunUntilReal([&] { return vs->_labelCountDrawer->text == "(1)"; }, 10));
    EXPECT_EQ(Tiles(vs->_vsProductsViewContentHalf.get()), 1);
}

TEST_F(PhotoSearchFlowTest, LeavingMidFindAbortsItAndALateOrReplacedAnswerShowsNothing) {
    TakePhoto();
    ASSERT_TRUE(SendFindAnsweredLate());
    auto pending = WebAPI::Instance().api->VSApi().boundingLoader;
    // Leaving for a state outside the search has to cancel the request and let go of the box at
    // once.
    machine->SwitchState("PhotoStartView");
    EXPECT_EQ(WebAPI::Instance().api->VSApi().boundingLoader, nullptr);
    EXPECT_EQ(layout->BoundingBox, nullptr);
    s.RunUntilReal([] { return false; }, 0.6);
    EXPECT_EQ(Tiles(vs->_vsProductsViewContentHalf.get()), 0);

    // An answer of a search that a newer one replaced (a corpus re-post cannot be aborted) is dropped.
    TakePhoto();
    // Replaces the delayed answer, so both of the following searches would get the same two
    // products.
    server.Answer("/vs/find", ScriptedAnswer::Status(200, Answer({"g1", "g2"})));
    vs->TestVS(nullptr);
    // Taken between the two calls, while it still belongs to the first search; the second TestVS
    // replaces it.
    auto replaced = vs->populateProductsCallback;
    vs->TestVS(nullptr);
    ASSERT_TRUE(s.RunUntilReal([&] { return !vs->processing; }, 10));
    EXPECT_EQ(vs->_labelCountDrawer->text, "(2)");
    auto old = std::make_shared<std::vector<ProductModel>>(1);
    old->at(0).GlobalProductId = "g6";
    // If this were accepted, the list would hold the single p6 and the label would read "(1)".
    // Both have to stay as the newer search left them.
    replaced(old);
    EXPECT_EQ(vs->IdsReturnedFromVS.size(), 2u);
    EXPECT_EQ(vs->_labelCountDrawer->text, "(2)");
}

}  // namespace
}  // namespace zelto
