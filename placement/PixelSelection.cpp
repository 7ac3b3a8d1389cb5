#include "placement/PixelSelection.h"

#include "ar/RoomRelocalizeManualCont.h"
#include "ar/OrientPOC.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/OrientationView.h"
#include "core/TilkController.h"
#include "engine/Application.h"
#include "engine/Hash.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Rasterizer.h"
#include "placement/FloatView.h"
#include "placement/UniqueObjectRoot.h"

#include <algorithm>
#include <cstring>

namespace zelto {

engine::Color32 PixelSelection::IntToColor32(int col) {
    auto n = static_cast<uint32_t>(col);
    return {static_cast<uint8_t>((n >> 16) & 0xff), static_cast<uint8_t>((n >> 8) & 0xff),
            static_cast<uint8_t>(n & 0xff), static_cast<uint8_t>((n >> 24) & 0xff)};
}

glm::vec4 PixelSelection::IntToColor(int col) {
    engine::Color32 c = IntToColor32(col);
    return glm::vec4(c.r, c.g, c.b, c.a) / 255.f;
}

int PixelSelection::ColorToInt(engine::Color32 col) {
    return static_cast<int>((uint32_t{col.a} << 24) | (uint32_t{col.r} << 16) | (uint32_t{col.g} << 8) | col.b);
}

int PixelSelection::ColorToInt(const glm::vec4& col) {
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return ColorToInt(engine::Color32{byte(col.r), byte(col.g), byte(col.b), byte(col.a)});
}

engine::Color32 PixelSelection::IdColorOf(const engine::Object& o) {
    return IntToColor32(static_cast<int32_t>(static_cast<uint32_t>(o.GetInstanceID())));
}

void PixelSelection::Awake() {
    originalCam = GetComponent<engine::Camera>();
    auto& child = gameObject().scene().CreateGameObject("PixelSelectionManualCam", &transform());
    manualCam = child.AddComponent<engine::Camera>();
    manualCam->SetEnabled(false);
    pixelselect_objectcolor_id = engine::Shader::PropertyToID("pixelselect_objectcolor");
    backgroundColor = IdColorOf(*this);
    EnsureBuffers();
    if (originalCam)
        postRender_ = originalCam->OnPostRender.Subscribe([this](engine::Camera&) {
            if (_savedAction) OnAfterRender();
        });
}

void PixelSelection::OnDestroy() {
    postRender_.reset();
    _savedAction = nullptr;
}

void PixelSelection::FindCurrentSelection(Callback onGetPostRender) {
    if (engine::Input::touchCount() > 0)
        _samplingScreenPos = engine::Input::GetTouch(0).position;
    else if (engine::Input::mousePresent())
        _samplingScreenPos = engine::Input::mousePosition();
    else
        _samplingScreenPos = {-1, -1};
    _savedAction = std::move(onGetPostRender);
}

void PixelSelection::FindCurrentCenter(Callback onGetPostRender) {
    _samplingScreenPos = {static_cast<float>(engine::Screen::width / 2),
                          static_cast<float>(engine::Screen::height / 2)};
    _savedAction = std::move(onGetPostRender);
}

void PixelSelection::AddRoot(UniqueObjectRoot& pixelSelectRoot) {
    uint32_t key = Key(IdColorOf(pixelSelectRoot));
    auto [it, added] = _roots.try_emplace(key, &pixelSelectRoot);
    if (!added && it->second) {
        Debug::LogError()("PixelSelection: a root with this id colour is already registered: " +
                          pixelSelectRoot.gameObject().name());
        return;
    }
    it->second = &pixelSelectRoot;
}

void PixelSelection::RemoveRoot(UniqueObjectRoot& pixelSelectRoot) {
    auto it = _roots.find(Key(IdColorOf(pixelSelectRoot)));
    if (it != _roots.end() && (!it->second || it->second.get() == &pixelSelectRoot)) _roots.erase(it);
}

void PixelSelection::Copy(engine::GameObject& destination) const {
    auto* copy = destination.AddComponent<PixelSelection>();
    copy->_selectionLayer = _selectionLayer;
    copy->_selectionShader = _selectionShader;
    copy->_bufferScale = _bufferScale;
    copy->_filterSize = _filterSize;
    copy->_samplingScreenPos = _samplingScreenPos;
    // The buffer made when the copy was created had the default scale: remade now, not on the first press
    // (a scale out of bounds is left to the press, which clamps it).
    if (_bufferScale >= c_scaleMin && _bufferScale <= c_scaleMax) copy->EnsureBuffers();
}

void PixelSelection::GetBufferSize(int& bufferWidth, int& bufferHeight) const {
    bufferWidth = static_cast<int>(_bufferScale * static_cast<float>(engine::Screen::width));
    bufferHeight = static_cast<int>(_bufferScale * static_cast<float>(engine::Screen::height));
}

void PixelSelection::EnsureBuffers() {
    int width = 0, height = 0;
    GetBufferSize(width, height);
    width = std::max(1, width);
    height = std::max(1, height);
    if (!_buffer || _buffer->width() != width || _buffer->height() != height)
        _buffer = std::make_shared<engine::RenderTexture>(width, height);
    int side = std::max(1, _filterSize);
    if (!_pixelFetcher || _pixelFetcher->width() != side)
        _pixelFetcher = std::make_unique<engine::Texture2D>(side, side);
}

void PixelSelection::OnAfterRender() {
    // Stale entries (a root destroyed without leaving) name nothing.
    std::erase_if(_roots, [](const auto& entry) { return !entry.second; });
    if (_roots.empty()) {
        auto action = std::exchange(_savedAction, nullptr);
        _selection.reset();
        action(nullptr);
        return;
    }
    _bufferScale = std::clamp(_bufferScale, c_scaleMin, c_scaleMax);
    EnsureBuffers();
    engine::RenderTexture* previous = engine::RenderTexture::active;
    engine::RenderTexture::active = _buffer.get();
    // Only the window read back is cleared and drawn: the rest of the buffer is never looked at.
    const engine::PixelRect window = SampleRect();
    _buffer->Clear(backgroundColor, window);
    RenderRoots(window);
    if (_savedAction) {
        _selection = SampleWindow();
        auto action = std::exchange(_savedAction, nullptr);
        engine::RenderTexture::active = previous;
        action(_selection.get());
        return;
    }
    engine::RenderTexture::active = previous;
}

void PixelSelection::RenderRoots(const engine::PixelRect& window) {
    manualCam->CopyFrom(*originalCam);
    manualCam->scissor = window;
    manualCam->SetEnabled(false);
    manualCam->allowMSAA = false;
    manualCam->allowHDR = false;
    manualCam->cullingMask = static_cast<uint32_t>(_selectionLayer->Mask());
    manualCam->targetTexture = _buffer;
    manualCam->clearFlags = engine::CameraClearFlags::Nothing;
    const int selectionLayer = _selectionLayer->LayerIndex();
    // Roots that cannot reach the window are passed over before their render is set up: in a room full of
    // products most of them stand elsewhere on the screen.
    const engine::ScissorTest reach(*manualCam, *_buffer, window);
    // A root drawn exactly as one before it (its meshes the same, each where the other's is) leaves no
    // pixel: every point of it ties with the earlier root's, and the depth test keeps the earlier one.
    // Copies of one product placed in one spot are passed over so. Only so while the shader writes depth
    // wherever it draws, as the flat id colour does.
    const bool skipCopies = _selectionShader && _selectionShader->program() && !_selectionShader->blend;
    _drawnShapes.clear();
    _shapeParts.clear();
    // The roots' own world matrices first, all together: their renderers mostly sit on them, and after
    // a placement or a move nothing has asked for them yet.
    _rootTransforms.clear();
    for (auto& [key, ref] : _roots)
        if (UniqueObjectRoot* root = ref.get()) _rootTransforms.push_back(&root->transform());
    engine::Transform::WorkOutWorld(_rootTransforms);
    _rootTransforms.clear();
    for (auto& [key, ref] : _roots) {
        UniqueObjectRoot* root = ref.get();
        if (!root) continue;
        _meshRendererBuffer.clear();
        if (root->CacheRelevantChildren) {
            auto& cache = root->MeshCache();
            if (cache.empty()) {
                root->gameObject().GetComponentsInChildren(true, _meshRendererBuffer);
                cache.assign(_meshRendererBuffer.begin(), _meshRendererBuffer.end());
            } else {
                for (auto& r : cache)
                    if (r) _meshRendererBuffer.push_back(r.get());
            }
        } else {
            root->MeshCache().clear();
            root->gameObject().GetComponentsInChildren(false, _meshRendererBuffer);
        }
        // Only roots that reach the window are compared with those drawn: a copy of one that cannot reach it
        // cannot either.
        if (!reach.Reaches(_meshRendererBuffer)) continue;
        if (skipCopies && DrawnBefore(_meshRendererBuffer)) continue;
        _originalLayerBuffer.clear();
        for (auto* r : _meshRendererBuffer) {
            _originalLayerBuffer.push_back(r->gameObject().layer);
            r->gameObject().layer = selectionLayer;
        }
        engine::Shader::SetGlobalColor(pixelselect_objectcolor_id, IntToColor(static_cast<int>(key)));
        // The root's own renderers only: each root's render need not pass over every other product.
        manualCam->RenderWithShader(_selectionShader, "", _meshRendererBuffer);
        for (size_t i = 0; i < _meshRendererBuffer.size(); ++i)
            _meshRendererBuffer[i]->gameObject().layer = _originalLayerBuffer[i];
    }
    _originalLayerBuffer.clear();
    _meshRendererBuffer.clear();
}

bool PixelSelection::DrawnBefore(std::span<engine::MeshRenderer* const> renderers) {
    // The root's shape: each renderer that will draw, by mesh and world matrix, in drawing order.
    static_assert(sizeof(ShapePart) == sizeof(const engine::Mesh*) + sizeof(glm::mat4) &&
                      sizeof(ShapePart) % sizeof(uint64_t) == 0,
                  "hashed as words and compared as bytes");
    const size_t first = _shapeParts.size();
    uint64_t hash = engine::kFnvOffset;
    for (engine::MeshRenderer* r : renderers) {
        if (!r->enabled() || !r->gameObject().activeInHierarchy()) continue;
        // A listener may change it just before it is drawn: such a root is always drawn, and no later root
        // is taken for its copy.
        if (!r->OnWillRenderObject.empty()) {
            _shapeParts.resize(first);
            return false;
        }
        auto* filter = r->gameObject().GetComponent<engine::MeshFilter>();
        if (!filter || !filter->sharedMesh) continue;
        ShapePart part{filter->sharedMesh.get(), r->transform().localToWorldMatrix()};
        hash = engine::HashWords(&part, sizeof part / sizeof(uint64_t), hash);
        _shapeParts.push_back(part);
    }
    const size_t count = _shapeParts.size() - first;
    auto [from, to] = _drawnShapes.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        auto [start, size] = it->second;
        // Matrices compared bit for bit: what draws alike to the last bit ties everywhere.
        if (size == count && std::memcmp(&_shapeParts[start], &_shapeParts[first], count * sizeof(ShapePart)) == 0) {
            _shapeParts.resize(first);
            return true;
        }
    }
    _drawnShapes.emplace(hash, std::pair{first, count});
    return false;
}

