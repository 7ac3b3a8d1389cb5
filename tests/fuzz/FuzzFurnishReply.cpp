// The furnishing service's reply: read as the client reads it (as it came, then without backslashes),
// footprints by their type; what reads is written again and must read back to the same text.

#include "roomdesign/ArchilogicAPI.h"
#include "tests/fuzz/FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelto;
    using Reply = Archilogic::ResponseObj<Archilogic::FurnishResult>;
    fuzz::FuzzWorld::Get();
    std::string text(fuzz::AsText(data, size));
    auto reply = ArchilogicAPI::ParseReply<Reply>(text);
    if (!reply) return 0;
    if (reply->result) {
        for (const auto& layout : reply->result->furnishings) {
            for (const auto& item : layout.furniture) {
                if (item.shape) (void)item.shape->type;
                for (const auto& warning : reply->result->warnings) {
                    (void)Archilogic::Extensions::IsWarningCode(warning,
                                                                Archilogic::FurnishWarning::NO_FURNISHINGS_FOUND);
                }
            }
        }
    }
    std::string written = platform::ToJson(reply.value());
    auto again = platform::FromJson<Reply>(written);
    FUZZ_CHECK(again);
    FUZZ_CHECK(platform::ToJson(again.value()) == written);
    return 0;
}
