/*
 * Resamples a texture's pixels in place, turns them in quarter steps, and turns single points
 * about a centre. Scaling copies the pixels into a float colour buffer, lets several threads fill
 * separate row ranges of a second buffer, and writes that back once the last range is done. The
 * calling thread takes a range itself and is the one that resizes the texture. Scalings that reach
 * the shared lock run one after another; the turning code takes no lock.
 */
#include "visualsearch/TextureScale.h"

#include "engine/Texture2D.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zelto {
namespace {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Lerp(const Rgba& c1, const Rgba& c2, float t) {
    return {c1.r + (c2.r - c1.r) * t, c1.g + (c2.g - c1.g) * t, c1.b + (c2.b - c1.b) * t, c1.a + (c2.a - c1.a) * t};
}

// Rounds to nearest and clamps to 0..255: 0.5 gives 127.5 and so 128, and 1.2 gives 306 and so
// 255. The limits are long because lround returns long.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v * 255.f), 0L, 255L));
}

// One scaling at a time shares the finish counter.
std::mutex scaleMutex;

struct ScaleJob {
    const std::vector<Rgba>* source = nullptr;
    std::vector<Rgba>* result = nullptr;
    int sourceWidth = 0, sourceHeight = 0, resultWidth = 0;
    float ratioX = 0, ratioY = 0;
    std::mutex counterMutex;
    int finished = 0;

    // Fills rows from up to, but not including, to. Ranges of different threads must not overlap,
    // since the result is written without a lock.
    void Rows(int from, int to) {
        const auto& src = *source;
        for (int y = from; y < to; ++y) {
            int y0 = static_cast<int>(std::floor(static_cast<float>(y) * ratioY));
            // The next row and column stay inside a picture only one pixel high or wide.
            int y1 = std::min(y0 + 1, sourceHeight - 1);
            y0 = std::min(y0, sourceHeight - 1);
            float ty = static_cast<float>(y) * ratioY - std::floor(static_cast<float>(y) * ratioY);
            for (int x = 0; x < resultWidth; ++x) {
                int x0 = static_cast<int>(std::floor(static_cast<float>(x) * ratioX));
                float tx = static_cast<float>(x) * ratioX - std::floor(static_cast<float>(x) * ratioX);
                int x1 = std::min(x0 + 1, sourceWidth - 1);
                x0 = std::min(x0, sourceWidth - 1);
                Rgba a = Lerp(src[y0 * sourceWidth + x0], src[y0 * sourceWidth + x1], tx);
                Rgba b = Lerp(src[y1 * sourceWidth + x0], src[y1 * sourceWidth + x1], tx);
                (*result)[y * resultWidth + x] = Lerp(a, b, ty);
            }
        }
        std::lock_guard lock(counterMutex);
        ++finished;
    }
};

}  // namespace

const char* RotatePositionName(RotatePosition position) {
    switch (position) {
        case RotatePosition::None:
            return "None";
        case RotatePosition::Portrait:
            return "Portrait";
        case RotatePosition::UpsideDown:
            return "UpsideDown";
        case RotatePosition::Left:
            return "Left";
        case RotatePosition::Right:
            return "Right";
    }
    return "None";
}

