#include "engine/Rasterizer.h"

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Mesh.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Shader.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// Screen positions in fixed point with 8 fraction bits: products of two coordinates of a 4K target still
// fit in 64 bits, and shared edges meet exactly.
constexpr int kSubBits = 8;
constexpr int64_t kSubOne = int64_t{1} << kSubBits;

const glm::vec3 kLightDirection = glm::normalize(glm::vec3(0.3f, 1.f, -0.5f));  // towards the light
constexpr float kAmbient = 0.45f;
constexpr float kDiffuse = 0.55f;

// A polygon in clip space; clipping a triangle against five planes yields at most eight corners.
struct Polygon {
    std::array<glm::vec4, 12> v;
    int n = 0;
};

// Keeps the part of the polygon where dot(plane, v) >= 0.
void ClipAgainst(const Polygon& in, const glm::vec4& plane, Polygon& out) {
    out.n = 0;
    for (int i = 0; i < in.n; ++i) {
        const glm::vec4& a = in.v[i];
        const glm::vec4& b = in.v[(i + 1) % in.n];
        float da = glm::dot(plane, a), db = glm::dot(plane, b);
        if (da >= 0) out.v[out.n++] = a;
        if ((da >= 0) != (db >= 0)) out.v[out.n++] = a + (b - a) * (da / (da - db));
    }
}

// Near, left, right, bottom, top of the clip volume. Clipping the sides too keeps every screen position
// inside the target, so the fixed-point edge functions never overflow.
const std::array<glm::vec4, 5> kClipPlanes = {
    glm::vec4(0, 0, 1, 1), glm::vec4(1, 0, 0, 1), glm::vec4(-1, 0, 0, 1), glm::vec4(0, 1, 0, 1), glm::vec4(0, -1, 0, 1),
};

