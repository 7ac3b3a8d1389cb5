/*
 * Fills a render target from a source picture on the CPU, by plain copy or by calling a shader
 * program once per pixel. The program path samples the source at each pixel centre, collects the
 * results in a separate picture and moves that into the target at the end. The RenderTexture
 * overload forwards its colour picture to the other one.
 */
#include "engine/Graphics.h"

#include "engine/Mesh.h"
#include "engine/RenderTexture.h"
#include "engine/Shader.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Clamping repeats the edge texels, so a sample half a texel outside the picture stays within the
// pixels; width and height must be at least 1.
glm::vec4 Texel(const Texture2D& t, int x, int y) {
    x = std::clamp(x, 0, t.width() - 1);
    y = std::clamp(y, 0, t.height() - 1);
    const uint8_t* p = &t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.f;
}

// uv from the bottom-left corner, as shaders address textures; the picture's rows run top first.
glm::vec4 Sample(const Texture2D& t, glm::vec2 uv) {
    // Texel centres sit at half steps, hence the -0.5: width 4 and uv.x 0.5 give 1.5, an even
    // blend of texels 1 and 2. At uv.x 0 it is -0.5, which floor takes to -1 and Texel clamps to
    // 0.
    float fx = uv.x * static_cast<float>(t.width()) - 0.5f;
    float fy = (1.f - uv.y) * static_cast<float>(t.height()) - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float ax = fx - static_cast<float>(x0), ay = fy - static_cast<float>(y0);
    glm::vec4 top = glm::mix(Texel(t, x0, y0), Texel(t, x0 + 1, y0), ax);
    glm::vec4 bottom = glm::mix(Texel(t, x0, y0 + 1), Texel(t, x0 + 1, y0 + 1), ax);
    return glm::mix(top, bottom, ay);
}

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

}  // namespace

void Graphics::Blit(const Texture2D* source, RenderTexture& dest, const Material* material) {
    const int w = dest.width(), h = dest.height();
    if (w <= 0 || h <= 0) return;
    if (source && (source->width() <= 0 || source->height() <= 0)) source = nullptr;
    std::shared_ptr<const Shader> shader = material ? material->FindShader() : nullptr;
    // Points into the shader, which the local shared_ptr keeps alive through the loop.
    const Shader::Program* program = shader && shader->program() ? &shader->program() : nullptr;
    if (!program) {
        if (!source) return;
        dest.color() = source->width() == w && source->height() == h ? *source : source->Scaled(w, h);
        return;
    }
    // Written aside, so a pass may read the picture it replaces.
    Texture2D out(w, h);
    PixelInput pixel{material, {}, {}, {}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            pixel.uv = {(static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                        1.f - (static_cast<float>(y) + 0.5f) / static_cast<float>(h)};
            pixel.source = source ? Sample(*source, pixel.uv) : glm::vec4(0.f);
            glm::vec4 c = (*program)(pixel);
            out.SetPixel(x, y, Color32{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)});
        }
    }
    dest.color() = std::move(out);
}

void Graphics::Blit(const RenderTexture& source, RenderTexture& dest, const Material* material) {
    Blit(&source.color(), dest, material);
}

}  // namespace engine
