#pragma once

// The product-type drawer: while a product is placed and active, tabs of its variants (one per selection
// criterion of its generic product) and of similar products of its category ("SIMILAR_IN_CATEGORY"), each
// a strip of tiles that swap the placed product for the chosen one. Scene singleton. Main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Worker.h"
#include "ui/Text.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelto {

class AnimationAndSound;
class HorizontalVerticalScroll;
class ProductModel;
namespace Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo {
struct GenericProductCommunication;
}

class ProductTypeDrawer : public engine::Behaviour {
    ENGINE_COMPONENT(ProductTypeDrawer)

public:
    struct ProductGroupTab {
        std::string GroupType;              // the criterion's code, or "SIMILAR_IN_CATEGORY"
        std::string GroupLabel;             // shown on the tab
        std::vector<std::string> Products;  // global product ids
    };
    using GenericProduct = Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::GenericProductCommunication;

    static inline ProductTypeDrawer* instance = nullptr;
    // The tabs of a fill as built: the product and each tab's type and count, for the trace.
    static inline engine::Event<void(const std::string&, const std::vector<ProductGroupTab>&)> OnFilled;

    // Scene settings.
    engine::Ref<HorizontalVerticalScroll> scrollComponent;
    engine::Ref<engine::GameObject> _tabTemplate;    // carries a Text
    engine::Ref<engine::Transform> topLabelsHolder;  // its first child is no tab
    engine::Ref<engine::Transform> baseProducts;
    engine::Ref<engine::GameObject> _panel;     // shown while the drawer is open
    engine::Ref<AnimationAndSound> _animation;  // slides the drawer in from below; may be absent
    int maxProductsPerTab = 10;

    std::vector<ProductGroupTab> tabs;

    void Awake() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    void FillForProduct(const std::shared_ptr<ProductModel>& product,
                        std::function<void(const std::vector<std::string>&)> callbackGlobalProducts,
                        std::function<void()> errorCallback);
    // The tabs for `product` from its generic product; public for the look-up's answer and tests.
    std::vector<ProductGroupTab> BuildTabs(const ProductModel& product, const GenericProduct& generic) const;
    // The generic product's answer for the fill numbered `fill`; dropped unless that fill is the current one.
    void Answer(unsigned fill, const std::shared_ptr<ProductModel>& product,
                const std::shared_ptr<GenericProduct>& generic,
                const std::function<void(const std::vector<std::string>&)>& callback);
    unsigned CurrentFill() const { return _fill; }
    void Toggle(bool show);
    // Where showing moves the drawer: 528 above its off-screen height, 70 more on notched screens.
    glm::vec3 ShownPosition() const;
    void ChangeTab(const std::string& tab);
    const std::string& ActiveTab() const { return _activeTab; }
    void SetActiveTab(const std::string& tab);
    engine::GameObject* AddTab(const ProductGroupTab& tab, bool first);
    void DeleteAllProducts();
    bool IsShown() const { return _shown; }

private:
    void SlideIn();
    void HidePanel();
    void Request(unsigned fill, const std::shared_ptr<ProductModel>& product, const std::string& groupKey,
                 const std::function<void(const std::vector<std::string>&)>& callback);
    void Built(const std::string& productId, std::vector<ProductGroupTab> built,
               const std::function<void(const std::vector<std::string>&)>& callback);

    std::string _activeTab;
    std::string _currentProduct;  // answers for any other product are dropped
    unsigned _fill = 0;
    bool _shown = false;
    engine::WorkerGroup workers_{"the product type drawer's lookup"};  // last: joined before the rest goes
};

}  // namespace zelto
