#pragma once

// Full-target passes: a source picture copied, or run through a material's shader program, into a
// render target, pixel by pixel. Main thread.

namespace engine {

class Material;
class RenderTexture;
class Texture2D;

class Graphics {
public:
    // Each target pixel gets the material's shader program at that pixel (with the source, sampled
    // bilinearly, as "_MainTex"); without a program, or without a material, the source is copied (scaled
    // to fit). No source: the program sees transparent black, and without a program nothing is drawn.
    // The source may be the target's own picture. Depth is left alone.
    static void Blit(const Texture2D* source, RenderTexture& dest, const Material* material = nullptr);
    static void Blit(const RenderTexture& source, RenderTexture& dest, const Material* material = nullptr);
};

}  // namespace engine
