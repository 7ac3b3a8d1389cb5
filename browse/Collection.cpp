/*
 * Fills a browse tile with its labels and picture and decides what to show when the picture fails.
 * Both create methods put the tile into its loading look and start LoadCategoryThumb, which hands
 * a texture or null to HighlightStep or CategoryStep. Those steps choose between the picture, the
 * given placeholder, a plain colour and the reload mark. A ticket counter ties each web answer to
 * the load that asked for it, so a late answer cannot overwrite a newer one.
 */
#include "browse/Collection.h"

#include "browse/Browse.h"
#include "catalogue/ApiDownloadChunk.h"
#include "catalogue/ProductModel.h"
#include "catalogue/Util.h"
#include "core/Debug.h"
#include "ui/AspectRatioFitter.h"

#include <cctype>

namespace zelto {
namespace {

// Marks a path that names a built-in resource; LoadCategoryThumb cuts it out before reading.
constexpr std::string_view kLocal = "LOCAL:";

// Reads up to two hexadecimal digits after trimming white space: "4F" gives 4 * 16 + 15 = 79, and
// a single "A" gives 10. Blank text or a character outside the hexadecimal digits gives no value.
std::optional<int> HexPair(std::string_view two) {
    while (!two.empty() && std::isspace(static_cast<unsigned char>(two.front()))) two.remove_prefix(1);
    while (!two.empty() && std::isspace(static_cast<unsigned char>(two.back()))) two.remove_suffix(1);
    if (two.empty()) return std::nullopt;
    int value = 0;
    for (char c : two) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return value;
}

}  // namespace

void Collection::OnEnable() {
    // A tile that has already shown a picture or colour keeps it when it is enabled again;
    // otherwise it returns to the loading look.
    if (_loaded) return;
    if (_reloadImage) _reloadImage->SetActive(false);
    if (_preLoader) _preLoader->SetActive(true);
    if (_image) _image->SetActive(false);
    if (_holder) _holder->SetActive(false);
}

void Collection::OnDestroy() {
    // Raising the ticket makes an answer still on its way stale, even if cancelling does not hold
    // it back.
    ++ticket_;
    if (request_) request_->Cancel();
    request_.reset();
    // The picture's memory goes with the tile, at once.
    if (_imageScript) _imageScript->sprite.reset();
}

std::function<void()> Collection::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<Collection> table{{"OnClickReload", &Collection::OnClickReload}};
    return table.Bind(this, name);
}

void Collection::CreateCollectionHighLight(const std::string& id, FILTERCAT filterCat, const std::string& imagePath,
                                           const std::string& title, const std::string&, const std::string& nrOfItems,
                                           std::shared_ptr<engine::Texture2D> image2, const std::string& groupId,
                                           bool useColor, std::optional<int> parentCategoryId) {
    _imagePath = imagePath;
    // This must come before the load: a local or empty path runs the step inside
    // LoadCategoryThumb, and hiding afterwards would cover the picture just shown.
    HideThumbImage();
    engine::Ref<Collection> self(this);
    LoadCategoryThumb(imagePath, [self, image2, useColor](std::shared_ptr<engine::Texture2D> t) {
        if (self) self->HighlightStep(std::move(t), image2, useColor);
    });
    if (_title) _title->SetText(UpperCaseText(title));
    if (_nrOfItems) _nrOfItems->SetText(nrOfItems);
    CatFilter = filterCat;
    // The tile's target is stored whatever the picture does, so a failed picture does not keep the
    // tile from opening its list.
    CatId = id;
    GroupId = groupId;
    ParentCategoryId = parentCategoryId;
}

void Collection::CreateCollection(const std::string& imagePath, const std::string& title, const std::string* subtitle,
                                  const std::string& nrOfItems, std::shared_ptr<engine::Texture2D> image2,
                                  bool useColor) {
    _imagePath = imagePath;
    // Hidden before the load for the same reason as on the highlight tile: the step may run before
    // the call returns.
    HideThumbImage();
    engine::Ref<Collection> self(this);
    LoadCategoryThumb(imagePath, [self, image2, useColor](std::shared_ptr<engine::Texture2D> t) {
        if (self) self->CategoryStep(std::move(t), image2, useColor);
    });
    if (_title) _title->SetText(UpperCaseText(title));
    // A null subtitle leaves the label's present text alone, while an empty one clears it.
    if (subtitle && _subtitle) _subtitle->SetText(*subtitle);
    if (_nrOfItems) _nrOfItems->SetText(nrOfItems);
}

