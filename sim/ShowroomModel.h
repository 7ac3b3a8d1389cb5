#pragma once

// The walk-in showroom's template as a model bundle: the root "Showroom" with its flat-pack box, the
// wardrobe whose doorway opens into a small lit room, the colliders that tell inside from outside, and
// the components of every part named in the nodes' extras, with the box's and the doorway's animators
// and their timed hook calls. Plain data.

#include <cstdint>
#include <vector>

namespace sim {

class ShowroomModel {
public:
    static constexpr const char* kTemplateName = "Showroom";
    static std::vector<uint8_t> Build();
};

}  // namespace sim
