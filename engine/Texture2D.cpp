/*
 * Stores pictures as tightly packed RGBA bytes and converts them to and from JPEG (TurboJPEG) and
 * PNG (libpng's simplified API). Loading picks the decoder by the leading bytes, checks the size
 * in the header before allocating, and decodes into a local buffer that replaces the members only
 * at the end. Scaling averages blocks of source pixels, and ReadPixels copies a clipped rectangle
 * out of the active render target. Rows are stored from the top, so ReadPixels, which counts from
 * the bottom, flips its row numbers.
 */
#include "engine/Texture2D.h"

#include "engine/RenderTexture.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

// FF D8 starts a JPEG, and the next FF begins the marker that follows it.
bool IsJpeg(std::span<const uint8_t> b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}
// The size test comes first because png_sig_cmp reads all eight signature bytes.
bool IsPng(std::span<const uint8_t> b) {
    return b.size() >= 8 && png_sig_cmp(b.data(), 0, 8) == 0;
}

// The product is taken in 64 bits, since two large header values would overflow an int. The limit
// is 67,108,864 pixels: 8192 x 8192 just passes, 8193 x 8192 does not, and the RGBA buffer stays
// within 256 MiB.
bool SizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width * height <= Texture2D::kMaxPixels;
}

using TjHandle = std::unique_ptr<void, decltype(&tjDestroy)>;

Error TjError(tjhandle handle, const char* what) {
    return MakeError(ErrorKind::Parse, std::string(what) + ": " + tjGetErrorStr2(handle));
}

}  // namespace

Texture2D::Texture2D(int width, int height) {
    Resize(width, height);
}

Color32 Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Four bytes a pixel, row after row: in a picture 4 wide, pixel (2, 1) starts at byte (1 * 4 +
    // 2) * 4 = 24. Widening y first keeps the product out of int range trouble.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Texture2D::Fill(Color32 c) {
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
        pixels_[i] = c.r;
        pixels_[i + 1] = c.g;
        pixels_[i + 2] = c.b;
        pixels_[i + 3] = c.a;
    }
}

// Negative sizes count as 0, which leaves an empty picture. Assigning rewrites each byte even when
// the size stays the same.
void Texture2D::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

Result<void> Texture2D::LoadImage(std::span<const uint8_t> bytes) {
    if (IsJpeg(bytes)) {
        TjHandle tj(tjInitDecompress(), &tjDestroy);
        if (!tj) return MakeError(ErrorKind::Io, "JPEG: out of memory");
        int w = 0, h = 0, subsampling = 0, colorspace = 0;
        if (tjDecompressHeader3(tj.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &w, &h, &subsampling,
                                &colorspace) != 0) {
            return TjError(tj.get(), "JPEG");
        }
        // Must come before the buffer is allocated, as the header alone decides how much memory
        // that takes.
        if (!SizeAllowed(w, h)) return MakeError(ErrorKind::Parse, "JPEG: picture too large");
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
        // TurboJPEG also returns non-zero for mere warnings, such as data that ends early. Only a
        // fatal error refuses the picture; otherwise what was decoded is kept.
        if (tjDecompress2(tj.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), out.data(), w, 0, h,
                          TJPF_RGBA, 0) != 0 &&
            tjGetErrorCode(tj.get()) == TJERR_FATAL) {
            return TjError(tj.get(), "JPEG");
        }
        width_ = w;
        height_ = h;
        pixels_ = std::move(out);
        return {};
    }
    if (IsPng(bytes)) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
            return MakeError(ErrorKind::Parse, std::string("PNG: ") + image.message);
        }
        if (!SizeAllowed(image.width, image.height)) {
            // Once the header has been read, libpng holds its own state for the image; leaving
            // before the finishing call means freeing it here.
            png_image_free(&image);
            return MakeError(ErrorKind::Parse, "PNG: picture too large");
        }
        // Set before the size is worked out: PNG_IMAGE_SIZE depends on the format, and the
        // finishing call converts to it whatever the file stores.
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
            std::string message = image.message;
            png_image_free(&image);
            return MakeError(ErrorKind::Parse, "PNG: " + message);
        }
        width_ = static_cast<int>(image.width);
        height_ = static_cast<int>(image.height);
        pixels_ = std::move(out);
        return {};
    }
    return MakeError(ErrorKind::Parse, "not a JPEG or PNG picture");
}

