/*
 * Fills the drawer through a chain of steps: FillForProduct() clears the old tabs and takes a new
 * fill number, a worker finds the group key, Request() asks for the generic product, Answer() has
 * the tabs built and Built() shows them. The fill number is compared again after the worker and
 * after the answer, so a slow earlier fill can't overwrite a newer one. Tiles come from the browse
 * menu's pool and are made for the active tab alone; ChangeTab() gives them back before adding the
 * next ones. Toggle() shows and hides the panel independently of filling.
 */
#include "browse/ProductTypeDrawer.h"

#include "browse/Browse.h"
#include "browse/HorizontalVerticalScroll.h"
#include "browse/PoolManager.h"
#include "browse/ProductItem.h"
#include "browse/ProductMenu.h"
#include "catalogue/ApiEcommerce.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/RetailItemRecords.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"
#include "ui/RectTransform.h"
#include "ui/Toggle.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace zelto {

using namespace Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo;

namespace {

// The generic product's key of the grouping named by the last of the distinct group ids (first-seen
// order); none without ids or without such a grouping. Any thread: it only reads the catalogue.
std::optional<std::string> GroupKey(const AllDataBase& data, const std::vector<int>& groups) {
    // Repeats are dropped before the last id is taken: {4, 7, 4} becomes {4, 7}, so group 7 is
    // looked up and not group 4.
    std::vector<int> distinct;
    for (int id : groups)
        if (std::find(distinct.begin(), distinct.end(), id) == distinct.end()) distinct.push_back(id);
    if (distinct.empty()) return std::nullopt;
    for (const auto& grouping : data.ProductGroups)
        if (grouping.ProductGroup.ProductGroupId == distinct.back()) return grouping.ProductGroup.GroupKey;
    return std::nullopt;
}

}  // namespace

void ProductTypeDrawer::Awake() {
    // The first drawer to wake keeps the singleton; a later one doesn't replace it.
    if (!instance) instance = this;
}

void ProductTypeDrawer::OnDestroy() {
    // The check keeps a second drawer's end from clearing the registered one.
    if (instance == this) instance = nullptr;
}

void ProductTypeDrawer::FillForProduct(const std::shared_ptr<ProductModel>& product,
                                       std::function<void(const std::vector<std::string>&)> callbackGlobalProducts,
                                       std::function<void()> errorCallback) {
    // This exit comes before anything is cleared or renumbered, so the old tabs stay and a fill
    // still under way remains current.
    if (!product || product->ProductGroupIdList.empty()) {
        if (errorCallback) errorCallback();
        return;
    }
    // Counts down so that removing a child can't shift those still to be visited, and stops at 1
    // to keep the first child, which is no tab.
    if (topLabelsHolder)
        for (int i = topLabelsHolder->childCount() - 1; i >= 1; --i)
            topLabelsHolder->GetChild(i)->gameObject().scene().Destroy(topLabelsHolder->GetChild(i)->gameObject());
    DeleteAllProducts();
    tabs.clear();
    _activeTab.clear();
    _currentProduct = product->ProductId;
    // Taken before the checks below, so even a fill that fails there retires the one before it.
    unsigned fill = ++_fill;
    const auto& api = WebAPI::Instance().api;
    // The worker gets its own copy of this shared pointer, which keeps the catalogue alive while
    // it reads.
    std::shared_ptr<AllDataBase> data = api ? api->AllData() : nullptr;
    auto* hub = TilkController::instance;
    if (!data || !hub) {
        if (errorCallback) errorCallback();
        return;
    }
    // The group is looked up off the main thread; the request and every callback run on the main thread.
    engine::Ref<ProductTypeDrawer> self = this;
    // Read here, on the calling thread, because the worker needs it to post its result back.
    auto context = engine::MainThread::Current();
    workers_.Start(engine::ThreadPriority::Normal, [data, groups = product->ProductGroupIdList, hub, self, fill,
                                                    context, shown = product, callbackGlobalProducts, errorCallback] {
        std::optional<std::string> key;
        try {
            key = GroupKey(*data, groups);
        } catch (const std::exception& e) {
            // The key stays empty after an exception, so the result below takes the same error
            // path as a group that wasn't found.
            Debug::LogError()(std::string("Colorpicker async thread got and error: ") + e.what());
        }
        auto result = [self, fill, key, shown, callbackGlobalProducts, errorCallback] {
            // When the drawer is gone or the fill is outdated, neither of the caller's callbacks
            // runs.
            if (!self || fill != self->_fill) return;  // a newer fill owns the drawer
            if (!key) {
                if (errorCallback) errorCallback();
                return;
            }
            self->Request(fill, shown, *key, callbackGlobalProducts);
        };
        // Posted in the worker's place, so a simulated run queues it in the same frame every time.
        if (!context) {
            hub->AddAction(result);
            return;
        }
        context->Post([result] {
            // The controller is read again when the posted work runs, not taken from the captured
            // pointer; if there is none by then, the result is dropped.
            if (auto* main = TilkController::instance) main->AddAction(result);
        });
    });
}