bool Finite(const glm::vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

struct ScreenVertex {
    int64_t x, y;  // fixed point, y down
    float depth;   // 0 near .. 1 far
};

struct Shade {
    Color32 color;
    bool blend = false;  // partly transparent: source over, no depth write
};

// The pixels a render draws: the target's, within the scissor if there is one; top row first.
struct DrawnPixels {
    int w, h;
    int left = 0, top = 0, right = w - 1, bottom = h - 1;

    DrawnPixels(int width, int height, const std::optional<PixelRect>& scissor) : w(width), h(height) {
        if (scissor) {
            // Rows count from the top here, the rectangle's from the bottom.
            left = std::max(left, scissor->x);
            right = std::min(right, scissor->x + scissor->width - 1);
            top = std::max(top, h - (scissor->y + scissor->height));
            bottom = std::min(bottom, h - 1 - scissor->y);
        }
    }

    // These pixels widened by `margin` pixels beyond the margin TriangleWriter::Misses keeps, as
    // half-spaces of clip space (dot(plane, corner) >= 0 inside): left, right, top, bottom. Everything
    // Misses would pass over lies outside one of them, also for corners behind the camera: a triangle is
    // the convex hull of its corners in clip space, so one whose corners are all outside a plane is
    // outside it everywhere.
    std::array<glm::dvec4, 4> Planes(double margin) const {
        const double dw = w, dh = h;
        const double l = 2 * (left - 1 - margin) / dw - 1, r = 2 * (right + 2 + margin) / dw - 1;
        const double t = 1 - 2 * (top - 1 - margin) / dh, b = 1 - 2 * (bottom + 2 + margin) / dh;
        return {glm::dvec4(1, 0, 0, -l), glm::dvec4(-1, 0, 0, r), glm::dvec4(0, -1, 0, t), glm::dvec4(0, 1, 0, -b)};
    }
};

class TriangleWriter {
public:
    TriangleWriter(RenderTexture& target, const std::optional<PixelRect>& scissor)
        : target_(target), drawn_(target.width(), target.height(), scissor) {}

    const DrawnPixels& drawn() const { return drawn_; }

    // Whether the screen box of these clip-space corners, all in front of the camera, misses the drawn
    // pixels; false whenever a corner is not in front (the box is then not known).
    bool Misses(std::span<const glm::vec4> corners) const {
        float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (const auto& c : corners) {
            if (!(c.w > 1e-6f) || !Finite(c)) return false;
            float sx = (c.x / c.w + 1.f) * 0.5f * static_cast<float>(drawn_.w);
            float sy = (1.f - c.y / c.w) * 0.5f * static_cast<float>(drawn_.h);
            minX = std::min(minX, sx), maxX = std::max(maxX, sx);
            minY = std::min(minY, sy), maxY = std::max(maxY, sy);
        }
        // A pixel is drawn where its centre lies inside; a margin of a pixel keeps the test on the safe side.
        return maxX < static_cast<float>(drawn_.left) - 1.f || minX > static_cast<float>(drawn_.right) + 2.f ||
               maxY < static_cast<float>(drawn_.top) - 1.f || minY > static_cast<float>(drawn_.bottom) + 2.f;
    }

    // Whether a triangle can leave pixels at all: its corners finite and not all outside one plane. Asked
    // before its shade is worked out, which for a shader program costs more than the test.
    static bool Visible(const glm::vec4& c0, const glm::vec4& c1, const glm::vec4& c2, bool& inside) {
        // A broken mesh or transform must not reach the fixed-point edge functions.
        if (!Finite(c0) || !Finite(c1) || !Finite(c2)) return false;
        // Quick reject when all corners lie outside one plane; most triangles need no clipping at all.
        inside = true;
        for (const auto& plane : kClipPlanes) {
            float d0 = glm::dot(plane, c0), d1 = glm::dot(plane, c1), d2 = glm::dot(plane, c2);
            if (d0 < 0 && d1 < 0 && d2 < 0) return false;
            inside = inside && d0 >= 0 && d1 >= 0 && d2 >= 0;
        }
        return true;
    }

    // A triangle that passed Visible.
    void Draw(const glm::vec4& c0, const glm::vec4& c1, const glm::vec4& c2, bool inside, const Shade& shade) {
        Polygon a, b;
        a.v[0] = c0, a.v[1] = c1, a.v[2] = c2, a.n = 3;
        // Clipped back and forth between the two, not copied.
        Polygon* in = &a;
        Polygon* out = &b;
        if (!inside) {
            for (const auto& plane : kClipPlanes) {
                ClipAgainst(*in, plane, *out);
                std::swap(in, out);
                if (in->n < 3) return;
            }
        }
        std::array<ScreenVertex, 12> s;
        for (int i = 0; i < in->n; ++i) s[i] = ToScreen(in->v[i]);
        for (int i = 1; i + 1 < in->n; ++i) Fill(s[0], s[i], s[i + 1], shade);
    }

private:
    ScreenVertex ToScreen(const glm::vec4& clip) const {
        float inv = 1.f / clip.w;
        float sx = (clip.x * inv + 1.f) * 0.5f * static_cast<float>(drawn_.w);
        float sy = (1.f - clip.y * inv) * 0.5f * static_cast<float>(drawn_.h);
        return {std::llround(sx * kSubOne), std::llround(sy * kSubOne),
                std::clamp(clip.z * inv * 0.5f + 0.5f, 0.f, 1.f)};
    }

    static int64_t Orient(const ScreenVertex& a, const ScreenVertex& b, int64_t px, int64_t py) {
        return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    }
    // Top-left fill rule for the winding made positive below: pixels on a shared edge are drawn once.
    static int64_t Bias(const ScreenVertex& a, const ScreenVertex& b) {
        bool top = a.y == b.y && b.x > a.x;
        bool left = b.y < a.y;
        return top || left ? 0 : -1;
    }

    // Narrows [from, to] to the steps t along a row where the edge function start + step * t is not negative.
    static void Span(int64_t start, int64_t step, int64_t& from, int64_t& to) {
        if (step == 0) {
            if (start < 0) from = to + 1;
        } else if (step > 0) {
            if (start < 0) from = std::max(from, (-start + step - 1) / step);
        } else if (start < 0) {
            from = to + 1;
        } else {
            to = std::min(to, start / -step);
        }
    }

    void Fill(ScreenVertex v0, ScreenVertex v1, ScreenVertex v2, const Shade& shade) {
        int64_t area = Orient(v0, v1, v2.x, v2.y);
        if (area == 0) return;
        if (area < 0) {
            std::swap(v1, v2);
            area = -area;
        }
        int minX = static_cast<int>(std::max<int64_t>(drawn_.left, std::min({v0.x, v1.x, v2.x}) >> kSubBits));
        int minY = static_cast<int>(std::max<int64_t>(drawn_.top, std::min({v0.y, v1.y, v2.y}) >> kSubBits));
        int maxX = static_cast<int>(std::min<int64_t>(drawn_.right, std::max({v0.x, v1.x, v2.x}) >> kSubBits));
        int maxY = static_cast<int>(std::min<int64_t>(drawn_.bottom, std::max({v0.y, v1.y, v2.y}) >> kSubBits));
        if (minX > maxX || minY > maxY) return;

        // Edge functions at the first pixel centre, and their steps per pixel.
        int64_t px = int64_t{minX} * kSubOne + kSubOne / 2, py = int64_t{minY} * kSubOne + kSubOne / 2;
        int64_t row0 = Orient(v1, v2, px, py) + Bias(v1, v2);
        int64_t row1 = Orient(v2, v0, px, py) + Bias(v2, v0);
        int64_t row2 = Orient(v0, v1, px, py) + Bias(v0, v1);
        int64_t dx0 = -(v2.y - v1.y) * kSubOne, dy0 = (v2.x - v1.x) * kSubOne;
        int64_t dx1 = -(v0.y - v2.y) * kSubOne, dy1 = (v0.x - v2.x) * kSubOne;
        int64_t dx2 = -(v1.y - v0.y) * kSubOne, dy2 = (v1.x - v0.x) * kSubOne;

        // Depth is linear in screen space; as a plane over the edge weights.
        float invArea = 1.f / static_cast<float>(area);
        float z0 = v0.depth, z1 = v1.depth, z2 = v2.depth;

        uint8_t* colors = target_.color().pixels().data();
        float* depths = target_.depth().data();
        const Color32 c = shade.color;
        const int64_t width = maxX - minX;
        for (int y = minY; y <= maxY; ++y, row0 += dy0, row1 += dy1, row2 += dy2) {
            // The span of the row inside all three edges, from the edge functions exactly; the pixels
            // outside it would fail the test below.
            int64_t from = 0, to = width;
            Span(row0, dx0, from, to);
            Span(row1, dx1, from, to);
            Span(row2, dx2, from, to);
            if (from > to) continue;
            int64_t e0 = row0 + dx0 * from, e1 = row1 + dx1 * from, e2 = row2 + dx2 * from;
            const int first = minX + static_cast<int>(from), last = minX + static_cast<int>(to);
            size_t index = static_cast<size_t>(y) * drawn_.w + first;
            for (int x = first; x <= last; ++x, ++index, e0 += dx0, e1 += dx1, e2 += dx2) {
                if ((e0 | e1 | e2) < 0) continue;
                float z =
                    (static_cast<float>(e0) * z0 + static_cast<float>(e1) * z1 + static_cast<float>(e2) * z2) * invArea;
                if (!(z < depths[index])) continue;
                uint8_t* p = colors + index * 4;
                if (shade.blend) {
                    int a = c.a;
                    p[0] = static_cast<uint8_t>((c.r * a + p[0] * (255 - a) + 127) / 255);
                    p[1] = static_cast<uint8_t>((c.g * a + p[1] * (255 - a) + 127) / 255);
                    p[2] = static_cast<uint8_t>((c.b * a + p[2] * (255 - a) + 127) / 255);
                    p[3] = static_cast<uint8_t>(std::max<int>(p[3], a));
                    continue;
                }
                depths[index] = z;
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        }
    }

    RenderTexture& target_;
    DrawnPixels drawn_;
};

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

Color32 ToColor32(const glm::vec4& c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

Shade ShadeFor(const Material* material, const Shader* shader, const glm::vec3& normal, glm::vec2 uv,
               const RenderSettings& settings) {
    if (shader && shader->program()) {
        float len = glm::length(normal);
        Color32 c = ToColor32(shader->program()(PixelInput{material, uv, len > 0 ? normal / len : normal, {}}));
        return {c, shader->blend && c.a < 255};
    }
    glm::vec4 base = material ? material->color() : glm::vec4(1.f);
    float light = settings.lighting ? FlatLight(normal) : 1.f;
    Color32 c{ToByte(base.r * light), ToByte(base.g * light), ToByte(base.b * light), ToByte(base.a)};
    return {c, c.a < 255};
}

bool Drawn(const MeshRenderer& renderer, uint32_t cullingMask) {
    const GameObject& go = renderer.gameObject();
    // The layer first: a render of one layer passes over most of the scene's renderers.
    return ((cullingMask >> (go.layer & 31)) & 1u) && renderer.enabled() && go.activeInHierarchy();
}

// Per render, reused from renderer to renderer.
struct Scratch {
    std::vector<glm::vec4> clip;
    std::vector<glm::vec3> world;
    // Per vertex: kPlaced once clip and world hold it, and a bit per window plane it lies outside of.
    std::vector<uint8_t> state;
    static constexpr uint8_t kPlaced = 0x80;
    static constexpr uint8_t kUntested = 0x40;
    // A scissored render's window planes in the mesh's own space, by term.
    float byX[4], byY[4], byZ[4], byW[4];

    // The planes a point lies outside of, a bit each.
    uint8_t Code(const glm::vec3& v) const {
        unsigned code = 0;
        for (int p = 0; p < 4; ++p) code |= unsigned{byX[p] * v.x + byY[p] * v.y + byZ[p] * v.z + byW[p] < 0} << p;
        return static_cast<uint8_t>(code);
    }
    // Whether the box lies wholly outside one of the planes: its corner farthest along the plane is outside.
    bool BoxOutside(const glm::vec3& min, const glm::vec3& max) const {
        for (int p = 0; p < 4; ++p) {
            const float x = byX[p] > 0 ? max.x : min.x, y = byY[p] > 0 ? max.y : min.y, z = byZ[p] > 0 ? max.z : min.z;
            if (byX[p] * x + byY[p] * y + byZ[p] * z + byW[p] < 0) return true;
        }
        return false;
    }
};

// One scratch kept from render to render: a pick renders each product on its own, and would otherwise
// grow a fresh one each time. A render from within a will-render listener takes its own.
class ScratchLease {
public:
    ScratchLease() : scratch_(busy_ ? &own_.emplace() : &shared_) { busy_ = true; }
    ~ScratchLease() {
        if (scratch_ == &shared_) busy_ = false;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    Scratch& operator*() { return *scratch_; }

private:
    static inline Scratch shared_;
    static inline bool busy_ = false;
    std::optional<Scratch> own_;
    Scratch* scratch_;
};

// Pixels beyond Misses' own margin that the window planes keep: far more than the rounding of either test.
constexpr double kWindowMargin = 4;

// Whether the mesh's box lies wholly outside one of the planes (taken into its space); a box that was
// never worked out (no extent at all) says nothing.
bool BoxOutside(const Mesh& mesh, const std::array<glm::dvec4, 4>& planes) {
    if (mesh.bounds().extents == glm::vec3(0.f)) return false;
    const glm::dvec3 centre(mesh.bounds().center), extents(mesh.bounds().extents);
    for (const auto& plane : planes) {
        glm::dvec3 n(plane);
        if (glm::dot(n, centre) + glm::dot(glm::abs(n), extents) + plane.w < 0) return true;
    }
    return false;
}

// The window's planes taken into a mesh's own space, as a scissored render tests its box and corners.
std::array<glm::dvec4, 4> PlanesInMeshSpace(const std::array<glm::dvec4, 4>& window, const glm::mat4& viewProjection,
                                            const glm::mat4& model) {
    const glm::dmat4 toClipT = glm::transpose(glm::dmat4(viewProjection) * glm::dmat4(model));
    std::array<glm::dvec4, 4> planes = window;
    for (auto& plane : planes) plane = toClipT * plane;
    return planes;
}

void DrawRenderer(const MeshRenderer& renderer, const glm::mat4& viewProjection, TriangleWriter& writer,
                  const RenderSettings& settings, Scratch& scratch) {
    auto* filter = renderer.gameObject().GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh) return;
    const Mesh& mesh = *filter->sharedMesh;
    glm::mat4 model = renderer.transform().localToWorldMatrix();
    auto& clip = scratch.clip;
    auto& world = scratch.world;
    auto& state = scratch.state;
    const size_t count = mesh.vertices.size();
    // Grown, never shrunk: meshes of different sizes in turn would otherwise fill the tail anew each time.
    if (clip.size() < count) clip.resize(count), world.resize(count), state.resize(count);
    auto place = [&](size_t i) {
        glm::vec4 w = model * glm::vec4(mesh.vertices[i], 1.f);
        world[i] = glm::vec3(w);
        clip[i] = viewProjection * w;
    };
    std::span<const Mesh::TriangleRun> runs;
    if (settings.scissor) {
        // A few pixels are drawn: the window's planes taken into the mesh's own space test its box and its
        // corners before any corner is projected, and only corners of triangles near the window are.
        const auto planes = PlanesInMeshSpace(writer.drawn().Planes(kWindowMargin), viewProjection, model);
        if (count > 0 && BoxOutside(mesh, planes)) return;
        // Single precision errs by far less than the margin the planes keep.
        for (int p = 0; p < 4; ++p) {
            scratch.byX[p] = static_cast<float>(planes[p].x), scratch.byY[p] = static_cast<float>(planes[p].y);
            scratch.byZ[p] = static_cast<float>(planes[p].z), scratch.byW[p] = static_cast<float>(planes[p].w);
        }
        runs = mesh.triangleRuns();
        if (!runs.empty()) {
            // Corners are tested as the runs near the window reach them.
            std::fill_n(state.begin(), count, Scratch::kUntested);
        } else {
            unsigned all = 0x0f;
            for (size_t i = 0; i < count; ++i) {
                state[i] = scratch.Code(mesh.vertices[i]);
                all &= state[i];
            }
            if (all != 0) return;
        }
    } else {
        // The planes that every corner lies outside of: with one, no triangle of the mesh leaves a pixel.
        unsigned outside = (1u << kClipPlanes.size()) - 1;
        for (size_t i = 0; i < count; ++i) {
            place(i);
            for (size_t p = 0; p < kClipPlanes.size(); ++p)
                if (!(glm::dot(kClipPlanes[p], clip[i]) < 0)) outside &= ~(1u << p);
        }
        if (outside != 0) return;
    }
    for (size_t s = 0; s < mesh.subMeshes.size(); ++s) {
        const Material* material = s < renderer.sharedMaterials.size() ? renderer.sharedMaterials[s].get() : nullptr;
        // The material's own shader matters only without a replacement, or to a replacement by tag.
        const bool ownNeeded = !settings.replacementShader || !settings.replacementTag.empty();
        std::shared_ptr<const Shader> own = material && ownNeeded ? material->FindShader() : nullptr;
        if (settings.replacementShader && !settings.replacementTag.empty() &&
            !(own && own->HasProperty(settings.replacementTag)))
            continue;
        const Shader* shader = settings.replacementShader ? settings.replacementShader.get() : own.get();
        bool programmed = shader && shader->program();
        if (!programmed && material && material->color().a <= 0.f) continue;
        const auto& indices = mesh.subMeshes[s];
        auto drawTriangle = [&](size_t t) {
            uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
            if (i0 >= count || i1 >= count || i2 >= count) return;  // a broken mesh
            if (settings.scissor) {
                for (uint32_t i : {i0, i1, i2})
                    if (state[i] == Scratch::kUntested) state[i] = scratch.Code(mesh.vertices[i]);
                if (state[i0] & state[i1] & state[i2] & 0x0f) return;
                for (uint32_t i : {i0, i1, i2})
                    if (!(state[i] & Scratch::kPlaced)) place(i), state[i] |= Scratch::kPlaced;
            }
            bool inside = false;
            if (!TriangleWriter::Visible(clip[i0], clip[i1], clip[i2], inside)) return;
            // Before its shade is worked out: most of a mesh lies outside a small scissor.
            if (settings.scissor && writer.Misses(std::array{clip[i0], clip[i1], clip[i2]})) return;
            glm::vec3 normal = glm::cross(world[i1] - world[i0], world[i2] - world[i0]);
            glm::vec2 uv(0.f);
            if (programmed && mesh.uv.size() == mesh.vertices.size())
                uv = (mesh.uv[i0] + mesh.uv[i1] + mesh.uv[i2]) / 3.f;
            writer.Draw(clip[i0], clip[i1], clip[i2], inside, ShadeFor(material, shader, normal, uv, settings));
        };
        if (runs.empty()) {
            for (size_t t = 0; t + 2 < indices.size(); t += 3) drawTriangle(t);
            continue;
        }
        // A run whose box lies outside one of the window's planes holds no triangle that could reach it.
        for (const Mesh::TriangleRun& run : runs) {
            if (run.subMesh != s || scratch.BoxOutside(run.min, run.max)) continue;
            for (size_t t = size_t{run.first} * 3; t < (size_t{run.first} + run.count) * 3; t += 3) drawTriangle(t);
        }
    }
}

// One segment as a band of constant screen width, depth-tested; `a` and `b` in clip space.
void DrawSegment(glm::vec4 a, glm::vec4 b, float halfWidthPixels, int width, int height, TriangleWriter& writer,
                 const Shade& shade) {
    // The part in front of the near plane; the band's sides are worked out on screen from there.
    float da = a.z + a.w, db = b.z + b.w;
    if (da < 0 && db < 0) return;
    if (da < 0) a = a + (b - a) * (da / (da - db));
    if (db < 0) b = b + (a - b) * (db / (db - da));
    if (!(a.w > 1e-6f) || !(b.w > 1e-6f)) return;
    glm::vec2 sa(a.x / a.w * static_cast<float>(width), a.y / a.w * static_cast<float>(height));
    glm::vec2 sb(b.x / b.w * static_cast<float>(width), b.y / b.w * static_cast<float>(height));
    glm::vec2 along = sb - sa;
    float length = glm::length(along);
    if (!(length > 1e-3f) || !std::isfinite(length)) return;
    // Perpendicular on screen, in normalised device units per side (clip space times w).
    glm::vec2 normal(-along.y / length, along.x / length);
    glm::vec2 offset(normal.x * 2.f * halfWidthPixels / static_cast<float>(width),
                     normal.y * 2.f * halfWidthPixels / static_cast<float>(height));
    auto shifted = [](const glm::vec4& c, glm::vec2 o) {
        return glm::vec4(c.x + o.x * c.w, c.y + o.y * c.w, c.z, c.w);
    };
    glm::vec4 a0 = shifted(a, offset), a1 = shifted(a, -offset), b0 = shifted(b, offset), b1 = shifted(b, -offset);
    bool inside = false;
    if (TriangleWriter::Visible(a0, a1, b1, inside)) writer.Draw(a0, a1, b1, inside, shade);
    if (TriangleWriter::Visible(a0, b1, b0, inside)) writer.Draw(a0, b1, b0, inside, shade);
}

glm::mat4 ViewProjection(const Camera& camera, const RenderTexture& target) {
    // A camera rendering into a target takes the target's aspect, as it does on the device.
    float aspect = target.height() > 0 ? static_cast<float>(target.width()) / static_cast<float>(target.height()) : 1.f;
    float nearPlane = std::max(camera.nearClipPlane, 1e-4f);
    float farPlane = std::max(camera.farClipPlane, nearPlane * 2.f);
    glm::mat4 projection = glm::perspective(glm::radians(camera.fieldOfView), aspect, nearPlane, farPlane);
    return projection * camera.worldToCameraMatrix();
}

}  // namespace

ScissorTest::ScissorTest(const Camera& camera, const RenderTexture& target, const PixelRect& scissor)
    : viewProjection_(ViewProjection(camera, target)),
      planes_(DrawnPixels(target.width(), target.height(), scissor).Planes(kWindowMargin)) {}

bool ScissorTest::Reaches(std::span<MeshRenderer* const> renderers) const {
    for (const MeshRenderer* renderer : renderers) {
        if (!renderer || !renderer->enabled() || !renderer->gameObject().activeInHierarchy()) continue;
        // A listener may move or change it just before it is drawn.
        if (!renderer->OnWillRenderObject.empty()) return true;
        auto* filter = renderer->gameObject().GetComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh) continue;
        const Mesh& mesh = *filter->sharedMesh;
        // The test the render itself makes first, on the same numbers.
        if (!mesh.vertices.empty() &&
            !BoxOutside(mesh, PlanesInMeshSpace(planes_, viewProjection_, renderer->transform().localToWorldMatrix())))
            return true;
    }
    return false;
}

float FlatLight(const glm::vec3& normal) {
    float len = glm::length(normal);
    // Back faces are kept, so both sides of a face are lit alike.
    float facing = len > 0 ? std::abs(glm::dot(normal / len, kLightDirection)) : 0.f;
    return kAmbient + kDiffuse * facing;
}

void Render(const Camera& camera, RenderTexture& target, std::span<MeshRenderer* const> renderers,
            const RenderSettings& settings) {
    if (target.width() <= 0 || target.height() <= 0 || settings.cullingMask == 0) return;
    glm::mat4 viewProjection = ViewProjection(camera, target);
    TriangleWriter writer(target, settings.scissor);
    ScratchLease lease;
    Scratch& scratch = *lease;
    for (MeshRenderer* renderer : renderers) {
        if (!renderer || !Drawn(*renderer, settings.cullingMask)) continue;
        renderer->OnWillRenderObject(*renderer);
        // A listener may have switched it off.
        if (Drawn(*renderer, settings.cullingMask)) DrawRenderer(*renderer, viewProjection, writer, settings, scratch);
    }
}

void Render(const Camera& camera, RenderTexture& target, const RenderSettings& settings) {
    if (target.width() <= 0 || target.height() <= 0 || settings.cullingMask == 0) return;
    // The scene's active renderers as they are now, drawn in turn, each if still drawn at its turn. Until
    // a renderer with listeners is reached nothing can change, so the scene's own list is read in place,
    // the layer first (a render of one layer passes over most renderers without looking further); from
    // there on the rest is taken as a list first, as a listener may change any of it.
    const auto& all = camera.gameObject().scene().ComponentsInHierarchy<MeshRenderer>();
    glm::mat4 viewProjection = ViewProjection(camera, target);
    TriangleWriter writer(target, settings.scissor);
    ScratchLease lease;
    Scratch& scratch = *lease;
    size_t i = 0;
    for (; i < all.size(); ++i) {
        auto [go, object] = all[i];
        if (!((settings.cullingMask >> (go->layer & 31)) & 1u) || !go->activeInHierarchy()) continue;
        auto* renderer = static_cast<MeshRenderer*>(object);
        if (!renderer->enabled()) continue;
        if (!renderer->OnWillRenderObject.empty()) break;
        DrawRenderer(*renderer, viewProjection, writer, settings, scratch);
    }
    if (i == all.size()) return;
    std::vector<MeshRenderer*> rest;
    for (; i < all.size(); ++i)
        if (all[i].first->activeInHierarchy()) rest.push_back(static_cast<MeshRenderer*>(all[i].second));
    for (MeshRenderer* renderer : rest) {
        if (!renderer || !Drawn(*renderer, settings.cullingMask)) continue;
        renderer->OnWillRenderObject(*renderer);
        // A listener may have switched it off.
        if (Drawn(*renderer, settings.cullingMask)) DrawRenderer(*renderer, viewProjection, writer, settings, scratch);
    }
}

void RenderLines(const Camera& camera, RenderTexture& target, const RenderSettings& settings) {
    if (target.width() <= 0 || target.height() <= 0 || settings.cullingMask == 0) return;
    // At least a few pixels wide, so that a guide a centimetre wide still shows from across the room.
    constexpr float kMinHalfWidth = 2.5f;
    glm::mat4 viewProjection = ViewProjection(camera, target);
    float pixelsPerUnit = static_cast<float>(target.height()) / (2.f * std::tan(glm::radians(camera.fieldOfView) / 2));
    TriangleWriter writer(target, settings.scissor);
    for (LineRenderer* line : camera.gameObject().scene().FindObjectsOfType<LineRenderer>()) {
        const GameObject& go = line->gameObject();
        if (!((settings.cullingMask >> (go.layer & 31)) & 1u) || !line->enabled() || line->positionCount() < 2)
            continue;
        Shade shade{ToColor32(line->color), line->color.a < 1.f};
        for (int i = 0; i + 1 < line->positionCount(); ++i) {
            glm::vec4 a = viewProjection * glm::vec4(line->GetPosition(i), 1.f);
            glm::vec4 b = viewProjection * glm::vec4(line->GetPosition(i + 1), 1.f);
            // The line's own width seen from the nearer end, in pixels.
            float w = std::max(0.01f, std::min(a.w, b.w));
            float half = std::max(kMinHalfWidth, std::max(line->startWidth, line->endWidth) * pixelsPerUnit / w / 2);
            DrawSegment(a, b, half, target.width(), target.height(), writer, shade);
        }
    }
}

}  // namespace engine