Result<std::vector<uint8_t>> Texture2D::EncodeToJPG(int quality) const {
    if (width_ <= 0 || height_ <= 0) return MakeError(ErrorKind::Invalid, "JPEG: empty picture");
    TjHandle tj(tjInitCompress(), &tjDestroy);
    if (!tj) return MakeError(ErrorKind::Io, "JPEG: out of memory");
    quality = std::clamp(quality, 1, 100);
    // Full colour resolution at high quality, where the picture is kept (room photos are taken at 100).
    int subsampling = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
    // Starting from null lets TurboJPEG allocate the output itself, so it has to be released with
    // tjFree, on failure too.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (tjCompress2(tj.get(), pixels_.data(), width_, 0, height_, TJPF_RGBA, &buffer, &size, subsampling, quality, 0) !=
        0) {
        tjFree(buffer);
        return MakeError(ErrorKind::Io, std::string("JPEG: ") + tjGetErrorStr2(tj.get()));
    }
    std::vector<uint8_t> out(buffer, buffer + size);
    tjFree(buffer);
    return out;
}

Result<std::vector<uint8_t>> Texture2D::EncodeToPNG() const {
    if (width_ <= 0 || height_ <= 0) return MakeError(ErrorKind::Invalid, "PNG: empty picture");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no output memory this call only works out the size needed; the second call does the
    // writing.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels_.data(), 0, nullptr)) {
        return MakeError(ErrorKind::Io, std::string("PNG: ") + image.message);
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels_.data(), 0, nullptr)) {
        return MakeError(ErrorKind::Io, std::string("PNG: ") + image.message);
    }
    // The second call sets size to the bytes really written, so any spare tail is cut off.
    out.resize(size);
    return out;
}

Texture2D Texture2D::Scaled(int width, int height) const {
    Texture2D out(width, height);
    if (out.width_ == 0 || out.height_ == 0 || width_ == 0 || height_ == 0) return out;
    // Each target pixel covers the source span [x0, x1) x [y0, y1), at least one pixel wide; sums in
    // integers keep a flat area exactly its colour.
    for (int ty = 0; ty < out.height_; ++ty) {
        // When shrinking, the spans meet without gap or overlap: 5 rows into 2 give [0, 2) and [2,
        // 5). When enlarging, a span may come out empty and is widened to one row: 2 rows into 4
        // read rows 0, 0, 1, 1. The start stays below the source height, so the extra row exists.
        int y0 = static_cast<int>(int64_t{ty} * height_ / out.height_);
        int y1 = std::max(y0 + 1, static_cast<int>(int64_t{ty + 1} * height_ / out.height_));
        for (int tx = 0; tx < out.width_; ++tx) {
            int x0 = static_cast<int>(int64_t{tx} * width_ / out.width_);
            int x1 = std::max(x0 + 1, static_cast<int>(int64_t{tx + 1} * width_ / out.width_));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x0) * 4];
                for (int x = x0; x < x1; ++x, p += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
            }
            uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
            uint8_t* d = &out.pixels_[(static_cast<size_t>(ty) * out.width_ + tx) * 4];
            // Adding half of n rounds to the nearest value: a sum of 10 over 4 pixels gives (10 +
            // 2) / 4 = 3. Alpha is averaged like the colours and does not weight them.
            for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

Result<void> Texture2D::ReadPixels(int x, int y, int width, int height, int destX, int destY) {
    const RenderTexture* source = RenderTexture::active;
    if (!source) return MakeError(ErrorKind::Invalid, "ReadPixels: no active render target");
    const Texture2D& from = source->color();
    // Clip the rectangle to both pictures (bottom-left origin in both).
    int x0 = std::max({x, 0, x - destX});
    // The third bound is where the destination's own edge begins: with y = 0 and destY = -3,
    // copying starts at source row 3, which lands on row 0 here.
    int y0 = std::max({y, 0, y - destY});
    // The end is cut the same way: x = 0, width = 8 and destX = 4 into a picture 10 wide stop at
    // column 6, filling columns 4 to 9. No overlap copies nothing and still succeeds.
    int x1 = std::min({x + width, from.width_, x - destX + width_});
    int y1 = std::min({y + height, from.height_, y - destY + height_});
    for (int sy = y0; sy < y1; ++sy) {
        int dy = sy - y + destY;
        // Row 0 from the bottom is the last one stored: in a source 100 high, sy = 0 reads stored
        // row 99.
        const uint8_t* src = &from.pixels_[(static_cast<size_t>(from.height_ - 1 - sy) * from.width_ + x0) * 4];
        uint8_t* dst = &pixels_[(static_cast<size_t>(height_ - 1 - dy) * width_ + (x0 - x + destX)) * 4];
        if (x1 > x0) std::copy(src, src + static_cast<size_t>(x1 - x0) * 4, dst);
    }
    return {};
}

}  // namespace engine