void TextureScale::Bilinear(engine::Texture2D& texture, int newWidth, int newHeight) {
    const int w = texture.width(), h = texture.height();
    const int w2 = std::max(newWidth, 1), h2 = std::max(newHeight, 1);
    if (w <= 0 || h <= 0) {
        texture.Resize(w2, h2);
        return;
    }
    std::lock_guard scaling(scaleMutex);
    std::vector<Rgba> source(static_cast<size_t>(w) * h);
    const auto& px = texture.pixels();
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = {px[i * 4] / 255.f, px[i * 4 + 1] / 255.f, px[i * 4 + 2] / 255.f, px[i * 4 + 3] / 255.f};
    std::vector<Rgba> result(static_cast<size_t>(w2) * h2);

    ScaleJob job;
    job.source = &source;
    job.result = &result;
    job.sourceWidth = w;
    job.sourceHeight = h;
    job.resultWidth = w2;
    // The step is (w - 1) / w2 source pixels: w = 5 to w2 = 8 gives 0.5, so x = 7 samples 3.5,
    // halfway between columns 3 and 4. With w = 1 the inner division gives infinity and the step
    // becomes 0, so each x reads column 0.
    job.ratioX = 1.f / (static_cast<float>(w2) / static_cast<float>(w - 1));
    job.ratioY = 1.f / (static_cast<float>(h2) / static_cast<float>(h - 1));

    int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // No more parts than rows, so slice is at least 1. With 4 cores and 10 rows, slice is 2: three
    // workers take rows 0 to 5 and the calling thread takes 6 to 9.
    int parts = std::min(cores, h2);
    int slice = h2 / parts;
    std::vector<std::thread> workers;
    for (int i = 0; i < parts - 1; ++i)
        workers.emplace_back([&job, i, slice] { job.Rows(i * slice, (i + 1) * slice); });
    job.Rows((parts - 1) * slice, h2);
    for (;;) {
        {
            std::lock_guard lock(job.counterMutex);
            if (job.finished >= parts) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Needed even after the count is full: destroying a std::thread that is still joinable ends
    // the program.
    for (auto& t : workers) t.join();

    texture.Resize(w2, h2);
    auto& out = texture.pixels();
    for (size_t i = 0; i < result.size(); ++i) {
        out[i * 4] = ToByte(result[i].r);
        out[i * 4 + 1] = ToByte(result[i].g);
        out[i * 4 + 2] = ToByte(result[i].b);
        out[i * 4 + 3] = ToByte(result[i].a);
    }
}

glm::vec2 TextureScale::RotatePoint(glm::vec2 point, glm::vec2 centre, float degrees) {
    double theta = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    double dx = static_cast<double>(point.x) - centre.x, dy = static_cast<double>(point.y) - centre.y;
    return {static_cast<float>(std::cos(theta) * dx - std::sin(theta) * dy + centre.x),
            static_cast<float>(std::sin(theta) * dx + std::cos(theta) * dy + centre.y)};
}

namespace {

// One quarter turn; the texture holds its rows top row first.
void QuarterTurn(engine::Texture2D& texture, bool counterClockwise) {
    const int w = texture.width(), h = texture.height();
    // Pixels move as whole 4-byte units. src points into the texture's own buffer, so the reads
    // must finish before the Resize below.
    const auto* src = reinterpret_cast<const uint32_t*>(texture.pixels().data());
    std::vector<uint32_t> turned(static_cast<size_t>(w) * h);
    // The result is h wide and w high.
    for (int r = 0; r < w; ++r) {
        for (int c = 0; c < h; ++c) {
            // For a source 3 wide and 2 high turned counter-clockwise, row 0 of the result reads
            // sx = 2 with sy = 0 and 1: the right column becomes the top row.
            int sx = counterClockwise ? w - 1 - r : r;
            int sy = counterClockwise ? c : h - 1 - c;
            turned[static_cast<size_t>(r) * h + c] = src[static_cast<size_t>(sy) * w + sx];
        }
    }
    texture.Resize(h, w);
    std::copy(turned.begin(), turned.end(), reinterpret_cast<uint32_t*>(texture.pixels().data()));
}

}  // namespace

void TextureScale::Rotate90Texture(engine::Texture2D& texture, RotatePosition rotation) {
    if (texture.width() <= 0 || texture.height() <= 0) return;
    switch (rotation) {
        case RotatePosition::Left:
            QuarterTurn(texture, true);
            break;
        case RotatePosition::Right:
            QuarterTurn(texture, false);
            break;
        case RotatePosition::UpsideDown:
            // Two quarter turns make a half turn, and the second swaps width and height back.
            QuarterTurn(texture, true);
            QuarterTurn(texture, true);
            break;
        default:
            break;
    }
}

}  // namespace zelto
