/*
 * Holds one process-wide share target in a function-local static, built on first use, so Instance
 * works before Install has ever been called.
 */
#include "platform/ShareIntent.h"

namespace platform {
namespace {
std::shared_ptr<ShareIntent>& Installed() {
    static std::shared_ptr<ShareIntent> share = std::make_shared<RecordingShareIntent>();
    return share;
}
}  // namespace

ShareIntent& ShareIntent::Instance() {
    return *Installed();
}

void ShareIntent::Install(std::shared_ptr<ShareIntent> share) {
    Installed() = share ? std::move(share) : std::make_shared<RecordingShareIntent>();
}

}  // namespace platform
