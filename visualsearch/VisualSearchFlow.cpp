// The photo search of the scene singleton: preparing the frozen photo (scale, turn, JPEG), sending it with
// the crop box, and filling the result drawer and the full grid.

#include "browse/Browse.h"
#include "browse/ProductItem.h"
#include "browse/ProductMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/Animator.h"
#include "engine/NetworkReachability.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"
#include "placement/ExternalAssetController.h"
#include "placement/PixelSelection.h"
#include "platform/ListPicker.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "visualsearch/VSBoundingBox.h"
#include "visualsearch/VisualSearch.h"

namespace zelto {
namespace {

// Null until the hub exists. The machine stays owned by the hub, so callers use the pointer at
// once and do not keep it.
FiniteStateMachine* Machine() {
    auto* hub = TilkController::instance;
    return hub ? hub->FSM.get() : nullptr;
}

// A missing machine counts as being in no state, so the answer handler then shows nothing.
bool InState(std::string_view name) {
    auto* machine = Machine();
    return machine && machine->IsCurrentState(name);
}

// Without a language controller the key itself becomes the visible text.
std::string Tr(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

VisualSearchAPI* Client() {
    auto& api = WebAPI::Instance().api;
    return api ? &api->VSApi() : nullptr;
}

// Null when there is no layout or the box has been destroyed. CallApiBoundingBox takes that as the
// sign that there is no crop to send.
VSBoundingBox* Box() {
    auto* layout = UIController::instance;
    return layout && layout->BoundingBox ? layout->BoundingBox->GetComponent<VSBoundingBox>() : nullptr;
}

}  // namespace

void VisualSearch::DestroyBoundingBox() {
    auto* layout = UIController::instance;
    if (!layout || !layout->BoundingBox) return;
    // Gone at once for every reader: hidden now, released at the end of the frame.
    layout->BoundingBox->SetActive(false);
    // Destroy needs the object, so the layout's pointer is cleared only afterwards. Once it is
    // null, Box() finds nothing and a second call returns early.
    layout->BoundingBox->scene().Destroy(*layout->BoundingBox);
    layout->BoundingBox = nullptr;
}

// ---- photo capture ----

std::pair<int, int> VisualSearch::ScaledSize(int w, int h, int limit) {
    // Fits the longer side to the limit and divides the other by the same factor. With a limit of
    // 2048, 3000 x 4000 has a factor of 1.953125 and becomes 1536 x 2048. Sizes within the limit
    // come back unchanged, and a square takes the second branch. The lower bound of 1 matters for
    // very thin pictures: 1 x 4096 at 1024 would otherwise truncate to a width of 0.
    float fw = static_cast<float>(w), fh = static_cast<float>(h), fl = static_cast<float>(limit);
    if (h > w && h > limit) return {std::max(1, static_cast<int>(fw / (fh / fl))), limit};
    if (h <= w && w > limit) return {limit, std::max(1, static_cast<int>(fh / (fw / fl)))};
    return {w, h};
}

void VisualSearch::ResizeForVisualSearch(engine::Texture2D& texture) {
    // A local network allows the larger picture; every other reachability value, including none,
    // gets the smaller one.
    int limit = engine::Network::internetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork
                    ? 2048
                    : 1024;
    auto [w, h] = ScaledSize(texture.width(), texture.height(), limit);
    if (w != texture.width() || h != texture.height()) TextureScale::Bilinear(texture, w, h);
}

engine::DeviceOrientation VisualSearch::GetDeviceOrientation() {
    return engine::Input::deviceOrientation();
}

void VisualSearch::ShowLoader(bool active) {
    // The icon is looked up on first use and then kept. If the helper window is not there yet,
    // nothing is stored and the next call looks again.
    if (!vsLoadingIcon) {
        auto* window = TilkController::instance ? TilkController::instance->VsHelperWindow() : nullptr;
        if (auto* animator = window ? window->GetComponentInChildren<engine::Animator>(true) : nullptr)
            vsLoadingIcon = &animator->gameObject();
    }
    if (vsLoadingIcon) vsLoadingIcon->SetActive(active);
}

void VisualSearch::RotateForVisualSearch(engine::Texture2D& texture, RotatePosition rotation) {
    TextureScale::Rotate90Texture(texture, rotation);
}

// Works in two stages. This call keeps the photo and stores the rest as a step; LateUpdate reads
// the device orientation and then runs the step, which turns the photo, has the client encode it
// and hides the loader. A second upload before that replaces both the photo and the step.
void VisualSearch::UploadVSImage(std::shared_ptr<engine::Texture2D> texture) {
    s = std::move(texture);
    ShowLoader(true);
    // LateUpdate acts only while this is None, so a turn left from the previous photo would keep
    // the new step from running.
    _rotationPosition = RotatePosition::None;
    engine::Ref<VisualSearch> self = this;
    _waitForFrame = [self] {
        // The step runs later, when the scene object or the photo may already be gone.
        if (!self || !self->s) return;
        auto& photo = *self->s;
        Debug::Log()("TEXTURE2D SendImageForVisualSearchHelper: +" + photo.name);
        self->RotateForVisualSearch(photo, self->_rotationPosition);
        auto* client = Client();
        // Without a client no callback will come to hide the loader, so it is hidden here.
        if (!client) return self->ShowLoader(false);
        // The client calls back before this call returns, so imageData still holds the bytes of
        // this photo when its size is raised below. That size is 0 if the encoding failed.
        client->SendImageForVisualSearchHelper(photo, [self, client](std::shared_ptr<VSUploadResponse> response) {
            if (!self) return;
            Debug::LogWarning()("VSUploadResponse: " + (response ? response->image_key : std::string()));
            if (response) self->CurrentResponse = *response;
            if (self->s)
                OnPhotoPrepared.Raise(self->s->width(), self->s->height(), self->_rotationPosition,
                                      client->imageData.size());
            if (!InState("LiveView")) {
                if (auto* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr)
                    for (auto& go : buttons->VSList())
                        if (auto* anim = go ? go->GetComponentInChildren<AnimationAndSound>(true) : nullptr)
                            anim->AnimateIn();
            }
            self->ShowLoader(false);
        });
    };
    _vsCaptureActive = true;
}

void VisualSearch::RetryUploadVSImage() {
    // What the first try still waits for goes first: its late answer (a corpus re-post cannot be aborted)
    // would otherwise fill the drawer over the retry.
    if (auto* client = Client()) client->CancelBoundingLoader();
    // Raising the serial makes OnSearchAnswer drop whatever the earlier search still delivers.
    ++_searchSerial;
    populateProductsCallback = nullptr;
    // A dropped answer returns before it clears this flag, so the flag has to be cleared here.
    processing = false;
    if (s) UploadVSImage(s);
}

// Runs the stored upload step once per capture. The orientation is read here and mapped to a turn,
// which the step applies to the photo and CallApiBoundingBox later passes to the crop box, so both
// use the same value.
void VisualSearch::LateUpdate() {
    if (!_vsCaptureActive || _rotationPosition != RotatePosition::None) return;
    _prevOrientation = GetDeviceOrientation();
    using O = engine::DeviceOrientation;
    switch (_prevOrientation) {
        case O::Unknown:
        case O::Portrait:
            _rotationPosition = RotatePosition::Portrait;
            break;
        case O::PortraitUpsideDown:
            _rotationPosition = RotatePosition::UpsideDown;
            break;
        case O::LandscapeLeft:
            _rotationPosition = RotatePosition::Left;
            break;
        case O::LandscapeRight:
            _rotationPosition = RotatePosition::Right;
            break;
        default:
            break;  // face up or down: no turn
    }
    Debug::Log()(std::string("Rotating : ") + RotatePositionName(_rotationPosition));
    // The flag and the step are cleared before the step runs, so an upload started from inside it
    // would not be wiped out. The explicit null is needed because a moved-from std::function has
    // an unspecified content.
    _vsCaptureActive = false;
    auto step = std::move(_waitForFrame);
    _waitForFrame = nullptr;
    if (step) step();
}

// ---- the search ----

void VisualSearch::TestVS(std::shared_ptr<engine::Texture2D> texture) {
    UpdateTranslations();
    // Stays set until the current answer arrives, a retry of the upload clears it, or the send
    // finds no network.
    processing = true;
    if (auto* client = Client()) client->CancelBoundingLoader();
    SetCountDrawer(-1);
    SetLoaderHalfDrawer(false);
    // The state has to change before the request goes out. Without a network the null answer
    // arrives during the send itself, and OnSearchAnswer ignores answers in any other state.
    if (auto* machine = Machine()) machine->SwitchState("VSProductsView");
    SetLoaderHalfDrawer(true);
    // The photo was prepared and encoded when it was taken; a given one only replaces the kept picture.
    if (texture) s = std::move(texture);
    CallApiBoundingBox();
}

// Sends the same encoded photo again with the box as it stands now. This works after a failed
// search because the box is destroyed only when products arrive.
void VisualSearch::RetryTestVS() {
    if (InState("VSProductsView")) CallApiBoundingBox();
}

// Reads the crop box, gives the request a serial and hands it to the client. With no box left
// there is nothing to search, so the scene goes back to the live view.
void VisualSearch::CallApiBoundingBox() {
    if (!VisualSearchAPI::IsConnected()) processing = false;
    auto* box = Box();
    if (!box) {
        if (auto* machine = Machine()) machine->SwitchState("LiveView");
        return;
    }
    auto* client = Client();
    if (!client) return;
    // The box gets the turn already applied to the photo, so that its corners refer to the turned
    // picture. Two entries are read below, top left first.
    auto corners = box->CornerCoordinates(_rotationPosition);
    OnBoxSent.Raise(corners[0], corners[1]);
    // A retry is a new request: its answer is the only one still wanted.
    int serial = ++_searchSerial;
    engine::Ref<VisualSearch> self = this;
    populateProductsCallback = [self, serial](std::shared_ptr<std::vector<ProductModel>> products) {
        if (self) self->OnSearchAnswer(serial, std::move(products));
    };
    // The client takes the callback by value, so OnSearchAnswer may clear the member while the
    // copy is still running, even during this call.
    client->SendImageForVisualSearch(corners, populateProductsCallback);
}

// Takes the answer of the latest search only: if search 4 is repeated as search 5, an answer
// carrying 4 is dropped. Null products mean failure and bring up the chat bubble; a list, even an
// empty one, closes the crop box and fills the drawer. If the user has left the results view, only
// the flag and the callback are cleared.
void VisualSearch::OnSearchAnswer(int serial, std::shared_ptr<std::vector<ProductModel>> products) {
    // A late answer of a replaced search (a corpus re-post cannot be aborted) would fill the drawer with
    // old results.
    if (serial != _searchSerial) {
        Debug::Log()("Dropped the answer of a replaced search");
        return;
    }
    processing = false;
    if (InState("VSProductsView")) {
        if (!products) {
            // The bubble shown fades first; a new one is refused while another is on the screen.
            if (auto* chat = ChatController::instance) {
                // Queued bubbles go first, so that none of them takes the place of the one created
                // after the fade.
                chat->popupQueue.clear();
                engine::Ref<ChatController> c = chat;
                chat->DestroyPopup([c] {
                    if (c) c->CreatePopupVS(true);
                });
            }
        } else {
            DestroyBoundingBox();
            auto* placement = ExternalAssetController::instance;
            IdsReturnedFromVS.clear();
            for (const auto& answer : *products) {
                auto id = placement ? placement->FindID(answer.GlobalProductId) : std::nullopt;
                // An unknown product is entered as "0", which keeps this list the same length and
                // order as the answer. LoadProductsVS later skips ids that the dictionary lacks.
                IdsReturnedFromVS.push_back(id ? *id : "0");
            }
            auto& api = WebAPI::Instance().api;
            auto* client = Client();
            if (api) {
                // Copies the answer's id and the query id into the matching catalogue entry, since
                // the tiles are built from the catalogue and not from the answer. The match is by
                // GlobalProductId, and the scan stops at the first hit.
                for (const auto& answer : *products) {
                    for (const auto& entry : api->ProductDictionary().Values()) {
                        if (!entry || entry->GlobalProductId != answer.GlobalProductId) continue;
                        entry->id = answer.id;
                        if (client) entry->query_id = client->CurrentQueryId();
                        break;
                    }
                }
            }
            PopulateProductsViewHalf();
            // Counted after the drawer is filled; it can differ from the number of products,
            // because unknown ids get no tile and the drawer has a maximum.
            int tiles = _vsProductsViewContentHalf ? _vsProductsViewContentHalf->childCount() : 0;
            OnResultsShown.Raise(static_cast<int>(products->size()), tiles);
        }
    }
    populateProductsCallback = nullptr;
}

// ---- the lists ----

namespace {

// The drawer and the full grid both take their tiles from this one pool of the browse menu.
PoolManager<ProductItem>* TilePool() {
    auto* browse = Browse::instance;
    return browse && browse->ProductMenu ? browse->ProductMenu->Pool() : nullptr;
}

void ReturnTiles() {
    auto* browse = Browse::instance;
    // A non-null pool implies that browse and its ProductMenu exist, so both can be dereferenced
    // here without another check.
    if (auto* pool = TilePool()) pool->NewList(browse->ProductMenu->parentPool.get(), -1);
    if (auto* placement = ExternalAssetController::instance) placement->IsFromCategory = CATEGORYTYPE::NONE;
}

void LoadThumbnails(const std::vector<ProductItem*>& tiles) {
    for (auto* tile : tiles)
        if (tile) tile->LoadThumbnail(0.001f);
}

}  // namespace

// Fills the drawer from IdsReturnedFromVS, which has to be set beforehand. The loader is hidden
// first, which also shows the viewport that holds the tiles.
void VisualSearch::PopulateProductsViewHalf() {
    SetLoaderHalfDrawer(false);
    // A photo step still waiting for LateUpdate will not run once the results are shown.
    _vsCaptureActive = false;
    ReturnTiles();
    if (_arButtonAnimation) _arButtonAnimation->AnimateOut();
    if (_cartButtonAnimation) _cartButtonAnimation->AnimateOut();
    auto& api = WebAPI::Instance().api;
    // Counts the ids found in the catalogue, not the tiles made. If 25 of 30 ids are known the
    // label reads "(25)", even when kDrawerMax allows fewer tiles.
    int known = 0;
    for (const auto& id : IdsReturnedFromVS)
        if (api && api->ProductDictionary().Contains(id)) ++known;
    SetCountDrawer(known);
    LoadProductsVS(
        [](std::vector<ProductItem*> tiles) {
            LoadThumbnails(tiles);
            OnTilesMade.Raise(false, static_cast<int>(tiles.size()));
        },
        IdsReturnedFromVS, _vsProductsViewContentHalf.get(), kDrawerImageOffset, kDrawerImageSize, kDrawerMax);
}

// Shows the ids of the last search in the full grid without a new request. The shared pool is
// reset first, so the drawer has to be filled again before it is shown after this.
void VisualSearch::PopulateProductsViewFull() {
    ReturnTiles();
    LoadProductsVS(
        [](std::vector<ProductItem*> tiles) {
            LoadThumbnails(tiles);
            OnTilesMade.Raise(true, static_cast<int>(tiles.size()));
        },
        IdsReturnedFromVS, _vsProductsViewContent.get(), kFullImageOffset, kFullImageSize, kFullMax);
}

// Builds tiles in the order of ids, and calls finished before returning, even when no tile was
// made.
void VisualSearch::LoadProductsVS(std::function<void(std::vector<ProductItem*>)> finished,
                                  const std::vector<std::string>& ids, engine::Transform* parent, float imageOffset,
                                  float imageSize, int maximum) {
    std::vector<ProductItem*> made;
    auto& api = WebAPI::Instance().api;
    auto* pool = TilePool();
    auto* menu = Browse::instance ? Browse::instance->ProductMenu.get() : nullptr;
    for (const auto& id : ids) {
        // The limit counts tiles, not ids, so an unknown id takes no place. With ids "0", "a", "b"
        // and only "a" and "b" in the dictionary, a maximum of 2 still gives both tiles.
        if (static_cast<int>(made.size()) >= maximum) break;
        if (!api || !api->ProductDictionary().Contains(id)) continue;
        auto product = api->ProductDictionary().Find(id);
        // Covers a key that is present but holds no product.
        if (!product) {
            Debug::Log()("Product not found: " + id);
            continue;
        }
        ProductItem* tile = pool ? pool->GetNextObject() : nullptr;
        // When the pool gives no tile the loop ends, and finished receives the tiles made so far.
        if (!tile) break;
        tile->transform().SetParent(parent, false);
        // The size before the push is the tile's position, so skipped ids leave no gap in the
        // sibling order or in the index given to VSCreate.
        tile->transform().SetSiblingIndex(static_cast<int>(made.size()));
        tile->canCheckScroll = false;
        tile->gameObject().SetName(product->ProductName);
        tile->VSCreate(menu, product, CATEGORYTYPE::NONE, imageOffset, imageSize, static_cast<int>(made.size()));
        made.push_back(tile);
    }
    if (finished) finished(std::move(made));
}

// A count of -1 blanks the label while a search is running; 0 is a real result and shows "(0)".
void VisualSearch::SetCountDrawer(int count) {
    if (_labelCountDrawer) _labelCountDrawer->SetText(count == -1 ? std::string() : "(" + std::to_string(count) + ")");
}

// Loader and viewport are opposites, so old tiles are hidden while a search is loading.
void VisualSearch::SetLoaderHalfDrawer(bool active) {
    if (_loaderHalfDrawer) _loaderHalfDrawer->SetActive(active);
    if (_halfDrawerViewport) _halfDrawerViewport->SetActive(!active);
}

// Called at the start of each TestVS, so a language changed since the last search shows up in
// these labels.
void VisualSearch::UpdateTranslations() {
    if (discover_all) discover_all->SetText(Tr("browse_button_discover_all"));
    if (visual_search_2) visual_search_2->SetText(Tr("visual_search_2"));
}

void VisualSearch::Reset() {
    if (ScrollViewFull) ScrollViewFull->SetActive(false);
    if (ScrollViewHalf) ScrollViewHalf->SetActive(true);
}

// Fills the drawer with ten random catalogue products and makes no service request. Without the
// asset controller the previous ids are shown again.
void VisualSearch::TestVS2() {
    if (auto* placement = ExternalAssetController::instance) IdsReturnedFromVS = placement->GetRandomProducts(10);
    PopulateProductsViewHalf();
}

// The close mark and the dropdown follow the flag, and the filter mark shows the opposite.
void VisualSearch::ClickFilter() {
    _filterActive = !_filterActive;
    if (_closeShown) _closeShown->SetActive(_filterActive);
    if (_filterDropdown) _filterDropdown->SetActive(_filterActive);
    if (_filterShown) _filterShown->SetActive(!_filterActive);
}

// The order matters: ShowFilterOptions stores the picked index in _currFilter, so moving an entry
// changes what a stored index refers to.
std::vector<std::string> VisualSearch::GetFilters() {
    return {"exact", "similar", "Complimentary"};
}

void VisualSearch::ShowFilterOptions(ui::RectTransform* trigger) {
    // Without a trigger the picker is given an empty rectangle at the origin.
    ui::Rect r = trigger ? UIHelper::GetScreenRect(*trigger) : ui::Rect{};
    engine::Ref<VisualSearch> self = this;
    platform::ListPicker::Instance().Show(
        GetFilters(), {r.x, r.y, r.width, r.height},
        [self](int index, const std::string& entry) {
            // The user may pick an entry after the scene object has gone.
            if (!self) return;
            if (self->_displayChoice) self->_displayChoice->SetText(entry);
            self->_currFilter = index;
        },
        nullptr);
}

}  // namespace zelto
