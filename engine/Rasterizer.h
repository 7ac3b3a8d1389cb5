#pragma once

// The software rasteriser behind camera renders into RenderTextures: z-buffered triangles, back faces
// kept, flat shading by the material's "_Color" under one fixed light, or by the shader's own program
// (once per triangle). Main thread only; it reads scene objects.

#include "engine/PixelRect.h"
#include "engine/Texture2D.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace engine {

class Camera;
class GameObject;
class MeshRenderer;
class RenderTexture;
class Shader;

struct RenderSettings {
    uint32_t cullingMask = ~0u;  // bit (1 << layer) per drawn layer
    bool lighting = true;
    // Draws every object in place of its own material's shader.
    std::shared_ptr<const Shader> replacementShader;
    // With a replacement shader: only objects whose own shader declares this property; empty = all.
    std::string replacementTag;
    // Only these pixels are drawn; renderers whose box lies outside them are passed over.
    std::optional<PixelRect> scissor;
};

// Draws every active, enabled MeshRenderer (with a MeshFilter) of the camera's scene whose object layer is
// in the mask, seen through `camera` with the target's aspect, into target. The target is not cleared.
// Each drawn renderer's OnWillRenderObject is raised just before it is drawn.
void Render(const Camera& camera, RenderTexture& target, const RenderSettings& settings = {});
// The same for the listed renderers only (still filtered by activity, enabled flag and mask).
void Render(const Camera& camera, RenderTexture& target, std::span<MeshRenderer* const> renderers,
            const RenderSettings& settings = {});

// Whether a render within a scissor can leave pixels there, told from renderers' boxes as the render itself
// first tells it: a caller with many objects to draw in a few pixels passes over those that cannot.
class ScissorTest {
public:
    ScissorTest(const Camera& camera, const RenderTexture& target, const PixelRect& scissor);

    // Whether any of the renderers that are active and enabled (whatever their layer) may leave a pixel
    // within the scissor; one with will-render listeners always may.
    bool Reaches(std::span<MeshRenderer* const> renderers) const;

private:
    glm::mat4 viewProjection_;
    std::array<glm::dvec4, 4> planes_;  // the scissor's sides in clip space, a margin beyond them
};

// Draws every active, enabled LineRenderer whose object layer is in the mask as a band of its colour through
// its points, a few pixels wide at least, depth-tested against what the target holds. Points are taken as
// world points.
void RenderLines(const Camera& camera, RenderTexture& target, const RenderSettings& settings = {});

// The fixed light's factor on a face with that (world-space) normal, as flat shading applies it; shader
// programs that shade by themselves use it to stay lit alike.
float FlatLight(const glm::vec3& normal);

}  // namespace engine
