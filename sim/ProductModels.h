#pragma once

// The demo products' 3D models: each a piece of furniture built from boxes by its product type (a sofa
// has legs, a seat, a back and arms; a bookcase sides and shelves; a lamp a foot, a stem and a shade),
// written as a model bundle whose one model is named after the product and whose bounds are exactly the
// catalogue's size (millimetres in the catalogue, metres in the bundle). A model stands on the floor with
// its back towards +z; a hanging one (ceiling mount) hangs down from its origin. Plain data; any thread.

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct ProductModelSpec {
    std::string name;           // the model's name in the bundle
    std::string type;           // the catalogue's product type key, e.g. "sofa3"; an unknown type is one box
    std::vector<float> sizeMm;  // width, height, depth
    std::string material;
    glm::vec4 colour{0.8f, 0.8f, 0.8f, 1.f};
    bool hanging = false;
};

class ProductModels {
public:
    static std::vector<uint8_t> Build(const ProductModelSpec& model);
};

}  // namespace sim
