// A session peer's values as the set-up reads them: an explanation step from the room and a photo
// published nearby (Base64 of an encoded picture).

#include "multiuser/MultizeltoViews.h"
#include "multiuser/SyncedState.h"
#include "tests/fuzz/FuzzWorld.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(zelto::fuzz::AsText(data, size));
    (void)zelto::SyncedState::ReadStep(text);
    (void)zelto::MPGuestTimeoutView::DecodeSnapshot(text);
    (void)zelto::DecodePeerPhoto(text);
    return 0;
}
