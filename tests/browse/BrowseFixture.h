/*
 * Builds the browse screen in a stepped scene, feeds it a generated catalogue and gives tests
 * short ways to read the result. The constructor loads the scene and shows the panel; a test then
 * calls Catalogue to publish products, Settle to let the list workers' results arrive, and View or
 * GridTiles to see what the user would. The fixture works through the program's shared instances
 * (Browse::instance, WebAPI::Instance()) and static settings.
 */
#pragma once

// The browse screen as the app assembles it, over a small catalogue the test writes: a hub with the main
// view machine, the placement entry (product counts) and the browse panel with its menus and templates.

#include "app/BrowseScene.h"
#include "app/SceneItems.h"
#include "browse/Browse.h"
#include "browse/BrowseView.h"
#include "browse/CategoryMenu.h"
#include "browse/CategoryView.h"
#include "browse/ProductMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/LiveView.h"
#include "core/ProductView.h"
#include "core/TilkController.h"
#include "placement/ExternalAssetController.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {

struct CatProduct {
    std::string id;
    int category = 0;
    double price = 0;
    std::string name = "Item";
    std::string image;  // an address, or none
};

class BrowseFixture : public ::testing::Test {
protected:
    BrowseFixture() {
        hub = &s.CreateHub();
        auto& machine = s.Create("FSM", &hub->gameObject());
        auto* fsm = machine.AddComponent<FiniteStateMachine>();
        // LiveView is where the machine starts; the other views are only added for it to change
        // to.
        fsm->StartState = app::AddView<LiveView>(s.scene(), machine);
        app::AddView<ProductView>(s.scene(), machine);
        app::AddView<BrowseView>(s.scene(), machine);
        app::AddView<CategoryView>(s.scene(), machine);
        hub->FSM = fsm;
        placement = s.Create("ExternalAssetController").AddComponent<ExternalAssetController>();
        auto& canvas = s.scene().CreateGameObject<ui::RectTransform>("Canvas");
        canvas.AddComponent<ui::Canvas>();
        app::AddBrowseScreen(s.scene(), canvas.transform(), *hub);
        s.Load();
        // Read only after Load. menu() and grid() go through this pointer and return null while it
        // is null.
        browse = Browse::instance;
        // The panel slides in when the catalogue opens; the tests work on it shown.
        s.StepFrames(1);
        browse->BrowseAnim->AnimateInstantIn();
        s.StepFrames(1);
    }
    // This body runs before the members are destroyed, so the list workers are joined while the
    // scene still exists. The static setting is reset so that a test which turned it on does not
    // affect the next.
    ~BrowseFixture() override {
        if (menu()) menu()->JoinWorkers();
        TilkController::LoadProductsWithAssetsOnly = false;
    }

    CategoryMenu* menu() const { return browse ? browse->CatMenu.get() : nullptr; }
    ProductMenu* grid() const { return browse ? browse->ProductMenu.get() : nullptr; }

    // `categories` is raw JSON of the category list; the products are generated.
    void Catalogue(const std::string& categories, const std::vector<CatProduct>& products,
                   const std::string& extra = "") {
        // Names, ids and image addresses go into the JSON unescaped, so they must hold no quotes
        // or backslashes. `extra` follows the product list directly and must begin with its own
        // comma.
        std::string list;
        for (const auto& p : products) {
            if (!list.empty()) list += ",";
            list += R"({"ProductId":")" + p.id + R"(","ProductKeyId":"K)" + p.id + R"(","ProductName":")" + p.name +
                    R"(","Price":)" + std::to_string(p.price) + R"(,"CategoryIdList":[)" + std::to_string(p.category) +
                    "]";
            if (!p.image.empty()) list += R"(,"ImageUrls":[{"SortNr":1,"Url":")" + p.image + R"("}])";
            list += "}";
        }
        auto catalogue =
            ParseCatalogue(R"({"Categories":)" + categories + R"(,"Products":[)" + list + "]" + extra + "}");
        // A failed ASSERT leaves only this function, which must return void for it; the calling
        // test runs on with nothing published.
        ASSERT_TRUE(catalogue) << catalogue.error().message;
        WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));
    }

    // Ids count from `from`, prices from 10 each time: Products(2, 7, 5) gives p5 at 10 and p6 at
    // 20, both in category 7. Batches for one catalogue need separate id ranges.
    static std::vector<CatProduct> Products(int count, int category, int from = 0) {
        std::vector<CatProduct> out;
        for (int i = 0; i < count; ++i)
            out.push_back({"p" + std::to_string(from + i), category, 10.0 * (i + 1), "Item", ""});
        return out;
    }

    std::string View() const {
        return hub->FSM && hub->FSM->CurrentState ? std::string(hub->FSM->CurrentState->TypeName()) : "";
    }

    // Steps until the hub's queue has run what the list workers posted.
    void Settle(double seconds = 0.5) {
        // Joining first makes sure everything the workers post is already queued when the frames
        // run; the other way round, late posts would be missed.
        menu()->JoinWorkers();
        s.Advance(seconds);
    }

    // The tiles in child order, leaving out inactive ones and children that are no ProductItem.
    std::vector<ProductItem*> GridTiles() const {
        std::vector<ProductItem*> out;
        auto* parent = browse->RealProductItemParent.get();
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (auto* tile = parent->GetChild(i)->gameObject().GetComponent<ProductItem>();
                tile && tile->gameObject().activeSelf())
                out.push_back(tile);
        return out;
    }

    // Declared first and so destroyed last; the pointers below refer to objects in this scene.
    SteppedScene s;
    TilkController* hub = nullptr;
    ExternalAssetController* placement = nullptr;
    Browse* browse = nullptr;
};

}  // namespace zelto::test
