#include "app/ShopScene.h"

#include "app/CheckoutScene.h"
#include "app/SceneItems.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"
#include "shop/Checkout.h"
#include "shop/CheckoutView.h"
#include "shop/ErrorDrawer.h"
#include "shop/ShoppingBag.h"
#include "shop/ShoppingBagView.h"
#include "shop/ShoppingItem.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zelto::app {
namespace {

ui::Text* Label(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 position,
                float fontSize) {
    auto& rt = AddItem(scene, name, parent);
    rt.SetAnchoredPosition(position);
    rt.SetSizeDelta({600, 60});
    auto* text = rt.gameObject().AddComponent<ui::Text>();
    text->fontSize = fontSize;
    text->color = {0.1f, 0.1f, 0.1f, 1};
    text->raycastTarget = false;
    return text;
}

// An orange badge with the bag's line count at the top right of a button.
std::pair<engine::GameObject*, ui::Text*> Badge(engine::Scene& scene, engine::GameObject* button) {
    if (!button) return {nullptr, nullptr};
    auto& badge = AddItem(scene, "Badge", button->transform());
    badge.SetAnchors({1, 1}, {1, 1});
    badge.SetSizeDelta({36, 36});
    auto* image = badge.gameObject().AddComponent<ui::Image>();
    image->color = {1.f, 0.55f, 0.f, 1};
    image->raycastTarget = false;
    auto* count = Label(scene, badge, "Badge Count", {0, 0}, 22);
    count->color = {1, 1, 1, 1};
    badge.gameObject().SetActive(false);
    return {&badge.gameObject(), count};
}

ShoppingItem* RowOf(const std::string& productId) {
    auto* bag = ShoppingBag::instance;
    if (!bag) return nullptr;
    for (const auto& row : bag->Rows()) {
        if (row && row->product && row->product->ProductId == productId) return row.get();
    }
    return nullptr;
}

}  // namespace

void AddShop(engine::Scene& scene, engine::GameObject& machine, engine::Transform& canvas) {
    auto* hub = TilkController::instance ? TilkController::instance : scene.FindObjectOfType<TilkController>(true);
    auto* bag = hub && hub->ShoppingBag ? hub->ShoppingBag->GetComponent<ShoppingBag>() : nullptr;
    if (!bag) return;

    auto& panel = AddItem(scene, "Shopping Bag Panel", canvas);
    panel.SetAnchors({0, 0}, {1, 1});
    panel.SetSizeDelta({0, 0});
    panel.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    bag->Title = Label(scene, panel, "Shopping Bag Title", {0, 560}, 40);
    auto& rows = AddItem(scene, "Shopping Bag Rows", panel);
    rows.SetAnchoredPosition({0, 420});
    rows.SetPivot({0.5f, 1});
    rows.SetSizeDelta({700, 600});
    rows.gameObject().AddComponent<ui::VerticalLayoutGroup>()->spacing = 16;
    bag->RowContainer = &rows;
    auto& row = AddItem(scene, "Shopping Bag Row", panel);
    row.SetSizeDelta({700, 60});
    auto* item = row.gameObject().AddComponent<ShoppingItem>();
    item->NameText = Label(scene, row, "Row Name", {-100, 0}, 28);
    item->QuantityText = Label(scene, row, "Row Quantity", {250, 0}, 28);
    row.gameObject().SetActive(false);
    bag->RowTemplate = item;
    bag->EmptyBagText = &Label(scene, panel, "Shopping Bag Empty", {0, 200}, 30)->gameObject();
    bag->EmptyBagText->GetComponent<ui::Text>()->SetText("Your shopping bag is empty");
    auto& bottom = AddItem(scene, "Shopping Bag Bottom Menu", panel);
    bottom.SetAnchoredPosition({0, -450});
    bag->ProductsValue = Label(scene, bottom, "Products Value", {150, 60}, 28);
    bag->DeliveryValue = Label(scene, bottom, "Delivery Value", {150, 0}, 28);
    bag->TotalValue = Label(scene, bottom, "Total Value", {150, -60}, 32);
    for (auto [name, y] : {std::pair{"Products", 60.f}, {"Delivery", 0.f}, {"Total", -60.f}})
        Label(scene, bottom, std::string(name) + " Label", {-150, y}, 28)->SetText(name);
    bag->BottomMenu = &bottom.gameObject();
    auto& blocker = AddItem(scene, "Shopping Bag Loading", panel);
    blocker.SetAnchors({0, 0}, {1, 1});
    blocker.SetSizeDelta({0, 0});
    blocker.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 0.2f};
    blocker.gameObject().SetActive(false);
    bag->LoadingBlocker = &blocker.gameObject();
    auto& drawer = AddItem(scene, "Shopping Bag Drawer", panel);
    drawer.SetAnchoredPosition({0, -300});
    bag->Drawer = drawer.gameObject().AddComponent<ErrorDrawer>();
    bag->Drawer->MessageText = Label(scene, drawer, "Drawer Message", {0, 0}, 26);
    drawer.gameObject().SetActive(false);
    panel.gameObject().SetActive(false);

    auto [addBadge, addCount] = Badge(scene, scene.Find("Add Button"));
    auto [bagBadge, bagCount] = Badge(scene, scene.Find("Shopping Bag Open Button"));
    bag->AddButtonBadge = addBadge;
    bag->AddButtonQuantity = addCount;
    bag->BagButtonBadge = bagBadge;
    bag->BagButtonQuantity = bagCount;

    // The postcode bar: its field looks the typed text up and ends in the delivery-arrangement update.
    auto& postBar = AddItem(scene, "Postcode Bar", panel);
    postBar.SetAnchoredPosition({0, -250});
    postBar.SetSizeDelta({700, 160});
    auto& postContent = AddItem(scene, "Postcode Content", postBar);
    bag->PostCodeContent = &postContent;
    auto& postField = AddItem(scene, "Postcode Field", postContent);
    postField.SetSizeDelta({300, 60});
    bag->PostCodeInputField = postField.gameObject().AddComponent<ui::InputField>();
    bag->PostCodeText = Label(scene, postField, "Postcode Text", {0, 0}, 30);
    bag->CityText = Label(scene, postContent, "Postcode Town", {200, 0}, 26);
    bag->CityText->gameObject().SetActive(false);
    auto* invalid = Label(scene, postBar, "Postcode Invalid", {0, -60}, 24);
    invalid->SetText("Please enter a valid postcode");
    bag->InvalidPostcode = &invalid->gameObject();
    bag->InvalidPostcode->SetActive(false);
    bag->PostCodeInputField->onValueChanged.Bind(*bag, [bag](const std::string&) { bag->OnInputValueChange(); });
    bag->PostCodeInputField->onEndEdit.Bind(*bag, [bag](const std::string&) { bag->OnEndEdit(); });
    bag->_postCodeBar = &postBar.gameObject();
    postBar.gameObject().SetActive(false);

    AddCheckout(scene, machine, canvas, *bag);
    if (auto* view = scene.Find("ShoppingBagView")) {
        if (auto* bagView = view->GetComponent<ShoppingBagView>()) bagView->Panel = &panel.gameObject();
    }
}