engine::PixelRect PixelSelection::SampleRect() const {
    const int width = _buffer->width(), height = _buffer->height();
    // A window wider than the buffer is cut to it, so the read never leaves the buffer.
    const int sideX = std::min(std::max(1, _filterSize), width);
    const int sideY = std::min(std::max(1, _filterSize), height);
    const int h = _filterSize / 2;
    glm::vec2 c = _samplingScreenPos * _bufferScale;
    auto place = [h](float centre, int side, int size) {
        int start = static_cast<int>(centre) - h;
        if (start < 0) return 0;
        if (start + side >= size) return size - side;
        return start;
    };
    return {place(c.x, sideX, width), place(c.y, sideY, height), sideX, sideY};
}

UniqueObjectRoot* PixelSelection::SampleWindow() {
    const engine::PixelRect window = SampleRect();
    _pixelFetcher->Fill(backgroundColor);
    (void)_pixelFetcher->ReadPixels(window.x, window.y, window.width, window.height, 0, 0);
    engine::Color32 answer = MostFrequentColor(*_pixelFetcher, backgroundColor, _frequencyCounterBuffer);
    auto it = _roots.find(Key(answer));
    UniqueObjectRoot* found = it != _roots.end() ? it->second.get() : nullptr;
    if (!found) return nullptr;

    // While the whole room is re-oriented, any product picks the orientation group.
    auto* hub = TilkController::instance;
    FiniteStateMachine* fsm = hub ? hub->FSM.get() : nullptr;
    if (!fsm || !hub->OrientPOC) return found;
    bool relocalizing = fsm->IsCurrentState<RoomRelocalizeManualCont>();
    auto* floatView = dynamic_cast<FloatView*>(fsm->getCurrentState());
    bool orienting = floatView && dynamic_cast<OrientationView*>(floatView->OldState());
    if (!relocalizing && !orienting) return found;
    auto* orient = hub->OrientPOC->GetComponent<OrientPOC>();
    UniqueObjectRoot* group = orient && orient->root ? orient->root->GetComponent<UniqueObjectRoot>() : nullptr;
    Debug::Log()("NEW SELECTION");
    return group;
}

