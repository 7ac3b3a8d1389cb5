/*
 * Shares _texture with the image on enable and drops only the image's reference on disable, so
 * enabling again shows it.
 */
#include "core/ArRoomBehaviour.h"

namespace zelto {

void ArRoomBehaviour::OnEnable() {
    if (_webcam) _webcam->texture = _texture;
}

void ArRoomBehaviour::OnDisable() {
    if (_webcam) _webcam->texture.reset();
}

engine::Routine ArRoomBehaviour::StartWebcam() {
    co_await engine::WaitForSeconds(2);
    co_await engine::WaitForSeconds(2);
}

}  // namespace zelto
