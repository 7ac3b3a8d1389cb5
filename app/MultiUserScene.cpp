/*
 * Builds the shared session's objects and wires them to one another by pointer. Panel makes a
 * card, View makes a state of a machine and lays such a card under it, and AddMultiUser uses both
 * to fill one FiniteStateMachine, then fills the views' fields and joins the machine to its two
 * controllers. The order matters: a view and its card have to be there before PanelText, ViewPanel
 * or GetComponentInChildren look into them. Buttons get no callbacks here; a PressHandler carries
 * a BUTTONENUM value that tells which button it is.
 */
#include "app/MultiUserScene.h"

#include "app/SceneItems.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/PressHandler.h"
#include "engine/Assets.h"
#include "multiuser/MPConnectedView.h"
#include "multiuser/MPScanningView.h"
#include "multiuser/MPUIController.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultizeltoCloudAnchorController.h"
#include "multiuser/MultizeltoCloudAnchorUIController.h"
#include "multiuser/MultizeltoScanningView.h"
#include "multiuser/MultizeltoViews.h"
#include "multiuser/NearbyDevices.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "multiuser/RudavadOvuvivurView.h"
#include "multiuser/Signaling.h"
#include "multiuser/SyncedState.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/ScrollRect.h"
#include "ui/Slider.h"
#include "ui/Text.h"

#include <initializer_list>
#include <optional>
#include <string>