void ProductTypeDrawer::Request(unsigned fill, const std::shared_ptr<ProductModel>& product,
                                const std::string& groupKey,
                                const std::function<void(const std::vector<std::string>&)>& callback) {
    const auto& api = WebAPI::Instance().api;
    if (!api) return;
    engine::Ref<ProductTypeDrawer> self = this;
    WebAPI::Instance().apie->GetGenericProductGroup(
        api->ApiLocale(), groupKey, [self, fill, product, callback](std::shared_ptr<GenericProduct> generic) {
            if (self) self->Answer(fill, product, generic, callback);
        });
}

void ProductTypeDrawer::Answer(unsigned fill, const std::shared_ptr<ProductModel>& product,
                               const std::shared_ptr<GenericProduct>& generic,
                               const std::function<void(const std::vector<std::string>&)>& callback) {
    // A late answer for an earlier product changes nothing.
    if (fill != _fill || !product || product->ProductId != _currentProduct) return;
    std::vector<ProductGroupTab> built;
    // A null answer isn't sent to the error callback: Built() runs with no tabs and the caller
    // gets an empty list.
    if (!generic)
        Debug::Log()("object is null");
    else
        built = BuildTabs(*product, *generic);
    Built(product->ProductId, std::move(built), callback);
}

// Puts the criteria's tabs first, in their order, and the similar products last. Tabs without a
// product are left out, so the caller can show whatever is returned.
std::vector<ProductTypeDrawer::ProductGroupTab> ProductTypeDrawer::BuildTabs(const ProductModel& product,
                                                                             const GenericProduct& generic) const {
    std::vector<ProductGroupTab> out;
    const auto& api = WebAPI::Instance().api;
    if (!api) return out;
    const std::string& own = product.GlobalProductId;
    // A negative setting counts as 0, since casting it directly would give a huge limit. With 0 no
    // tab gets a product and the result is empty.
    auto limit = static_cast<size_t>(std::max(0, maxProductsPerTab));

    if (generic.GPRCommSelectionCriteriaList)
        for (const auto& criterion : generic.GPRCommSelectionCriteriaList->GPRCommSelectionCriteria) {
            std::vector<std::string> items;
            bool onlyOwn = true;
            if (criterion.GPRCommSelectionCriteriaValueList)
                for (const auto& value : criterion.GPRCommSelectionCriteriaValueList->GPRCommSelectionCriteraValue) {
                    // A value without an item reference becomes the empty string, which still
                    // takes part in the duplicate test and the limit.
                    std::string item = value.ItemRefList && value.ItemRefList->ItemRef
                                           ? value.ItemRefList->ItemRef->ItemNo.value_or("")
                                           : std::string();
                    if (item != own) onlyOwn = false;
                    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
                }
            // A criterion whose values all name the product itself offers nothing to swap to.
            if (items.empty() || onlyOwn) continue;
            // The cut comes before the product itself and items without a 3D asset are filtered
            // out, so a tab can end up shorter than the limit. With a limit of 10 and 12 items,
            // items 11 and 12 are never looked up, even if some of the first ten are dropped.
            if (items.size() > limit) items.resize(limit);
            ProductGroupTab tab{
                criterion.SelectionCriteriaCode.value_or(""), criterion.SelectionCriteriaName.value_or(""), {}};
            for (const auto& item : items) {
                auto p = api->GetProductByGlobalProductId(item);
                if (p && item != own && p->Has3DAsset()) tab.Products.push_back(item);
            }
            if (!tab.Products.empty()) out.push_back(std::move(tab));
        }

    // Similar products: the category of the "functional" catalogue's first chapter.
    CategoryPtr category;
    if (generic.CatalogRefList && api->AllData())
        for (const auto& ref : generic.CatalogRefList->CatalogRef) {
            if (!ref.Catalog || ref.Catalog->CatalogId.value_or("") != "functional") continue;
            if (ref.CatalogElementList)
                for (const auto& element : ref.CatalogElementList->CatalogElement)
                    if (element.CatalogElementType.value_or("") == "CHAPTER") {
                        category = api->AllData()->GetCategoryByCatalogue(element.CatalogElementId.value_or(""));
                        break;
                    }
            // The first "functional" catalogue settles it, even if it had no chapter.
            break;
        }
    if (category) {
        ProductGroupTab tab{"SIMILAR_IN_CATEGORY", category->CategoryName, {}};
        for (const auto& p : api->AllData()->Get3DProductsFromCategory(category->CategoryId).ToList()) {
            // Here the skipped products don't count towards the limit, unlike in the criteria's
            // tabs.
            if (!p || p->GlobalProductId == own || p->GlobalProductId.empty()) continue;
            if (std::find(tab.Products.begin(), tab.Products.end(), p->GlobalProductId) != tab.Products.end()) continue;
            if (tab.Products.size() >= limit) break;
            tab.Products.push_back(p->GlobalProductId);
        }
        if (!tab.Products.empty()) out.push_back(std::move(tab));
    }
    return out;
}