engine::Color32 PixelSelection::MostFrequentColor(const engine::Texture2D& window, engine::Color32 background,
                                                  std::map<uint32_t, int>& counts) {
    engine::Color32 answer = background;
    int best = 0;
    counts.clear();
    // Reading order: bottom row first, left to right.
    for (int row = window.height() - 1; row >= 0; --row) {
        for (int col = 0; col < window.width(); ++col) {
            engine::Color32 c = window.GetPixel(col, row);
            if (c == background) continue;
            auto [it, added] = counts.try_emplace(Key(c), 1);
            if (added) continue;
            if (++it->second > best) {
                best = it->second;
                answer = c;
            }
        }
    }
    counts.clear();
    return answer;
}

namespace UIHelper {

ui::Rect GetScreenRect(const ui::RectTransform& rt) {
    glm::vec3 scale = rt.lossyScale();
    glm::vec2 size = glm::vec2(rt.rect().width * scale.x, rt.rect().height * scale.y);
    glm::vec3 position = rt.position();
    ui::Rect r;
    r.x = position.x - size.x * rt.pivot().x;
    r.y = static_cast<float>(engine::Screen::height) - position.y - size.y * (1.f - rt.pivot().y);
    r.width = size.x;
    r.height = size.y;
    return r;
}

}  // namespace UIHelper

}  // namespace zelto