namespace zelto::app {
namespace {

// A panel that slides up from below: a white card with a text and, when given, a button of a path.
AnimationAndSound& Panel(engine::Scene& scene, engine::Transform& parent, const std::string& text,
                         std::optional<BUTTONENUM> button = std::nullopt, const std::string& buttonName = {}) {
    auto& rt = Item(scene, "Panel", parent, {0.5f, 0}, {0, 380}, {680, 520});
    auto& go = rt.gameObject();
    go.AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    auto* anim = SlidesUp(go);
    // Named after its key, the label gets the language's text.
    auto& label = Item(scene, text.empty() ? std::string("Text") : text, rt, {0.5f, 0.65f}, {0, 0}, {600, 200});
    // An empty text still makes a label, under the name "Text". Six views below are made that way,
    // and their label goes to a field such as WaitingText or errorLabel through PanelText.
    label.gameObject().AddComponent<ui::Text>()->SetText(text);
    if (button) {
        auto& b = Item(scene, buttonName, rt, {0.5f, 0}, {0, 90}, {420, 100});
        b.gameObject().AddComponent<ui::Image>()->color = {0, 0.35f, 0.65f, 1};
        b.gameObject().AddComponent<PressHandler>()->_group = *button;
    }
    return *anim;
}

// The true asks for inactive children too. The found view's card already holds two texts when this
// is called for it, its own label and the one on its waiting button; the label was added first,
// and the search has to meet it first.
ui::Text* PanelText(AnimationAndSound& panel) {
    return panel.GetComponentInChildren<ui::Text>(true);
}

// For the views that consist of one card; views with other content, such as the scanning views,
// are made with AddView alone. Panel's return value is dropped here, so a caller that needs the
// slide looks it up under the view or calls Panel itself.
template <class V>
V* View(engine::Scene& scene, engine::GameObject& machine, const std::string& text,
        std::optional<BUTTONENUM> button = std::nullopt, const std::string& buttonName = {}) {
    auto* view = AddView<V>(scene, machine);
    Panel(scene, view->transform(), text, button, buttonName);
    return view;
}

// A step-synchronised view's waiting button, where its Next button is: shown instead of it while this
// phone waits for the other.
void AddWaitingButton(engine::Scene& scene, SyncedState& view) {
    auto* panel = ViewPanel(view);
    if (!panel) return;
    // Place and size repeat those of Panel's button, {0, 90} and {420, 100}, so that one covers
    // the spot of the other when they are exchanged. Change both together.
    auto& button = Item(scene, "Multi-user Waiting", panel->transform(), {0.5f, 0}, {0, 90}, {420, 100});
    button.gameObject().AddComponent<ui::Image>()->color = {0.75f, 0.75f, 0.75f, 1};
    // Named after its key, the label gets the language's text.
    auto& label = Item(scene, "ft_please_wait_for_friend", button, {0.5f, 0.5f}, {0, 0}, {400, 80});
    label.gameObject().AddComponent<ui::Text>()->SetText("ft_please_wait_for_friend");
    button.gameObject().SetActive(false);
    view.WaitingBottomButton = &button.gameObject();
}

}  // namespace

// The buttons object has to be in the scene already, because the multi-user button is made under
// its transform. The main machine gets a single view from here; the session's other views go to
// the machine made below.
void AddMultiUser(engine::Scene& scene, engine::GameObject& mainMachine, engine::Transform& canvas, Buttons& buttons) {
    AddView<RudavadOvuvivurView>(scene, mainMachine);

    // The AR screen's multi-user button; the market's switch shows it (and puts it in the live buttons).
    auto& multiButton = Item(scene, "Multi-user Button", buttons.transform(), {1, 0}, {-90, 110}, {120, 120});
    multiButton.gameObject().AddComponent<ui::Image>();
    auto* multiLook = multiButton.gameObject().AddComponent<ui::CanvasGroup>();
    auto* multiAnim = multiButton.gameObject().AddComponent<AnimationAndSound>();
    multiAnim->Animate = multiAnim->ActivateCanvas = multiAnim->OnScreenStart = true;
    multiAnim->canvasCGItem = multiLook;
    // The button rests at y 110, so the offset takes it to 110 - 200 = -90. Its height is 120, so
    // measured from its middle the top edge ends at -30, below the screen's bottom edge.
    multiAnim->OffScreenOffset = {0, -200, 0};
    multiAnim->MoveInTime = multiAnim->MoveOutTime = 0.25f;
    auto* multiPress = multiButton.gameObject().AddComponent<PressHandler>();
    multiPress->_group = BUTTONENUM::MULTIZELTO;
    multiPress->_anim = multiAnim;
    multiButton.gameObject().SetActive(false);

    // The children's order under this root is their order on the screen: dimming, background, the
    // machine with its cards, then the hint images. Later ones lie over earlier ones, so moving a
    // block can hide a card or take its taps.
    auto& root = FullScreen(scene, "MultizeltoCloudAnchorUIController", canvas);
    auto* ui = root.gameObject().AddComponent<MultizeltoCloudAnchorUIController>();
    ui->_blurCanvas = FadedDimming(scene, "Multi-user Blur", root, 0.6f);
    // A tap on the dimmed screen beside a panel: in a room it asks whether to leave the session.
    ui->_blurCanvas->gameObject().AddComponent<PressHandler>()->_group = BUTTONENUM::BLURBUTTON;
    ui->_blurCanvas->gameObject().SetActive(false);

    auto& background = FullScreen(scene, "Common Background", root);
    background.gameObject().AddComponent<ui::Image>()->color = {0.93f, 0.93f, 0.93f, 1};
    // Beside the explanation or the search it closes the mode, as a tap on the dimmed screen does.
    background.gameObject().AddComponent<PressHandler>()->_group = BUTTONENUM::BLURBUTTON;
    auto* backgroundLook = background.gameObject().AddComponent<ui::CanvasGroup>();
    auto* backgroundAnim = background.gameObject().AddComponent<AnimationAndSound>();
    backgroundAnim->Animate = backgroundAnim->ActivateCanvas = true;
    backgroundAnim->canvasCGItem = backgroundLook;
    backgroundAnim->OffScreenOffset = {0, -1400, 0};
    backgroundAnim->MoveInTime = backgroundAnim->MoveOutTime = 0.3f;

    auto& machine = FullScreen(scene, "MultiUserFSM", root).gameObject();
    auto* fsm = machine.AddComponent<FiniteStateMachine>();
    ui->FSM = fsm;
    // The machine starts in a view made without a card, so no panel stands on the screen until the
    // flow moves on.
    fsm->StartState = AddView<MultizeltoEmptyView>(scene, machine);
    auto* explanation = View<MPExplanationView>(scene, machine, "furnish_together_explanation",
                                                BUTTONENUM::MULTIZELTO_NEXT, "Multi-user Next");
    // This card and the next two have no button. The way out that is set up here is a tap beside
    // them, through the BLURBUTTON handlers on the dimming and the background.
    View<MPAndroidComingSoonView>(scene, machine, "furnish_together_coming_soon");
    View<MPIOSUpdateView>(scene, machine, "furnish_together_update");
    View<MPSearchingView>(scene, machine, "furnish_together_searching");
    auto* displayDevices = View<MultizeltoDisplayDevicesView>(scene, machine, "furnish_together_choose_friend");
    View<MultizeltoNoDeviceFoundView>(scene, machine, "furnish_together_no_friend_found", BUTTONENUM::FSM_BACK,
                                      "Multi-user Search Again");
    View<MultizeltoLocaleNotSameView>(scene, machine, "furnish_together_locale_not_same", BUTTONENUM::FSM_BACK,
                                      "Multi-user Locale Back");
    auto* already =
        View<MultizeltoAlreadyFurnishingView>(scene, machine, "", BUTTONENUM::LIVEVIEW, "Multi-user Already Back");
    auto* found = View<MPDeviceFoundView>(scene, machine, "", BUTTONENUM::MULTIZELTO_NEXT, "Multi-user Found Next");
    // The steps are 1 here, 2 for both side-by-side cards and 3 for the scanning explanation. The
    // pair shares a number, so a step stands for a stage of the flow and not for one card.
    found->SyncStep = 1;
    auto* sideBySide = View<MPSideBySideExplanationView>(scene, machine, "ft_side_by_side_body",
                                                         BUTTONENUM::MULTIZELTO_NEXT, "Multi-user Side Next");
    sideBySide->SyncStep = 2;
    auto* sideBySideTwo = View<MPSideBySideExplanationTwo>(scene, machine, "ft_side_by_side_body",
                                                           BUTTONENUM::MULTIZELTO_NEXT, "Multi-user Side Two Next");
    sideBySideTwo->SyncStep = 2;
    auto* scanExplanation = View<MPScanningExplanationView>(scene, machine, "ft_scanning_explanation_body",
                                                            BUTTONENUM::MULTIZELTO_NEXT, "Multi-user Scan Next");
    scanExplanation->SyncStep = 3;
    auto* scanOrder = View<MPScanningOrderView>(scene, machine, "ft_scanning_order_body", BUTTONENUM::MULTIZELTO_NEXT,
                                                "Multi-user Order Next");
    // The views that both phones leave together: their waiting buttons, and the next views the flow does
    // not choose (the side-by-side pair's second, and the world-map room's order of scanning).
    for (SyncedState* synced : std::initializer_list<SyncedState*>{found, sideBySide, sideBySideTwo, scanExplanation})
        AddWaitingButton(scene, *synced);
    sideBySide->NextView = sideBySideTwo;
    scanExplanation->NextView = scanOrder;
    auto* scanTwo = View<MPScanningExplanationTwo>(scene, machine, "", BUTTONENUM::MULTIZELTO_WANTS_DECORATE,
                                                   "Multi-user Decorate");
    auto* wait = View<MPPleaseWaitView>(scene, machine, "");
    auto* scanning = AddView<MultizeltoScanningView>(scene, machine);
    auto& content = FullScreen(scene, "Scanning Content", scanning->transform());
    content.gameObject().AddComponent<ui::CanvasGroup>();
    scanning->scanningViewContent = content.gameObject().GetComponent<ui::CanvasGroup>();
    // The slider lies under the content and not beside it, so what the view does to the content's
    // group reaches the slider too.
    auto& slider = Item(scene, "Scanning Slider", content, {0.5f, 0}, {0, 200}, {500, 30});
    scanning->slider = slider.gameObject().AddComponent<ui::Slider>();
    // The second of two scanning views. This one goes to the MPUIController as its ScanningView
    // below, while the one above has the content and the slider.
    auto* worldMap = AddView<MPScanningView>(scene, machine);
    View<MPHostTimeoutView>(scene, machine, "ft_area_not_found_body", BUTTONENUM::FSM_BACK, "Multi-user Host Retry");
    auto* guestTimeout = View<MPGuestTimeoutView>(scene, machine, "", BUTTONENUM::FSM_BACK, "Multi-user Guest Retry");
    AddView<MPConnectedView>(scene, machine);
    auto* problem =
        View<MultizeltoConnectionProblem>(scene, machine, "", BUTTONENUM::MULTIZELTO_TRYAGAIN, "Multi-user Try Again");
    auto* youDisconnected = View<MultizeltoYouDisconnectedSessionView>(
        scene, machine, "furnish_together_you_disconnected", BUTTONENUM::LIVEVIEW, "Multi-user Disconnected Back");
    auto* otherLeft = View<MultizeltoDisconnectedActiveSessionView>(
        scene, machine, "furnish_together_friend_disconnected", BUTTONENUM::LIVEVIEW, "Multi-user Friend Left Back");
    View<MultizeltoUnalignedView>(scene, machine, "furnish_together_unaligned", BUTTONENUM::CLOSE_MULTIZELTO,
                                  "Multi-user Unaligned Close");
    AddView<MultizeltoHelpView>(scene, machine);
    // Built without View because the prompt needs the slide that Panel returns, to keep it as its
    // drawer; View would drop it.
    auto* prompt = AddView<RudavadOvuvivurPromptLeaveView>(scene, machine);
    prompt->promptLeaveDrawer = &Panel(scene, prompt->transform(), "furnish_together_leave_prompt",
                                       BUTTONENUM::MP_BACK_TO_START, "Multi-user Leave");

    // The views' own fields, from their panels.
    explanation->ChildAAS = explanation->GetComponentInChildren<AnimationAndSound>(true);
    // ViewPanel's answer is used without a null check here and in the lines below, so these views
    // have to be made with View, which gives them a card.
    already->furnishingWithText = PanelText(*ViewPanel(*already));
    already->PressHandler = already->GetComponentInChildren<PressHandler>(true);
    found->FurnishingWithText = PanelText(*ViewPanel(*found));
    // The camera's picture in the found view's card, shown while the view is.
    auto& viewport = Item(scene, "Multi-user Viewport", ViewPanel(*found)->transform(), {0.5f, 1}, {0, -45}, {160, 70});
    found->ViewportImage = viewport.gameObject().AddComponent<ui::Image>();
    found->ViewportImage->color = {0.2f, 0.2f, 0.2f, 1};
    found->ViewportImage->SetEnabled(false);
    scanTwo->ExplanationText = PanelText(*ViewPanel(*scanTwo));
    wait->WaitingText = PanelText(*ViewPanel(*wait));
    guestTimeout->tryAgainBtn = guestTimeout->GetComponentInChildren<PressHandler>(true);
    guestTimeout->bodyText = PanelText(*ViewPanel(*guestTimeout));
    problem->errorLabel = PanelText(*ViewPanel(*problem));
    youDisconnected->PressHandler = youDisconnected->GetComponentInChildren<PressHandler>(true);
    otherLeft->PressHandler = otherLeft->GetComponentInChildren<PressHandler>(true);

    // The found-devices list of the list view, with its button template.
    auto& devices =
        Item(scene, "Found Devices", ViewPanel(*displayDevices)->transform(), {0.5f, 0.3f}, {0, 0}, {600, 160});
    auto* menu = devices.gameObject().AddComponent<NearbyDevicesMenu>();
    menu->_scrollRect = devices.gameObject().AddComponent<ui::ScrollRect>();
    menu->_buttonParent = &AddItem(scene, "Found Devices Content", devices);
    auto& templates = TemplateHolder(scene, "Multi-user Templates");
    // The holder decides which scene the template belongs to. The template's parts are made in
    // that scene and not in the one passed in, so that parent and child stay together.
    engine::Scene& assets = templates.gameObject().scene();
    auto& template_ = Item(assets, "Found Device", templates, {0, 0.5f}, {0, 0}, {150, 150});
    auto* selector = template_.gameObject().AddComponent<NearbyDeviceSelector>();
    template_.gameObject().AddComponent<ui::Image>();
    template_.gameObject().AddComponent<ui::Button>();
    auto& name = Item(assets, "Found Device Name", template_, {0.5f, 0}, {0, -30}, {150, 40});
    selector->_userName = name.gameObject().AddComponent<ui::Text>();
    // Switched off so that the pattern itself does not appear as a found device. The menu keeps
    // the selector, and through it the object.
    template_.gameObject().SetActive(false);
    menu->_buttonTemplate = selector;
    ui->nearbyDevicesMenu = menu;

    // As a child of the background the indicator slides in and out with it.
    auto& indicator = Item(scene, "Connectivity Indicator", background, {1, 1}, {-60, -60}, {40, 40});
    indicator.gameObject().AddComponent<ui::Image>();
    indicator.gameObject().AddComponent<MultizeltoConnectivityIndicator>();
    auto& dots = FullScreen(scene, "Hint Images", root);
    auto* yellow = dots.gameObject().AddComponent<YellowDotUIController>();
    // The order here is the order in cgImages: circle 0, arrow 1, check 2, hourglass 3. Code that
    // picks an image by its place relies on it.
    for (const char* image : {"Hint Circle", "Hint Arrow", "Hint Check", "Hint Hourglass"}) {
        auto& rt = Item(scene, image, dots, {0.5f, 0.5f}, {0, 0}, {120, 120});
        rt.gameObject().AddComponent<ui::Image>();
        yellow->cgImages.emplace_back(rt.gameObject().AddComponent<ui::CanvasGroup>());
    }
    // Depends on the name in the list above, so rename both together. The cast is not tested at
    // run time: the arrow must have a RectTransform.
    yellow->arrowObj = static_cast<ui::RectTransform*>(&scene.Find("Hint Arrow")->transform());

    auto* mp = scene.CreateGameObject("MPUIController", &root.transform()).AddComponent<MPUIController>();
    mp->FSM = fsm;
    mp->AnimateCommonBackground = backgroundAnim;
    mp->ScanningView = worldMap;

    // The session's objects stand at the top of the scene and not under the canvas, so switching
    // off a part of the screen does not switch them off.
    auto& session = scene.CreateGameObject("RudavadOvuvivurAdaptor");
    auto* adaptor = session.AddComponent<RudavadOvuvivurAdaptor>();
    adaptor->signaling = session.AddComponent<Signaling>();
    adaptor->nearbyController = session.AddComponent<NearbyDevices>();
    auto* anchors =
        scene.CreateGameObject("MultizeltoCloudAnchorController").AddComponent<MultizeltoCloudAnchorController>();
    auto& anchorTemplate = engine::Assets::Of(scene).CreateGameObject("MultiZeltoAnchor");
    anchorTemplate.AddComponent<MultiZeltoAnchor>();
    anchorTemplate.SetActive(false);
    anchors->_anchorTemplate = &anchorTemplate;
    adaptor->anchorController = anchors;
}

}  // namespace zelto::app
