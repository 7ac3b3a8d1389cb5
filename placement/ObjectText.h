#pragma once

// Writes a name into a 3D text mesh of a model (a label beside a product). Main thread.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/TextMesh.h"

#include <string>

namespace zelto {

class ObjectText : public engine::Behaviour {
    ENGINE_COMPONENT(ObjectText)

public:
    engine::Ref<engine::TextMesh> textMesh;

    void UpdateTextMesh(const std::string& nameOfReferenceObject) {
        if (textMesh) textMesh->text = nameOfReferenceObject;
    }
};

}  // namespace zelto
