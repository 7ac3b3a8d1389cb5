#pragma once

// Small helpers the showroom's parts share.

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Scene.h"

#include <string_view>
#include <vector>

namespace zelto::showroom {

// The camera that films the room: the AR camera of the hub, else the scene's first camera.
engine::Camera* MainCamera(engine::Scene& scene);
// The child of that name directly below `parent`, inactive ones included.
engine::Transform* Child(engine::Transform& parent, std::string_view name);
// The first node of that name at or below `root`, inactive ones included.
engine::Transform* FindInTree(engine::Transform& root, std::string_view name);
// Puts every node below `trans` on the named layer, children in order, inactive ones included.
void ChangeLayersRecursively(engine::Transform& trans, int layer);
void SetActive(const engine::Ref<engine::GameObject>& go, bool active);
void SetActive(const std::vector<engine::Ref<engine::GameObject>>& list, bool active);

}  // namespace zelto::showroom
