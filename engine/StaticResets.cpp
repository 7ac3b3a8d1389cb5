/*
 * Lists reset functions and runs them in the order they were added; a reset must not call Add,
 * since growing the list would break the running loop.
 */
#include "engine/StaticResets.h"

#include <vector>

namespace engine {
namespace {

std::vector<StaticResets::Reset>& Registered() {
    static std::vector<StaticResets::Reset> resets;
    return resets;
}

}  // namespace

bool StaticResets::Add(Reset reset) {
    Registered().push_back(reset);
    return true;
}

void StaticResets::RunAll() {
    for (Reset reset : Registered()) reset();
}

}  // namespace engine
