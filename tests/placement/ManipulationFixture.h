#pragma once

// The scan scene with what taking hold of products needs: the picking on the AR camera, the press and
// sound managers, the floating view, the orientation group template and containers with a pickable box
// model standing on the scanned floor (-1.25) in front of the camera.

#include "ar/OrientPOC.h"
#include "core/OrientationView.h"
#include "core/PressManager.h"
#include "core/SoundManager.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "placement/FloatView.h"
#include "placement/PixelSelection.h"
#include "placement/ProductObjectContainer.h"
#include "placement/UniqueObjectRoot.h"
#include "tests/ar/ScanFixture.h"
#include "tests/support/Boxes.h"

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {

struct ManipulationScene : ScanScene {
    ObjectManipulationController* manipulation = nullptr;
    engine::Transform* models = nullptr;
    engine::GameObject* orientTemplate = nullptr;

    ManipulationScene() : ScanScene(false) {
        AddState<FloatView>(*s.scene().Find("FSM"));
        AddState<OrientationView>(*s.scene().Find("FSM"));
        s.Create("PressManager").AddComponent<PressManager>();
        auto& sound = s.Create("SoundManager");
        sound.AddComponent<engine::AudioSource>();
        sound.AddComponent<SoundManager>();
        auto& pickingTemplate = s.Create("PixelSelection");
        pickingTemplate.SetActive(false);
        auto* picking = pickingTemplate.AddComponent<PixelSelection>();
        picking->_selectionLayer->Set(9);
        picking->_selectionShader = std::make_shared<engine::Shader>(
            "Hidden/PixelSelect", std::vector<std::string>{},
            [](const engine::PixelInput&) { return engine::Shader::GetGlobalColor("pixelselect_objectcolor"); });
        picking->_bufferScale = 0.25f;
        hub->_pixelSelectionTemplate = &pickingTemplate;
        manipulation = s.scene().FindObjectOfType<ObjectManipulationController>();
        models = &manipulation->transform();
        hub->_trackingHandler = &s.Create("Tracking Handler").transform();

        // The orientation group: a container whose model holds the pick root, and the root UOR.
        auto& handle = s.Create("OrientPOC");
        handle.SetActive(false);
        auto& handleModel = s.Create("model", &handle);
        handle.AddComponent<ProductObjectContainer>()->Model = &handleModel;
        auto* orient = handle.AddComponent<OrientPOC>();
        orient->UOR = &s.Create("UOR", &handle).transform();
        orient->root = &s.Create("root", &handleModel);
        orient->root->AddComponent<UniqueObjectRoot>();
        hub->OrientPocTemplate = &handle;
        orientTemplate = &handle;
    }

    // A container at (x, floor, z) with a 0.6 m box model that picking and physics both find.
    ProductObjectContainer& Product(const std::string& name, float x, float z, const std::string& ruderoverTag = "") {
        auto& go = s.Create(name, &models->gameObject());
        go.transform().SetPosition({x, -1.25f, z});
        auto* c = go.AddComponent<ProductObjectContainer>();
        c->SetProductObject(name, glm::vec3(x, -1.25f, z), glm::vec3(0), ruderoverTag, "", 0, 0);
        auto& model = s.Create("model", &go);
        auto& body = s.Create("body", &model);
        body.transform().SetLocalPosition({0, 0.3f, 0});
        body.AddComponent<engine::MeshFilter>()->sharedMesh = BoxMesh(glm::vec3(0.6f));
        body.AddComponent<engine::MeshRenderer>()->sharedMaterials = {std::make_shared<engine::Material>()};
        body.AddComponent<engine::BoxCollider>()->size = glm::vec3(0.6f);
        body.AddComponent<UniqueObjectRoot>()->CacheRelevantChildren = true;
        c->Model = &model;
        c->SetLocationOnPreviousPlane(go.transform().position());
        rooms->AddProductToCurrentRoom(c->ProductObject());
        return *c;
    }

    // The floor scanned and accepted. Products already in the room then float together for re-orienting.
    void Ready() {
        Load();
        Scanned();
        s.StepFrames(1);
    }

    glm::vec2 ScreenOf(glm::vec3 world) const { return glm::vec2(hub->ARCamera()->WorldToScreenPoint(world)); }
    glm::vec2 ScreenOf(const ProductObjectContainer& c) const {
        return ScreenOf(c.transform().position() + glm::vec3(0, 0.3f, 0));
    }

    // A finger lands at `at` (the touch surface's press entry) and the frame's pick is answered. The
    // click lock is let go first, as the app does half a second after a press once the catalogue is in.
    void Press(glm::vec2 at) {
        if (PressManager::instance) PressManager::instance->UnlockClick();
        engine::Input::BeginTouch(0, at);
        s.StepFrames(1);
        manipulation->ValidRay();
        s.StepFrames(1);
    }
    void Release(int fingers = 1) {
        for (int f = 0; f < fingers; ++f) engine::Input::EndTouch(f);
        s.StepFrames(1);
        manipulation->KillValidRay();
        s.StepFrames(1);
    }
    // Selects `c` with a tap, as a finger would.
    void Tap(const ProductObjectContainer& c) {
        Press(ScreenOf(c));
        Release();
    }
};

}  // namespace zelto::test
