/*
 * Builds its whole object graph in the constructor and leaves loading to the caller. A test
 * creates the scene, may add objects of its own, then calls Load and Scanned, and places products
 * after that. Place sets up the container, the catalogue record and the entry in the current room
 * together, so the product can be saved straight away.
 */
#pragma once

// The scan scene with the saved rooms on top: the room controller (from the scan scene), world maps, the
// gallery with tile and product-tile factories, the save and re-open views, a tracking root under which
// the camera rig's poses are read, and a group-handle factory. Products are placed by making containers
// directly, as placement would once their models arrive.

#include "ar/LoadRoomController.h"
#include "ar/MyWorldMapManager.h"
#include "ar/OrientPOC.h"
#include "ar/RoomRelocalizeViews.h"
#include "ar/RoomView.h"
#include "ar/RoomsView.h"
#include "ar/SaveRoomView.h"
#include "browse/ProductItem.h"
#include "catalogue/ProductModel.h"
#include "core/MenuView.h"
#include "placement/ProductObjectContainer.h"
#include "tests/ar/ScanFixture.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <memory>
#include <string>

namespace zelto::test {

struct RoomsScene : ScanScene {
    // These pointers are filled in by the constructor and never freed here; the objects they point
    // to are created through the scene.
    LoadRoomController* gallery = nullptr;
    engine::GameObject* content = nullptr;
    ui::InputField* titleField = nullptr;

    // Passing false stops ScanScene from loading, so the references set below are in place before
    // the scene's first load.
    RoomsScene() : ScanScene(false) {
        hub->_trackingHandler = &s.Create("Tracking Handler").transform();
        // The object named "Models" was created by ScanScene. Models() dereferences this pointer,
        // and Place relies on it, so it has to be set before either is used.
        s.scene().FindObjectOfType<ExternalAssetController>(true)->Models = &s.scene().Find("Models")->transform();
        auto& machine = mainFSM->gameObject();
        AddState<MenuView>(machine);
        AddState<RoomsView>(machine);
        AddState<RoomViewState>(machine);
        AddState<RoomRelocalizeState>(machine);
        AddState<RoomRelocalizeSucces>(machine);
        AddState<RoomRelocalizeFail>(machine);
        AddState<RoomRelocalizeManual>(machine);
        AddState<RoomRelocalizeManualCont>(machine);
        AddState<SaveRoomView>(machine);
        AddState<SaveRoom2>(machine);
        AddState<SaveRoomName>(machine);
        s.Create("MyWorldMapManager").AddComponent<MyWorldMapManager>();

        gallery = s.Create("LoadRoomController").AddComponent<LoadRoomController>();
        content = &s.scene().CreateGameObject<ui::RectTransform>("Content");
        gallery->_content = &content->transform();
        auto& tile = s.scene().CreateGameObject<ui::RectTransform>("RoomTile");
        // Held inactive because it is the pattern for gallery tiles and not a tile itself; the
        // product tile and the handle below are treated the same way.
        tile.SetActive(false);
        auto* view = tile.AddComponent<RoomView>();
        view->_galleryPhoto = tile.AddComponent<ui::Image>();
        view->_nameLabel = tile.AddComponent<ui::Text>();
        gallery->_galleryRoomTemplate = &tile;
        gallery->_grid = &s.Create("Grid").transform();
        auto& productTile = s.Create("ProductTile");
        productTile.SetActive(false);
        productTile.AddComponent<ProductItem>();
        gallery->_productItemTemplate = &productTile;
        titleField = s.Create("Title").AddComponent<ui::InputField>();
        gallery->_inputfield = titleField;

        auto& handle = s.Create("OrientPOC");
        handle.SetActive(false);
        handle.AddComponent<ProductObjectContainer>()->Model = &s.Create("model", &handle);
        handle.AddComponent<OrientPOC>()->UOR = &s.Create("UOR", &handle).transform();
        hub->OrientPocTemplate = &handle;
    }

    engine::Transform& Models() { return *s.scene().FindObjectOfType<ExternalAssetController>(true)->Models; }

    // A placed product with its catalogue record, at `position` under the placement root.
    ProductObjectContainer* Place(const std::string& globalId, glm::vec3 position) {
        auto& go = s.Create("POC " + globalId, &Models().gameObject());
        auto* container = go.AddComponent<ProductObjectContainer>();
        go.transform().SetLocalPosition(position);
        // The product id is built from the global one, so "g1" becomes "id-g1". The catalogue
        // record below must use the same pair.
        container->SetProductObject("id-" + globalId, false);
        auto product = std::make_shared<ProductModel>();
        product->ProductId = "id-" + globalId;
        product->GlobalProductId = globalId;
        product->ProductName = "Product " + globalId;
        container->ProductObject()->ProductInformation = product;
        container->ProductObject()->_globalProductID = globalId;
        // Tests turn and scale the container after this call and still find the new pose in the
        // saved room, so the pose is read when the room is captured or saved, not here.
        rooms->AddProductToCurrentRoom(container->ProductObject());
        return container;
    }

    // Sets the flag by hand instead of filling the dictionary. The instance is dereferenced, so it
    // must exist by then; SaveRoomControllerTest calls this after Load.
    void CatalogueReady() { ExternalAssetController::instance->IsProductDictionaryFilled = true; }
};

}  // namespace zelto::test
