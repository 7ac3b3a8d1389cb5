/*
 * Checks how text commands from deep links are cleaned, held back and carried out. The fixture
 * publishes a store with two products and builds a machine with the views involved. A command
 * waits until the live view has been shown and the second part of the catalogue is announced, in
 * either order. Effects are read from the views recorded on each state change, the product being
 * previewed and the requests caught by a category menu subclass.
 */
#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "browse/CategoryView.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "core/DeepLinkingManager.h"
#include "core/FiniteStateMachine.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "core/ProductView.h"
#include "core/TilkController.h"
#include "placement/ExternalAssetController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "visualsearch/VSProductView.h"
#include "visualsearch/VisualSearch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Stands in for the real menu: it keeps the arguments of each request instead of opening a list,
// and reports completion at once so that a caller waiting for it can go on.
class RecordingCategoryMenu : public CategoryMenu {
    ENGINE_COMPONENT(RecordingCategoryMenu)

public:
    struct Request {
        int id;
        FILTERCAT filter;
        bool toggle;
        std::string name, groupId;
        std::optional<int> parent;
    };
    void OnMenuItemClickTemp(int id, FILTERCAT filter, bool toggle, const std::string& catTempName,
                             const std::string& groupId, std::optional<int> parentCategoryId,
                             std::function<void()> onFinished) override {
        requests.push_back({id, filter, toggle, catTempName, groupId, parentCategoryId});
        // Calling an empty std::function throws, so a request without a callback has to be let
        // through here.
        if (onFinished) onFinished();
    }
    std::vector<Request> requests;
};

// Products without a 3D model: placing one opens its detail view, which the test counts.
constexpr const char* kCatalogue = R"json({
    "Categories":[{"CategoryId":7,"CategoryName":"Sofas","CatalogueId":"sofas"}],
    "Products":[{"ProductId":"123456","GlobalProductId":"g1"},{"ProductId":"777","GlobalProductId":"g7"}]})json";

class DeepLinkingManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& hub = s.CreateHub();
        auto& machine = s.Create("FSM", &hub.gameObject());
        fsm = machine.AddComponent<FiniteStateMachine>();
        fsm->StartState = View<HideAllView>(machine);
        View<LiveView>(machine);
        View<ProductView>(machine);
        View<CategoryView>(machine);
        View<VSProductView>(machine);
        hub.FSM = fsm;
        s.Create("VisualSearch").AddComponent<VisualSearch>();
        s.Create("ExternalAssetController").AddComponent<ExternalAssetController>();
        auto* browse = s.Create("Browse").AddComponent<Browse>();
        menu = s.Create("CategoryMenu", &browse->gameObject()).AddComponent<RecordingCategoryMenu>();
        browse->CatMenu = menu;
        manager = s.Create("DeepLinkingManager").AddComponent<DeepLinkingManager>();
        connection = fsm->OnStateChanged.Subscribe([this](State* now, State*) {
            // The new state comes first and may be null, in which case there is no type name to
            // record.
            if (now) entered.push_back(std::string(now->TypeName()));
        });

        auto data = ParseCatalogue(kCatalogue);
        ASSERT_TRUE(data);
        WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
        s.Load();
        s.StepFrames(1);
    }
    template <class V>
    V* View(engine::GameObject& machine) {
        return s.Create(std::string(V::StaticTypeName()), &machine).AddComponent<V>();
    }
    // The app is ready: the live view has been shown and the catalogue's second part is in.
    void Ready() {
        fsm->SwitchState("LiveView");
        ApiV2::OnFinishedSecondPart();
        // Cleared last, so that the switch to the live view made here is not counted among the
        // effects of a link.
        entered.clear();
    }
    // Counts recorded entries into the detail view, but gives 0 unless the product now previewed
    // is the one asked for. After a single link to 777, Opened("777") is 1 and Opened("123456") is
    // 0.
    int Opened(const std::string& productId) const {
        int n = 0;
        for (auto& v : entered) n += v == "VSProductView";
        auto& shown = VisualSearch::Instance->CurrentlyPreviewedProduct;
        return shown && shown->ProductId == productId ? n : 0;
    }

    SteppedScene s;
    LogCapture log;
    FiniteStateMachine* fsm = nullptr;
    DeepLinkingManager* manager = nullptr;
    RecordingCategoryMenu* menu = nullptr;
    std::vector<std::string> entered;
    engine::Connection connection;
};

TEST_F(DeepLinkingManagerTest, ALinkFromTheSplashOpensItsProductOnceWhenTheAppIsReady) {
    // The id has a dot and spaces around it, yet must match product 123456 in the store. The log
    // line is expected with the dot still in it, as the id is cleaned separately from the command.
    manager->OnReceiveDeepLink("openproduct: 123.456 ");
    EXPECT_TRUE(log.Contains("[DeepLink] Received: openproduct: 123.456"));
    s.Advance(3);
    fsm->SwitchState("LiveView");
    s.Advance(3);  // the live view alone is not enough
    EXPECT_EQ(Opened("123456"), 0);

    ApiV2::OnFinishedSecondPart();
    s.Advance(1.05);
    EXPECT_EQ(Opened("123456"), 1);
    // Three more seconds leave time for a command that was not used up to open the product again.
    s.Advance(3);
    EXPECT_EQ(Opened("123456"), 1);
    EXPECT_TRUE(manager->commandReceived.empty());
}

