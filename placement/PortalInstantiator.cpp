/*
 * Turns a held button into a walk-in showroom through a chain of coroutines that pass state
 * through member fields. LongPressDetected starts LoadRoutine, which caches one sleeping template
 * and then polls Canceling and StillHolding each frame. StillHolding starts InstantiatePartII,
 * which copies the template into a product container, waits for the nodes it needs and hooks Place
 * into the container's grounded delegate. Place then opens the portal when the drop ends. Objects
 * can vanish between frames, so the build looks again at template_, poc and root after its waits.
 */
#include "placement/PortalInstantiator.h"

#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "catalogue/AssetLoaderController.h"
#include "catalogue/LanguageController.h"
#include "catalogue/LoadAssets.h"
#include "core/AddButton.h"
#include "core/Buttons.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "placement/SelectionCircleBehaviour.h"
#include "placement/UniqueObjectRoot.h"
#include "placement/showroom/Portal.h"
#include "placement/showroom/ShowroomBundle.h"
#include "placement/showroom/ShowroomCommon.h"
#include "placement/showroom/ShowroomInside.h"
#include "platform/BundleManager.h"

#include <algorithm>
#include <sstream>

namespace zelto {

void PortalInstantiator::Awake() {
    // The first component to wake keeps the slot. OnDestroy clears it only when it is the holder,
    // so destroying a duplicate does not unset the working instance.
    if (!instance) instance = this;
}

void PortalInstantiator::Start() {
    if (!_la) _la = gameObject().scene().FindObjectOfType<LoadAssets>(true);
}

void PortalInstantiator::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PortalInstantiator::LongPressDetected(int) {
    if (_instantiatedPortal || _opening) return;
    if (auto* hub = TilkController::instance) {
        hub->SetContinuous(0);
        hub->StartCoroutine(hub->ContinuousTrigger());
    }
    // Raised before the routine starts, because the routines clear it themselves; raising it
    // afterwards could overwrite such a clear.
    _opening = true;
    StartCoroutine(LoadRoutine(_la ? _la->assetBundleName : std::string(), _la ? _la->assetName : std::string()));
}

// Stops nothing directly: Canceling stays up until the loop in LoadRoutine sees it, lowers it and
// returns.
void PortalInstantiator::Cancel() {
    Canceling = true;
    Debug::Log()("Cancel portal");
    if (TilkController::instance) TilkController::instance->SetContinuous(-1);
    StillHolding = false;
    _opening = false;
}

engine::Routine PortalInstantiator::LoadRoutine(std::string assetBundleName, std::string assetName) {
    Debug::Log()("Instantiating package");
    const double startTime = engine::Time::realtimeSinceStartup();
    // The template is loaded once and kept, so a later press goes straight to the polling loop
    // below.
    if (!template_) {
        // No request can be made before the bundle source knows its manifest.
        auto request =
            platform::BundleManager::IsInitialized() ? platform::BundleManager::LoadBundle(assetBundleName) : nullptr;
        if (!request) {
            Debug::Log()("request == null");
            co_return;
        }
        while (!request->isDone()) co_await engine::WaitForEndOfFrame();
        Debug::Log()("Starting request: " + assetBundleName + "/" + assetName + " Getting the asset");
        // template_ is tested again because frames have passed since the first test and another
        // run may have filled it.
        if (!template_ && request->assetBundle()) {
            // The template is kept asleep below an inactive holder; builds copy it.
            auto& holder = gameObject().scene().CreateGameObject("ShowroomTemplate", &transform());
            holder.SetActive(false);
            if (auto* root =
                    request->assetBundle()->InstantiateModel(assetName, gameObject().scene(), &holder.transform())) {
                showroom::Bind(*root);
                template_ = root;
                templateHolder_ = &holder;
            } else {
                // Without a model the holder has no use; removing it keeps failed attempts from
                // piling up empty objects.
                gameObject().scene().Destroy(holder);
            }
        }
        if (!request->error().empty()) Debug::LogWarning()("The showroom's bundle: " + request->error());
        Debug::Log()(template_ ? "Loaded template " + template_->name() : std::string("No template ") + assetName);
    }
    // The loop is entered even when no template was loaded; InstantiatePartII then reports the
    // failure through BuildLog.
    while (true) {
        // Tested before StillHolding, so when both flags are up the cancel wins and nothing is
        // built. The flag is lowered here so that it does not end the next run as well.
        if (Canceling) {
            Canceling = false;
            co_return;
        }
        if (StillHolding) {
            StartCoroutine(InstantiatePartII(assetName, startTime));
            // The cancel flag doubles as this loop's own exit signal: the test at the top returns
            // on a later pass, while the build goes on in its own coroutine.
            Canceling = true;
            StillHolding = false;
            _opening = false;
        }
        co_await engine::WaitForEndOfFrame();
    }
}

// Looks before it waits, so a child that is already there costs no frame. A null parent is not an
// early exit: the search still runs through its 300 frames. On giving up, out is left as it was,
// so callers must clear it first.
engine::Routine PortalInstantiator::WaitForChild(engine::Transform* parent, std::string name,
                                                 engine::Ref<engine::Transform>& out) {
    for (int frame = 0; frame < kNodeSearchFrames; ++frame) {
        if (parent) {
            if (auto* child = showroom::Child(*parent, name)) {
                out = child;
                co_return;
            }
        }
        co_await engine::NextFrame();
    }
}

// Builds the showroom from the template, or, when the floor is not yet known, arranges a scan
// whose end starts this routine afresh. The early exits for a missing template or container go
// through BuildLog, which also resets the opening state.
engine::Routine PortalInstantiator::InstantiatePartII(std::string assetName, double startTime) {
    if (!template_) {
        BuildLog(assetName, startTime);
        co_return;
    }
    auto* scan = ScanningController::instance;
    if (scan && !scan->IsReady) {
        // Built once the floor is found: the scan first, then this routine again.
        engine::Ref<PortalInstantiator> self(this);
        // Kept as a callback so that it can run after the open popup has been taken down; without
        // a chat controller it is called directly. It holds a checked reference instead of this,
        // since the component may be gone by the time the scan ends.
        auto afterPopup = [self, assetName, startTime] {
            if (auto* eac = ExternalAssetController::instance) eac->CustomProductSelected(assetName);
            if (auto* chat = ChatController::instance) {
                std::string text = "popup_message_6";
                if (auto* lang = LanguageController::Instance()) text = lang->GetTranslation(text);
                chat->CreateNewPopup(text, POPUPTYPE::SCAN, false, nullptr);
            }
            if (auto* ui = UIController::instance) ui->CloseAllViews();
            auto* hub = TilkController::instance;
            if (hub && hub->ButtonScript()) hub->ButtonScript()->HideAll();
            if (hub && hub->FSM) hub->FSM->SwitchState("HideAllView");
            if (auto* s = ScanningController::instance) {
                s->StartOnboardinScanning(
                    false,
                    [self, assetName, startTime] {
                        if (!self) return;
                        if (auto* h = TilkController::instance; h && h->FSM) h->FSM->SwitchState("FloatView");
                        // The original startTime is passed on, so the logged duration then
                        // includes the time spent scanning.
                        self->StartCoroutine(self->InstantiatePartII(assetName, startTime));
                    },
                    false, SCANNINGSTATE::ONBOARDING);
            }
        };
        if (auto* chat = ChatController::instance) {
            chat->DestroyPopup(afterPopup);
        } else {
            afterPopup();
        }
        co_return;
    }
    auto* eac = ExternalAssetController::instance;
    auto* hub = TilkController::instance;
    if (!eac || !eac->Poc) {
        Debug::LogError()("The showroom has no container template.");
        BuildLog(assetName, startTime);
        co_return;
    }
    eac->ResetPlaceProduct();
    auto& container = engine::Instantiate(*eac->Poc, hub ? hub->TrackingHandler() : nullptr);
    container.SetActive(true);
    co_await engine::WaitForEndOfFrame();
    // A frame has passed, and the copy below dereferences template_, so it has to be tested again.
    if (!template_) {
        BuildLog(assetName, startTime);
        co_return;
    }
    auto& showroomRoot = engine::Instantiate(*template_, &container.transform());
    showroomRoot.SetActive(true);
    poc = container.GetComponent<ProductObjectContainer>();
    if (!poc) {
        Debug::LogError()("The container template has no product container.");
        BuildLog(assetName, startTime);
        co_return;
    }
    poc->SetModel(&showroomRoot);
    // The false matters: it sends PlaceContainer down the branch that looks for a floor point or
    // swaps, instead of applying a saved pose. This call also creates the record that the room is
    // given next, so the two cannot trade places.
    poc->SetProductObject("1", false);
    if (auto* rooms = RoomController::instance) rooms->AddProductToCurrentRoom(poc->ProductObject());
    poc->SetActiveProduct();
    FixShaders(*poc);
    poc->PlaceContainer();
    // Turned after PlaceContainer, whose swap branch copies the replaced product's rotation over
    // whatever was set before.
    container.transform().Rotate({0, 90, 0});

    engine::Ref<engine::GameObject> root(&showroomRoot);
    // Cleared because WaitForChild writes only on success; a node left from an earlier build would
    // otherwise pass for one of this build.
    baseT = nullptr;
    CardboardAndPortal = nullptr;
    engine::Ref<engine::Transform> shadow;
    co_await WaitForChild(root ? &root->transform() : nullptr, "Base", baseT);
    if (baseT) {
        baseT->gameObject().AddComponent<UniqueObjectRoot>();
        co_await WaitForChild(baseT.get(), "CardboardAndPortal", CardboardAndPortal);
    }
    // The searches are nested: each later node is looked for only if the one before it was found,
    // so the first missing node ends the wait after at most one full search.
    if (CardboardAndPortal) {
        // A negative result for an unknown layer name becomes layer 0, which keeps the assigned
        // index valid.
        const int layer = std::max(0, engine::LayerMask::NameToLayer("3D"));
        CardboardAndPortal->gameObject().layer = layer;
        showroom::ChangeLayersRecursively(*CardboardAndPortal, layer);
        // The space at the end belongs to the node's name in the template and must stay.
        co_await WaitForChild(baseT.get(), "Shadow ", shadow);
    }
    if (!shadow || !poc || !root) {
        // A template without the node never finishes; the build gives up and the hold can start over.
        engine::PlatformLog::Error("The showroom template lacks the node " + std::string(!baseT ? "\"Base\""
                                                                                         : !CardboardAndPortal
                                                                                             ? "\"CardboardAndPortal\""
                                                                                             : "\"Shadow \""));
        if (_addButton) _addButton->Done();
        _opening = false;
        Canceling = false;
        co_return;
    }
    shadow->gameObject().SetActive(false);
    poc->ShadowPlane = shadow->gameObject().GetComponent<engine::MeshRenderer>();
    // No download runs through this container's loader, yet its Update floats the model and shadow
    // only in the FINISHED state, so the state is set by hand. ShadowPlane is filled first because
    // the same Update needs it.
    if (poc->Alc) poc->Alc->SetStatus(AssetLoaderStatus::FINISHED);
    if (poc->Scb) {
        auto& t = poc->Scb->transform();
        t.SetLocalRotation(t.localRotation() * engine::EulerToQuat({0, 0, 90}));
    }
    // From here on LongPressDetected refuses new presses for as long as this reference holds.
    _instantiatedPortal = root->GetComponent<Portal>();
    engine::Ref<PortalInstantiator> self(this);
    // The earlier delegate is kept twice: the wrapper calls it before Place, and Place puts it
    // back afterwards.
    groundedBefore_ = poc->OnGroundedDelegate;
    poc->OnGroundedDelegate = [self, before = groundedBefore_] {
        if (before) before();
        if (self) self->Place();
    };
    if (_addButton) _addButton->Done();
    BuildLog(assetName, startTime);
}

// Also the end of a build attempt: it lowers _opening and Canceling so that the next press starts
// from a clean state. The wording depends only on whether template_ is held.
void PortalInstantiator::BuildLog(const std::string& assetName, double startTime) {
    std::ostringstream line;
    line << assetName << (template_ ? " was" : " was not") << " loaded successfully in "
         << engine::Time::realtimeSinceStartup() - startTime << " seconds";
    Debug::Log()(line.str());
    _opening = false;
    Canceling = false;
}

// Gives each matching slot its own copy of a stencil material and hands the copies to the
// MaterialSwitcher. Two renderers sharing one stencil material end up with two copies, both in the
// list, because the search compares pointers and the shared original is never put there.
void PortalInstantiator::FixShaders(ProductObjectContainer& container) {
    std::vector<std::shared_ptr<engine::Material>> stencil;
    for (auto* renderer : container.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        const auto* parent = renderer->transform().parent();
        // Renderers directly below this node keep their shared stencil material and stay out of
        // the switcher's list.
        const bool excluded = parent && parent->gameObject().name() == "QuorlinAnimatedWithoutExtras";
        // Taken by reference, so assigning the copy changes the renderer's slot itself.
        for (auto& material : renderer->sharedMaterials) {
            if (!material) continue;
            if (material->shader == "StandardStencil" && !excluded) {
                // The renderer's own instance, so the stencil value of one showroom leaves others alone.
                if (std::find(stencil.begin(), stencil.end(), material) == stencil.end()) {
                    material = std::make_shared<engine::Material>(*material);
                    material->shader = "StandardStencil";
                    stencil.push_back(material);
                }
            } else if (material->shader == "Custom/MaskShader") {
                material->shader = "Custom/MaskShader";
            }
        }
    }
    if (auto* switcher = container.GetComponentInChildren<MaterialSwitcher>()) switcher->stencilMaterials = stencil;
}

void PortalInstantiator::Place() {
    // Returning before the delegate is put back leaves the hook in place, so the next landing
    // tries again.
    if (!_la || !_la->initialized) return;
    engine::PlatformLog::Log("8");
    // Unhooks Place so that later landings do not open the portal again. With no earlier delegate
    // an empty function is stored, which is still callable.
    if (poc) poc->OnGroundedDelegate = groundedBefore_ ? groundedBefore_ : [] {};
    // The picking component is taken off while the portal opens; MakeClickableAgain restores it
    // after five seconds.
    if (baseT)
        if (auto* pick = baseT->gameObject().GetComponent<UniqueObjectRoot>()) gameObject().scene().Destroy(*pick);
    if (!_instantiatedPortal) return;
    auto& root = _instantiatedPortal->transform();
    const glm::vec3 local = root.localPosition();
    auto* grounder = _instantiatedPortal->gameObject().GetComponent<PortalGrounder>();
    if (!grounder) grounder = _instantiatedPortal->gameObject().AddComponent<PortalGrounder>();
    // Pins the portal to height zero in its parent's space and keeps x and z: (1.2, 0.05, -3)
    // becomes (1.2, 0, -3).
    grounder->StaticPosition = {local.x, 0, local.z};
    _instantiatedPortal->Open();
    StartCoroutine(MakeClickableAgain());
}

engine::Routine PortalInstantiator::MakeClickableAgain() {
    co_await engine::WaitForSeconds(5);
    // The node may have gone during the wait, and one that already has the component must not get
    // a second.
    if (baseT && !baseT->gameObject().GetComponent<UniqueObjectRoot>())
        baseT->gameObject().AddComponent<UniqueObjectRoot>();
}

}  // namespace zelto
