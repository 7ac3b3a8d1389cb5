/*
 * Builds the newer browse and search interface once, in Awake, by copying scene templates and
 * handing the copies to the button sets, the layout registry and the browse screen. The copies
 * kept in t1, t2 and _acl are read by later steps, so the builders run before the download handler
 * is subscribed. From then on each successful download either registers the visual-search buttons
 * again or withdraws them, depending on the current market. The builders reach their partners
 * through static instances, so those have to be set first; a missing partner skips the part that
 * depends on it.
 */
#include "core/TwoPointZeroInstantiator.h"

#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/CoachMarksController.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "visualsearch/VSProductsView.h"
#include "visualsearch/VisualSearch.h"
#include "visualsearch/VisualSearchView.h"

#include <algorithm>

namespace zelto {
namespace {

// Copies a template and names the copy after it, without the engine's copy suffix; `active` for the
// parts shown at once, the others are shown by their views.
engine::GameObject* Create(const engine::Ref<engine::GameObject>& from, engine::Transform& parent, bool active) {
    // An unset template gives null, which the callers and the helpers below accept as a part that
    // is not there.
    if (!from) return nullptr;
    engine::GameObject& go = engine::Instantiate(*from, &parent);
    // RegisterVisualSearchButtons uses this name as the registry key, so the key follows the
    // template's name.
    go.SetName(from->name());
    if (active) go.SetActive(true);
    return &go;
}

ui::RectTransform* Rect(engine::GameObject* go) {
    return go ? dynamic_cast<ui::RectTransform*>(&go->transform()) : nullptr;
}

// Expects both objects under the same parent, because a sibling index counts only within one
// parent.
void PlaceAfter(engine::GameObject* go, engine::GameObject* sibling) {
    if (go && sibling) go->transform().SetSiblingIndex(sibling->transform().GetSiblingIndex() + 1);
}

}  // namespace

void TwoPointZeroInstantiator::Awake() {
    // A second instance stops here, before it builds or subscribes, so the interface is not built
    // twice.
    if (Instance && Instance != this) {
        engine::PlatformLog::Error("Only one instance of this class is allowed.", this);
        return;
    }
    // Set before the switch is tested, so IsTwoPointO can be asked through Instance when the
    // switch is off too.
    Instance = this;
    if (!_isTwoPointO) return;
    BuildVisualSearchButtons();
    BuildCropBoxAndPanel();
    BuildAllCategories();
    connections_ += ApiV2::OnDownloadFinished.Subscribe([this](bool result) { OnDownloadFinished(result); });
    BindDiscoverAll();
}

void TwoPointZeroInstantiator::OnDestroy() {
    // A rejected second instance must not clear the pointer to the one in use.
    if (Instance == this) Instance = nullptr;
}

AnimationAndSound* TwoPointZeroInstantiator::ViewButtonAnim() const {
    return t1 ? t1->GetComponentInChildren<AnimationAndSound>(true) : nullptr;
}

void TwoPointZeroInstantiator::BuildVisualSearchButtons() {
    Buttons* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr;
    if (!buttons) {
        engine::PlatformLog::Error("The visual-search buttons need the hub's button sets", this);
        return;
    }
    t1 = Create(_vSViewButtonTemplate, buttons->transform(), true);
    t2 = Create(_startVSButtonTemplate, buttons->transform(), false);
    if (t1) buttons->_vsList.emplace_back(t1.get());
    if (t2) buttons->_vsList.emplace_back(t2.get());
    RegisterVisualSearchButtons();
    if (auto* anim = ViewButtonAnim()) buttons->_nonFloating.emplace_back(anim);
    if (t1 && _visualSearchView) {
        auto images = t1->GetComponentsInChildren<ui::Image>(true);
        // The second image found is the one published; with fewer than two, EnterVSViewButton
        // keeps its value.
        if (images.size() > 1) VisualSearchView::EnterVSViewButton = images[1];
    }
}

// Runs at wake-up and after each successful load that offers visual search. AddItemToList leaves a
// taken name alone, so a repeat only puts back what a withdrawal removed.
void TwoPointZeroInstantiator::RegisterVisualSearchButtons() {
    auto* layout = UIController::instance;
    if (!layout) return;
    // The button's present position becomes its offset, and the bottom-left preset applies offsets
    // unchanged: at (40, 60) it is placed at (40, 60) again.
    if (auto* rt = Rect(t1.get()))
        layout->AddItemToList(t1->name(), rt, rt->anchoredPosition().x, rt->anchoredPosition().y,
                              AnchorPresets::AlignBottomLeft, AnchorPresets::AlignMiddleLeft, 0, 0);
    // The bottom-middle preset ignores x, so this button is anchored to the middle of the bottom
    // edge with position (0, 78).
    if (auto* rt = Rect(t2.get()))
        layout->AddItemToList(t2->name(), rt, 78, 78, AnchorPresets::AlignBottomMiddle, AnchorPresets::AlignMiddleRight,
                              0, 0);
}

void TwoPointZeroInstantiator::BuildCropBoxAndPanel() {
    auto* layout = UIController::instance;
    ui::RectTransform* home = layout ? layout->HomeCanvas() : nullptr;
    if (!home) {
        engine::PlatformLog::Error("The visual-search crop box and panel need the home canvas", this);
        return;
    }
    if (engine::GameObject* box = Create(_vSBoundingBoxTemplate, *home, false)) {
        Buttons* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr;
        // Sibling indexes can be compared only if the button set sits directly under the home
        // canvas; the box then takes the set's own index.
        if (buttons && &buttons->transform().parent()->gameObject() == &home->gameObject())
            box->transform().SetSiblingIndex(buttons->transform().GetSiblingIndex());
        layout->BoundingBox = box;
    }
    if (engine::GameObject* panel = Create(_visualSearchTemplate, layout->transform(), false)) {
        // The panel's parent is the layout controller, not the home canvas, so the height is read
        // from the canvas here.
        if (auto* rt = Rect(panel)) rt->SetSizeDelta({0, home->rect().height});
        PlaceAfter(panel, Browse::instance ? Browse::instance->BrowseView.get() : nullptr);
    }
}

void TwoPointZeroInstantiator::BuildAllCategories() {
    auto* browse = Browse::instance;
    if (_allCategoriesListParent) {
        _acl = Create(_allCategoriesListTemplate, *_allCategoriesListParent, true);
        PlaceAfter(_acl.get(), browse ? browse->BrowseView.get() : nullptr);
    }
    if (_acl && browse) {
        if (auto* vlg = _acl->GetComponentInChildren<ui::VerticalLayoutGroup>(true))
            browse->AllCategoriesListBackgroundSroller = &vlg->transform();
        if (auto* scroll = _acl->GetComponentInChildren<ui::ScrollRect>(true); scroll && scroll->content)
            browse->AllCategoriesList = &scroll->content->gameObject();
    }
    // The menu receives the template itself, not a copy, and gets it even when the list could not
    // be built.
    if (browse && browse->CatMenu) browse->CatMenu->AllCategoriesListItem = _allCategoriesListItemTemplate;

    if (!browse || !browse->BrowseViewContent) return;
    engine::GameObject* button = Create(_allCategoriesButtonTemplate, browse->BrowseViewContent->transform(), true);
    auto* click = button ? button->GetComponentInChildren<ui::Button>(true) : nullptr;
    if (click && TilkController::instance)
        TilkController::instance->CreatePersistentObjectListener(
            click->onClick,
            [](engine::GameObject* list) {
                // Instance is read at the click, not captured, so a click after this object is
                // destroyed does nothing.
                if (Instance) Instance->AllCategoriesListHelper(list);
            },
            _acl.get());
}

void TwoPointZeroInstantiator::BindDiscoverAll() {
    auto* search = VisualSearch::Instance;
    if (!search || !search->ScrollViewHalf) return;
    auto* first = search->ScrollViewHalf->GetComponentInChildren<ui::Button>(true);
    if (first) first->onClick.Bind(*this, [] { VSProductsView::DiscoverAll(); });
}

void TwoPointZeroInstantiator::AllCategoriesListHelper(engine::GameObject* listObject) {
    if (!listObject) return;
    if (auto* anim = listObject->GetComponentInChildren<AnimationAndSound>(true)) anim->AnimateIn();
}

void TwoPointZeroInstantiator::OnDownloadFinished(bool result) {
    // A failed download leaves the buttons as the last successful one set them.
    if (!result) return;
    const auto& api = WebAPI::Instance().api;
    // Stays null when the API, its settings or the current locale's entry is missing.
    const Locale* market = api && api->Settings() ? api->Settings()->GetSettingLocale(api->ApiLocale()) : nullptr;
    Buttons* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr;
    AnimationAndSound* anim = ViewButtonAnim();
    auto* coachMarks = UIController::instance ? UIController::instance->CoachMarks() : nullptr;
    auto inNonFloating = [&] {
        return buttons && anim &&
               std::any_of(buttons->_nonFloating.begin(), buttons->_nonFloating.end(),
                           [&](const engine::Ref<AnimationAndSound>& a) { return a.get() == anim; });
    };

    // A market missing from the settings offers no visual search.
    if (!market || !market->VisualSearch) {
        // The withdrawal undoes the registrations but keeps t1 and t2, so a later load for another
        // market can register the same objects again.
        if (t1) t1->SetActive(false);
        if (t1) UIController::RemoveItemFromList(t1->name());
        if (t2) UIController::RemoveItemFromList(t2->name());
        if (coachMarks) coachMarks->ToggleVisualSearch(false);
        if (buttons && anim)
            std::erase_if(buttons->_nonFloating,
                          [&](const engine::Ref<AnimationAndSound>& a) { return a.get() == anim; });
        return;
    }
    RegisterVisualSearchButtons();
    if (coachMarks) coachMarks->ToggleVisualSearch(true);
    // This runs after every successful load, so without the test the animation would be listed
    // once more each time.
    if (buttons && anim && !inNonFloating()) buttons->_nonFloating.emplace_back(anim);
}

}  // namespace zelto