TEST_F(DeepLinkingManagerTest, TheSecondPartBeforeTheLiveViewAlsoWaitsForTheLiveView) {
    ApiV2::OnFinishedSecondPart();
    manager->OnReceiveDeepLink("openproduct:777");
    s.Advance(3);
    EXPECT_EQ(Opened("777"), 0);
    fsm->SwitchState("LiveView");
    s.Advance(1.05);
    EXPECT_EQ(Opened("777"), 1);
}

TEST_F(DeepLinkingManagerTest, MalformedAndUnknownCommandsAreDroppedWithoutEffect) {
    Ready();
    // "openproduct:999" is well formed but names a product the store does not have; it accounts
    // for the single warning checked below.
    for (const char* command : {"openproduct:1:2", "foo:1", "openproduct", "openproduct:999", ":", "openhighlight:"}) {
        manager->OnReceiveDeepLink(command);
        s.Advance(1.05);
        EXPECT_TRUE(manager->commandReceived.empty()) << command;
    }
    // A highlight asks for its list a second after the live view is shown, so the last command
    // needs more time than the 1.05 s given in the loop.
    s.Advance(1.5);
    EXPECT_EQ(log.Count(engine::LogType::Warning, "[DeepLink] Unknown product: 999"), 1u);
    for (auto& v : entered) EXPECT_NE(v, "VSProductView");
    // "openhighlight:" with an empty id still asks for the highlight, as any unknown catalogue id does.
    ASSERT_EQ(menu->requests.size(), 1u);
    EXPECT_EQ(menu->requests[0].id, -1);
}

TEST_F(DeepLinkingManagerTest, OfTwoLinksBeforeTheAppIsReadyOnlyTheSecondIsCarriedOut) {
    manager->OnReceiveDeepLink("openproduct:123456");
    manager->OnReceiveDeepLink("openproduct:777");
    Ready();
    s.Advance(2.1);
    // Opened counts entries into the detail view whichever link caused them, so 1 means a single
    // recorded entry for both links together.
    EXPECT_EQ(Opened("777"), 1);
    EXPECT_EQ(Opened("123456"), 0);
}

TEST_F(DeepLinkingManagerTest, AHighlightShowsTheLiveViewThenItsListASecondLater) {
    Ready();
    // Starts away from the live view, so that finding it current after the first second is the
    // work of the command.
    fsm->SwitchState("ProductView");
    manager->OnReceiveDeepLink("openhighlight:sofas");
    s.Advance(1.05);
    EXPECT_EQ(fsm->CurrentState->TypeName(), "LiveView");
    EXPECT_TRUE(menu->requests.empty());
    s.Advance(1.05);
    ASSERT_EQ(menu->requests.size(), 1u);
    const auto& r = menu->requests[0];
    // The link carries the catalogue id "sofas"; the number 7 and the name "Sofas" are looked up
    // in the published categories.
    EXPECT_EQ(r.id, 7);
    EXPECT_EQ(r.filter, FILTERCAT::HIGHLIGHTS);
    EXPECT_TRUE(r.toggle);
    EXPECT_EQ(r.name, "Sofas");
    EXPECT_EQ(r.groupId, "sofas");
    EXPECT_FALSE(r.parent);
    EXPECT_EQ(fsm->CurrentState->TypeName(), "ProductView");

    // Both steps run within one Advance here. An id without a category still leads to a request,
    // with -1 and an empty name.
    manager->OnReceiveDeepLink("openhighlight:nothing-has-this");
    s.Advance(2.1);
    ASSERT_EQ(menu->requests.size(), 2u);
    EXPECT_EQ(menu->requests[1].id, -1);
    EXPECT_EQ(menu->requests[1].name, "");
}

TEST(DeepLinkTextTest, CommandsAreTrimmedCappedAndKeptOnOneLine) {
    EXPECT_EQ(DeepLinkingManager::Sanitize("  openproduct:1\t\n"), "openproduct:1");
    // White space at the ends is cut off, but a line break inside becomes a question mark, so the
    // command cannot spread over two log lines.
    EXPECT_EQ(DeepLinkingManager::Sanitize("openproduct:1\nFAKE LOG LINE"), "openproduct:1?FAKE LOG LINE");
    std::string huge = "openproduct:" + std::string(100000, '9');
    // The input has 12 + 100000 characters and comes back at exactly the maximum length, so it is
    // shortened and not rejected.
    EXPECT_EQ(DeepLinkingManager::Sanitize(huge).size(), DeepLinkingManager::kMaxCommandLength);
    EXPECT_EQ(DeepLinkingManager::CleanId(" 123.456 "), "123456");
    // An id loses dots and white space inside it as well: "12 3.4" becomes "1234".
    EXPECT_EQ(DeepLinkingManager::CleanId("\t12 3.4\t"), "1234");
}

}  // namespace
}  // namespace zelto::test
