#pragma once

// Picking of placed products by colour IDs, on the AR camera. Every pickable root registers under the
// colour made from its component's instance id; a request asks what lies under the finger (or the screen
// centre). After the AR camera has rendered the frame of the request, the registered roots are drawn by a
// hand-rendered copy of that camera, each root in its own flat colour, into a small off-screen buffer; a
// window round the point is read back and the root whose colour is most frequent there answers. So picking
// follows a model's silhouette, whatever colliders it has. At most one request is pending: a later one
// replaces it and the earlier callback is never called. Main thread only.

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/RenderTexture.h"
#include "engine/Shader.h"
#include "engine/Texture2D.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace engine {
class Mesh;
class MeshRenderer;
}  // namespace engine

namespace zelto {

class UniqueObjectRoot;

// The layer the picking render draws; layer 0 and indices from 32 are refused.
class SingleLayer {
public:
    int m_LayerIndex = 0;

    int LayerIndex() const { return m_LayerIndex; }
    void Set(int layerIndex) {
        if (layerIndex > 0 && layerIndex < 32) m_LayerIndex = layerIndex;
    }
    int Mask() const { return 1 << (m_LayerIndex & 31); }
};

class PixelSelection : public engine::Behaviour {
    ENGINE_COMPONENT(PixelSelection)

public:
    using Callback = std::function<void(UniqueObjectRoot*)>;

    static constexpr float c_scaleMin = 0.1f;
    static constexpr float c_scaleMax = 1.f;

    // Template settings.
    std::shared_ptr<SingleLayer> _selectionLayer = std::make_shared<SingleLayer>();
    // Draws every pixel of an object in the global colour "pixelselect_objectcolor", alpha included.
    std::shared_ptr<const engine::Shader> _selectionShader;
    float _bufferScale = 1;
    int _filterSize = 7;
    glm::vec2 _samplingScreenPos{0.f};

    void Awake() override;
    void OnDestroy() override;

    // The root under touch 0, else under the mouse, else at (-1, -1), once the AR camera has rendered
    // this frame. Replaces a pending request.
    void FindCurrentSelection(Callback onGetPostRender);
    // The same at the screen centre.
    void FindCurrentCenter(Callback onGetPostRender);
    bool HasPendingRequest() const { return static_cast<bool>(_savedAction); }

    // Registering an id colour twice is refused with an error.
    void AddRoot(UniqueObjectRoot& pixelSelectRoot);
    void RemoveRoot(UniqueObjectRoot& pixelSelectRoot);
    const std::map<uint32_t, engine::Ref<UniqueObjectRoot>>& Roots() const { return _roots; }

    // Adds a picking component with these settings (the same layer object) to `destination`.
    void Copy(engine::GameObject& destination) const;
    // The screen size times the buffer scale, truncated.
    void GetBufferSize(int& bufferWidth, int& bufferHeight) const;
    UniqueObjectRoot* selection() const { return _selection.get(); }
    engine::Camera* manualCamera() const { return manualCam.get(); }

    // The id colour of an instance id: r = bits 16-23, g = 8-15, b = 0-7, a = 24-31.
    static engine::Color32 IntToColor32(int col);
    static glm::vec4 IntToColor(int col);
    static int ColorToInt(engine::Color32 col);
    static int ColorToInt(const glm::vec4& col);
    // The id colour of a component (its instance id as a signed 32-bit value).
    static engine::Color32 IdColorOf(const engine::Object& o);
    // The colour that answers for a read-back window: the first to reach the highest count of at least 2
    // pixels (bottom row first, left to right; `background` not counted), else `background`. `counts` is
    // scratch storage, emptied before and after.
    static engine::Color32 MostFrequentColor(const engine::Texture2D& window, engine::Color32 background,
                                             std::map<uint32_t, int>& counts);

private:
    void OnAfterRender();
    // Draws the roots in their id colours, only within `window` of the buffer.
    void RenderRoots(const engine::PixelRect& window);
    // Whether a root of these renderers draws exactly as one drawn before it in this render; otherwise
    // its shape is kept for the roots after it.
    bool DrawnBefore(std::span<engine::MeshRenderer* const> renderers);
    void EnsureBuffers();
    // The buffer's pixels around the sampling point that the pick reads back.
    engine::PixelRect SampleRect() const;
    UniqueObjectRoot* SampleWindow();
    static uint32_t Key(engine::Color32 c) { return static_cast<uint32_t>(ColorToInt(c)); }

    engine::Ref<engine::Camera> originalCam;
    engine::Ref<engine::Camera> manualCam;
    std::shared_ptr<engine::RenderTexture> _buffer;
    std::unique_ptr<engine::Texture2D> _pixelFetcher;
    int pixelselect_objectcolor_id = 0;
    engine::Color32 backgroundColor;
    std::map<uint32_t, engine::Ref<UniqueObjectRoot>> _roots;
    std::vector<int> _originalLayerBuffer;
    std::vector<engine::MeshRenderer*> _meshRendererBuffer;
    std::vector<const engine::Transform*> _rootTransforms;
    std::map<uint32_t, int> _frequencyCounterBuffer;
    struct ShapePart {
        const engine::Mesh* mesh;
        glm::mat4 world;
    };
    std::vector<ShapePart> _shapeParts;
    std::unordered_multimap<uint64_t, std::pair<size_t, size_t>> _drawnShapes;  // hash -> parts (first, count)
    engine::Ref<UniqueObjectRoot> _selection;
    Callback _savedAction;
    engine::Connection postRender_;
};

namespace UIHelper {
// The rectangle of `rt` in screen pixels with the origin at the top left, scaled by its overall scale.
ui::Rect GetScreenRect(const ui::RectTransform& rt);
}  // namespace UIHelper

}  // namespace zelto