ShopTrace::ShopTrace(engine::Engine& engine, sim::Trace& trace) : engine_(engine), trace_(trace) {
    reports_ = ShoppingBag::OnReport.Subscribe(
        [this](const std::string& event, const std::vector<std::pair<std::string, std::string>>& fields) {
            sim::TraceFields line{{"event", event}};
            for (const auto& [name, value] : fields) line.emplace_back(name, value);
            trace_.Emit("bag", line);
        });
}

void ShopTrace::Register(sim::SessionRunner& runner) {
    auto product = [](const std::string& id) -> ProductPtr {
        const auto& api = WebAPI::Instance().api;
        return api ? api->GetItem(id) : nullptr;
    };
    runner.AddVerb("bag", [this, product](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        const auto& w = line.words;
        auto usage = [] {
            return engine::MakeError(engine::ErrorKind::Invalid,
                                     "usage: bag add ID [N] | bag quantity ID N | bag remove ID");
        };
        auto* bag = ShoppingBag::instance;
        if (!bag) return engine::MakeError(engine::ErrorKind::NotFound, "no shopping bag in the scene");
        if (w.size() < 3) return usage();
        auto p = product(w[2]);
        if (!p) return engine::MakeError(engine::ErrorKind::NotFound, "no product " + w[2] + " in the catalogue");
        if (w[1] == "add" && (w.size() == 3 || w.size() == 4)) {
            bag->AddToShoppingBag(*p, w.size() == 4 ? std::stoi(w[3]) : 1);
        } else if (w[1] == "quantity" && w.size() == 4) {
            auto* row = RowOf(w[2]);
            if (!row) return engine::MakeError(engine::ErrorKind::NotFound, "no bag row for " + w[2]);
            bag->UpdateItemQuantity(*row, row->quantity, std::stoi(w[3]));
        } else if (w[1] == "remove" && w.size() == 3) {
            auto* row = RowOf(w[2]);
            if (!row) return engine::MakeError(engine::ErrorKind::NotFound, "no bag row for " + w[2]);
            bag->RemoveFromShoppingBag(*p, row, nullptr, true);
        } else {
            return usage();
        }
        engine_.StepFrames(1);
        return {};
    });
}

}  // namespace zelto::app
