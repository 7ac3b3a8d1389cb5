// Pictures from outside (product and category images, a peer's photo, the camera's frame as a file):
// JPEG or PNG decoded as the engine's texture reads them, then scaled and encoded again.

#include "engine/Texture2D.h"
#include "tests/fuzz/FuzzWorld.h"

#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Texture2D texture;
    if (!texture.LoadImage(std::span<const uint8_t>(data, size))) {
        FUZZ_CHECK(texture.width() == 0 && texture.height() == 0);
        return 0;
    }
    FUZZ_CHECK(texture.pixels().size() == static_cast<size_t>(texture.width()) * texture.height() * 4);
    auto small = texture.Scaled(16, 16);
    (void)small.EncodeToPNG();
    (void)small.EncodeToJPG();
    return 0;
}