void ProductTypeDrawer::Built(const std::string& productId, std::vector<ProductGroupTab> built,
                              const std::function<void(const std::vector<std::string>&)>& callback) {
    // Joins the tabs' lists in tab order; an id that is in two tabs appears twice.
    std::vector<std::string> all;
    for (size_t i = 0; i < built.size(); ++i) {
        AddTab(built[i], i == 0);
        all.insert(all.end(), built[i].Products.begin(), built[i].Products.end());
    }
    // The first toggle is set on before its handler is bound, so its tiles have to be asked for
    // here.
    if (!tabs.empty()) SetActiveTab(tabs.front().GroupType);
    OnFilled(productId, tabs);
    if (callback) callback(all);
}

engine::GameObject* ProductTypeDrawer::AddTab(const ProductGroupTab& tab, bool first) {
    // The tab is recorded before the template is checked, so the drawer's data is complete even
    // when no label can be made.
    tabs.push_back(tab);
    if (!_tabTemplate || !topLabelsHolder) return nullptr;
    auto& object = engine::Instantiate(*_tabTemplate, topLabelsHolder.get());
    object.SetName(tab.GroupType);
    object.SetActive(true);
    auto* label = object.GetComponentInChildren<ui::Text>(true);
    if (label) {
        label->SetText(tab.GroupLabel);
        label->color = first ? glm::vec4{0, 0, 0, 1} : glm::vec4{0.5f, 0.5f, 0.5f, 1};
    }
    if (auto* toggle = object.GetComponent<ui::Toggle>()) {
        // Set before Bind(), so this handler doesn't run ChangeTab() while the tabs are still
        // being added.
        toggle->isOn = first;
        engine::Ref<ProductTypeDrawer> self = this;
        engine::Ref<ui::Text> text = label;
        std::string type = tab.GroupType;
        toggle->onValueChanged.Bind(object, [self, text, type](bool on) {
            // A toggle going off just greys its label; the tiles are changed by the one going on.
            // Both references are checked because either object may have gone.
            if (text) text->color = on ? glm::vec4{0, 0, 0, 1} : glm::vec4{0.5f, 0.5f, 0.5f, 1};
            if (on && self) self->ChangeTab(type);
        });
    }
    return &object;
}

