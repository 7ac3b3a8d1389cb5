/*
 * Writes one fixed line to the platform log on start.
 */
#include "core/testGzipWebGL.h"

#include "engine/Log.h"

namespace zelto {

void testGzipWebGL::Start() {
    engine::PlatformLog::Log("Only for WebGL");
}

}  // namespace zelto