void Collection::LoadCategoryThumb(const std::string& imagePath, TextureStep tex) {
    // Each load takes a new number. If load 5 is still running when load 6 starts, the answer to 5
    // finds ticket_ at 6 and is dropped.
    const uint64_t ticket = ++ticket_;
    if (request_) request_->Cancel();
    request_.reset();
    if (!imagePath.empty() &&
        (imagePath.find("http://") != std::string::npos || imagePath.find("https://") != std::string::npos)) {
        auto request = std::make_shared<ApiDownloadChunk>();
        engine::Ref<Collection> self(this);
        // Stored before the fetch starts, so that an answer arriving inside GetImg clears the
        // request and nothing puts it back afterwards.
        request_ = request;
        request->GetImg(imagePath, [self, ticket, tex](std::shared_ptr<engine::Texture2D> t) {
            if (!self || self->ticket_ != ticket) return;
            self->request_.reset();
            if (tex) tex(std::move(t));
        });
        return;
    }
    // An empty path, or one with '#' but no local marker, has no picture; the step gets null at
    // once and picks the fallback.
    if (imagePath.empty() ||
        (imagePath.find(kLocal) == std::string::npos && imagePath.find('#') != std::string::npos)) {
        if (tex) tex(nullptr);
        return;
    }
    std::string path = imagePath;
    // Removes every marker, searching on from where the last one was cut: "LOCAL:rooms/oak"
    // becomes "rooms/oak".
    for (size_t at = path.find(kLocal); at != std::string::npos; at = path.find(kLocal, at))
        path.erase(at, kLocal.size());
    // The resources reader keeps the name inside its folder.
    auto texture = LoadLocalTexture(path);
    if (tex) tex(std::move(texture));
}

void Collection::ShowTexture(const std::shared_ptr<engine::Texture2D>& t, bool fit) {
    AnimateImageIn();
    if (_imageScript) {
        _imageScript->sprite = t;
        // White shows the picture in its own colours; a colour fallback may have left a tint
        // behind.
        _imageScript->color = glm::vec4(1.f);
    }
    if (fit) SetFitter(t);
}

void Collection::SetFitter(const std::shared_ptr<engine::Texture2D>& t) {
    // The height check also guards the division below.
    if (!t || t->height() <= 0 || !_image) return;
    auto* parent = _image->transform().parent();
    auto* fitter = parent ? parent->gameObject().GetComponent<ui::AspectRatioFitter>() : nullptr;
    // The casts keep the fraction: 600 by 400 gives 1.5, where whole numbers would give 1.
    if (fitter) fitter->aspectRatio = static_cast<float>(t->width()) / static_cast<float>(t->height());
}

void Collection::ShowReload() {
    if (_reloadImage) _reloadImage->SetActive(true);
    if (_preLoader) _preLoader->SetActive(false);
}

// Fallback order for a highlight tile: the fetched picture, image2, the plain colour, then the
// reload mark. The colour needs a path that failed to load; an empty path goes on to the reload
// mark.
void Collection::HighlightStep(std::shared_ptr<engine::Texture2D> t, std::shared_ptr<engine::Texture2D> image2,
                               bool useColor) {
    if (_preLoader) _preLoader->SetActive(false);
    if (t) {
        ShowTexture(t, false);
        // A picture 200 wide is replaced by the browse view's sprite, while one exactly 256 wide
        // is kept.
        if (t->width() < kMinPictureWidth) {
            if (_imageScript && Browse::instance) _imageScript->sprite = Browse::instance->GetMissingPrite();
            Debug::Log()("Setting backup images for category highlight thumbnails");
        }
        OnPictureShown.Raise(GetTitle(), t->width() < kMinPictureWidth ? "placeholder" : "picture");
        return;
    }
    if (image2) {
        ShowTexture(image2, false);
        OnPictureShown.Raise(GetTitle(), "placeholder");
    } else if (useColor && !_imagePath.empty()) {
        AnimateImageIn();
        if (_imageScript) {
            // A blank texture gives the colour an area to fill; "#224455" becomes 34, 68 and 85
            // out of 255.
            _imageScript->sprite = std::make_shared<engine::Texture2D>(690, 380);
            _imageScript->color = ConvertToColor("#224455");
        }
        OnPictureShown.Raise(GetTitle(), "colour");
    } else {
        ShowReload();
        OnPictureShown.Raise(GetTitle(), "reload");
    }
}