void ProductTypeDrawer::ChangeTab(const std::string& tab) {
    // Given back before the search, so an unknown tab name leaves the strip empty while _activeTab
    // keeps its old value.
    DeleteAllProducts();
    for (const auto& t : tabs)
        if (t.GroupType == tab) {
            SetActiveTab(tab);
            return;
        }
}

// Adds the tiles of the first tab of this type without removing any, so the strip must be cleared
// beforehand, as ChangeTab() and FillForProduct() do. The name is stored even if no tab has it.
void ProductTypeDrawer::SetActiveTab(const std::string& tab) {
    _activeTab = tab;
    for (const auto& t : tabs) {
        if (t.GroupType != tab) continue;
        if (scrollComponent)
            for (const auto& id : t.Products) scrollComponent->AddProductItem(id, nullptr);
        return;
    }
}

void ProductTypeDrawer::DeleteAllProducts() {
    if (!baseProducts || !Browse::instance || !Browse::instance->ProductMenu) return;
    auto* pool = Browse::instance->ProductMenu->Pool();
    if (!pool) return;
    // Runs backwards so that a child leaving the node doesn't make the loop skip its neighbour.
    // Inactive children aren't given back.
    for (int i = baseProducts->childCount() - 1; i >= 0; --i) {
        auto& child = baseProducts->GetChild(i)->gameObject();
        if (child.activeSelf()) pool->GiveThisBack(child, Browse::instance->ProductMenu->parentPool.get());
    }
}

void ProductTypeDrawer::Toggle(bool show) {
    // Stored first because HidePanel() reads it when its delay is over.
    _shown = show;
    if (TilkController::instance) TilkController::instance->Blur(show, true);
    if (!_animation) {
        if (_panel) _panel->SetActive(show);
        return;
    }
    // Drops what an earlier call left waiting, so a drawer reopened quickly isn't hidden by the
    // previous close, nor slid in again after a close.
    CancelInvoke("SlideIn");
    CancelInvoke("HidePanel");
    if (show) {
        // Laid out before its animation learns its place from it.
        if (auto* rect = dynamic_cast<ui::RectTransform*>(&_animation->transform())) rect->anchoredPosition();
        if (_panel) _panel->SetActive(true);
        SlideIn();
        return;
    }
    _animation->AnimateOut("Reset");
    // The panel goes 0.05 seconds after the slide out ends: with a delay of 0.1 and a time of 0.4,
    // after 0.55 seconds.
    Invoke("HidePanel", _animation->MoveOutDelay + _animation->MoveOutTime + 0.05);
}

std::function<void()> ProductTypeDrawer::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<ProductTypeDrawer> table{{"SlideIn", &ProductTypeDrawer::SlideIn},
                                                              {"HidePanel", &ProductTypeDrawer::HidePanel}};
    return table.Bind(this, name);
}

// Calls itself again every 0.001 seconds until the animation is initialized. It uses _animation
// unchecked, as Toggle() gets here only when there is one.
void ProductTypeDrawer::SlideIn() {
    // A drawer that has just been shown for the first time learns its off-screen place when it starts.
    if (!_animation->initialized) {
        Invoke("SlideIn", 0.001);
        return;
    }
    _animation->AnimateTo(ShownPosition());
}

void ProductTypeDrawer::HidePanel() {
    // Checks _shown again in case the drawer was reopened while the hide was waiting.
    if (_panel && !_shown) _panel->SetActive(false);
}

glm::vec3 ProductTypeDrawer::ShownPosition() const {
    // An off-screen height of -600 gives -72, or -2 with the extra 70.
    float y = (_animation ? _animation->OffScreenPosition.y : 0) + 528;
    if (UIController::instance && UIController::instance->IsIphoneX) y += 70;
    return {0, y, 0};
}

}  // namespace zelto
