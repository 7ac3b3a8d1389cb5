#pragma once

// Smart suggestions around a placed table. While a listed table floats (or, in hover mode, lies under the
// screen centre) a call-to-action button is shown; its press opens the panel (SSView) with up to three
// chair tiles, from the built-in table or the catalogue's relations. A tile's press outlines a temporary
// room around the table, locks the table where it stands and sends room design's furnishing request for
// dining chairs of the chosen kind; result placement (RuderovER) places them and registers them with the
// table, so that a second suggestion removes the first chairs. The notification-bus controller of the
// context "SSView". Scene component; main thread.

#include "catalogue/ProductModel.h"
#include "core/App.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "roomdesign/SmartSuggestionsData.h"
#include "ui/Image.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelto {

class AnimationAndSound;
class ProductObjectContainer;
class UniqueObjectRoot;

class SmartSuggestionsController : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(SmartSuggestionsController)

public:
    using ProductPtr = std::shared_ptr<ProductModel>;
    static constexpr const char* kPlainShader = "Dravlo/MobilePB/OpaquePB_h";
    static constexpr const char* kOutlineShader = "Dravlo/MobilePB/OpaquePB_h_outline";

    // ---- scene settings ----
    std::array<engine::Ref<engine::GameObject>, 3> _productContainers;
    std::array<engine::Ref<ui::Image>, 3> _productImages;
    engine::Ref<AnimationAndSound> _containerAAS, _menuButtonAAS;
    std::string _shader = kOutlineShader, _shader2 = kPlainShader;
    engine::Ref<AnimationAndSound> product1AAS, product2AAS, product3AAS, backgroundAAS;
    bool _useHoover = false;
    bool _manual = true;
    // The chair categories of the catalogue relations, by market kind (deployment data).
    int kyvChairCategory = 0;
    std::array<int, 2> vuzChairCategories{0, 0};

    // ---- state ----
    glm::vec3 _fakePos{0.f};
    engine::Ref<engine::Transform> _hooveredObject;
    engine::Ref<ProductObjectContainer> _poc;
    std::optional<AABB> aabb;
    SmartSuggestionsData ssd;
    engine::Ref<AnimationAndSound> ssButtonAAS;
    engine::Ref<engine::GameObject> CoordinateSystem;
    engine::Ref<engine::Transform> cachedObject;
    ProductPtr cachedPM;
    bool enablethistime = true;

    // For the trace: the panel opened for a table with these chair tiles, and a chair suggested for it.
    static inline engine::Event<void(const std::string&, const std::vector<std::string>&)> OnTilesShown;
    static inline engine::Event<void(const std::string&, const std::string&)> OnSuggested;

    void Awake() override;
    void Start() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    // CLOSESMARTSUGGESTION ends room-design drawing and returns to the live view; other paths are ignored.
    void OnNotify(BUTTONENUM path, const NotifyData& data) override;

    bool UseHoover() const { return _useHoover; }
    ProductObjectContainer* POC() const { return _poc.get(); }
    const std::array<engine::Ref<ui::Image>, 3>& ProductImages() const { return _productImages; }
    AnimationAndSound* ContainerAAS() const { return _containerAAS.get(); }
    AnimationAndSound* MenuButtonAAS() const { return _menuButtonAAS.get(); }
    // Whether the call-to-action is shown (last enabled and not disabled since).
    bool CTAShown() const { return ctaShown_; }

    // Waits for an active product, then shows or hides the call-to-action for it.
    void TestCTA();
    void EnableCTA(engine::Transform* t);
    void DisableCTA(bool enableThisTime);
    // The hover tick: with no touch in the live view, asks the picking for the product at the centre.
    void CheckHoover();
    void OnHooverPicked(UniqueObjectRoot* root);

    void ShowSmartSuggestions();
    void FindRelationsAndAddToUI(const ProductModel& table);
    void Suggest(ProductPtr chair);
    void CleanUp();

    // A product of the store with a 3D model.
    static bool ChairAvailable(const std::string& globalProductId);
    // `_manual`, a global id in the built-in table and a bounding box among the asset's properties: the
    // coordinate and outline steps need the box, so a table without one is not offered.
    bool IsListed(const ProductModel* table) const;
    bool AnyChairAvailable(const ProductModel& table) const;

    engine::GameObject* TransformCoordinateSystems(ProductObjectContainer& table, const AABB& box);
    void CreateFloorPointsBasedOnProduct(ProductObjectContainer& container, const AABB& box);

    void FadeInPlusCheck(AnimationAndSound* aas);
    void FadeOutPlusCheck(AnimationAndSound* aas);
    void ScalePlusCheck(AnimationAndSound* aas);
    void FadeInbackground();

    static glm::vec3 RotatePointAroundPivot(glm::vec3 point, glm::vec3 pivot, glm::vec3 angles);
    static glm::vec3 RotatePointAroundPivot(glm::vec3 point, glm::vec3 pivot, glm::quat rotation);

private:
    engine::Routine TestCTARoutine();
    void FillTile(size_t index, const ProductPtr& chair);
    // The call-to-action's animation, once the AR buttons are there.
    void TakeButton();
    void SetShaders(engine::Transform* t, const std::string& from, const std::string& to);

    std::string filter_ = "SSView";
    bool ctaShown_ = false;
};

}  // namespace zelto