// Differs from the highlight step in two ways: pictures are fitted to their proportions, and the
// colour is used only when the path is empty, so a path that failed to load offers the reload
// mark.
void Collection::CategoryStep(std::shared_ptr<engine::Texture2D> t, std::shared_ptr<engine::Texture2D> image2,
                              bool useColor) {
    if (_preLoader) _preLoader->SetActive(false);
    if (t) {
        ShowTexture(t, true);
        if (t->width() < kMinPictureWidth) {
            // A too narrow picture is taken off again and reported as "none"; image2 is not tried
            // in its place.
            if (_imageScript) _imageScript->sprite.reset();
            Debug::Log()("Setting backup images for category thumbnails");
        }
        OnPictureShown.Raise(GetTitle(), t->width() < kMinPictureWidth ? "none" : "picture");
        return;
    }
    if (image2) {
        ShowTexture(image2, true);
        OnPictureShown.Raise(GetTitle(), "placeholder");
    } else if (useColor && _imagePath.empty()) {
        AnimateImageIn();
        // Only the tint changes here, not the sprite. The last two digits are ignored, which
        // leaves 0, 88 and 172 out of 255 with full opacity.
        if (_imageScript) _imageScript->color = ConvertToColor("#0058ACFF");
        OnPictureShown.Raise(GetTitle(), "colour");
    } else {
        ShowReload();
        OnPictureShown.Raise(GetTitle(), "reload");
    }
}

// Repeats the load for the stored path. Another failure goes straight back to the reload mark,
// without the placeholder or colour of the first attempt.
void Collection::OnClickReload() {
    if (_reloadImage) _reloadImage->SetActive(false);
    HideThumbImage();
    engine::Ref<Collection> self(this);
    LoadCategoryThumb(_imagePath, [self](std::shared_ptr<engine::Texture2D> t) {
        if (!self) return;
        if (self->_preLoader) self->_preLoader->SetActive(false);
        if (t)
            self->ShowTexture(t, true);
        else
            self->ShowReload();
    });
}

void Collection::HideThumbImage() {
    if (_image) _image->SetActive(false);
    if (_preLoader) _preLoader->SetActive(true);
    if (_holder) _holder->SetActive(false);
}

void Collection::AnimateImageIn() {
    if (_image) _image->SetActive(true);
    if (_holder) _holder->SetActive(true);
    // From here on OnEnable leaves the tile as it is. The loading mark is not touched, so the
    // picture steps switch it off themselves.
    _loaded = true;
}

std::string Collection::GetTitle() const {
    return UpperCaseText(_title ? _title->text : std::string());
}

glm::vec4 Collection::ConvertToColor(const std::string& colorStr) {
    const glm::vec4 grey(0.5f, 0.5f, 0.5f, 1.f);
    // The length counts the '#': "#1234" passes and is padded to "001234", while "#123" gives
    // grey.
    if (colorStr.size() < 5) return grey;
    std::string hex;
    for (char c : colorStr)
        if (c != '#') hex += c;
    while (hex.size() < 6) hex.insert(hex.begin(), '0');
    auto r = HexPair(std::string_view(hex).substr(0, 2));
    auto g = HexPair(std::string_view(hex).substr(2, 2));
    auto b = HexPair(std::string_view(hex).substr(4, 2));
    if (!r || !g || !b) return grey;
    return {*r / 255.f, *g / 255.f, *b / 255.f, 1.f};
}

}  // namespace zelto
