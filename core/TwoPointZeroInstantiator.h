#pragma once

// The switch between the two generations of the browse and search interface. With IsTwoPointO on, it
// builds the newer one from its templates when it wakes: the two visual-search buttons of the AR screen,
// the visual-search crop box and panel, and the all-categories list with its button, wired into the
// button sets, the layout registry and the browse screen. After every successful load it shows or
// withdraws the visual-search entry by the market's switch. With the switch off it does nothing.
// Scene singleton; main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"

#include <functional>
#include <string>

namespace zelto {

class AnimationAndSound;
class VisualSearchView;

class TwoPointZeroInstantiator : public engine::Behaviour {
    ENGINE_COMPONENT(TwoPointZeroInstantiator)

public:
    static inline TwoPointZeroInstantiator* Instance = nullptr;

    // Scene settings.
    bool _isTwoPointO = false;
    // Templates: inactive scene objects.
    engine::Ref<engine::GameObject> _vSViewButtonTemplate, _startVSButtonTemplate;
    engine::Ref<engine::GameObject> _vSBoundingBoxTemplate;
    engine::Ref<engine::GameObject> _visualSearchTemplate;
    engine::Ref<engine::GameObject> _allCategoriesListTemplate;
    engine::Ref<engine::Transform> _allCategoriesListParent;
    engine::Ref<engine::GameObject> _allCategoriesListItemTemplate;
    engine::Ref<engine::GameObject> _allCategoriesButtonTemplate;
    engine::Ref<zelto::VisualSearchView> _visualSearchView;

    // Built at wake-up.
    engine::Ref<engine::GameObject> t1, t2;  // the view button and the start button
    engine::Ref<engine::GameObject> _acl;

    bool IsTwoPointO() const { return _isTwoPointO; }
    engine::GameObject* AllCategoriesList() const { return _acl.get(); }
    engine::GameObject* VSBoundingBoxTemplate() const { return _vSBoundingBoxTemplate.get(); }

    void Awake() override;
    void OnDestroy() override;

    // Animates the list in; bound to the all-categories button.
    void AllCategoriesListHelper(engine::GameObject* listObject);

private:
    void BuildVisualSearchButtons();
    void RegisterVisualSearchButtons();
    void BuildCropBoxAndPanel();
    void BuildAllCategories();
    void BindDiscoverAll();
    void OnDownloadFinished(bool result);
    AnimationAndSound* ViewButtonAnim() const;

    engine::ConnectionSet connections_;
};

}  // namespace zelto
