#pragma once

// A tile of the browse screen's highlight and root-category rows: title, product count and what the tile
// opens (list kind, catalogue id, group id, parent category), which its CategoryItem reads when tapped.
// First form: the texts and the list; the picture with its fallbacks comes with the collection tiles.

#include "browse/CategoryMenu.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/Text.h"

#include <optional>
#include <string>

namespace zelto {

class Collection : public engine::Behaviour {
    ENGINE_COMPONENT(Collection)

public:
    // Scene settings.
    engine::Ref<ui::Text> _title;
    engine::Ref<ui::Text> _nrOfItems;

    FILTERCAT CatFilter = FILTERCAT::NONE;
    std::string CatId;
    std::string GroupId;
    std::optional<int> ParentCategoryId;
    std::string imagePath;

    void CreateCollectionHighLight(const std::string& id, FILTERCAT filterCat, const std::string& image,
                                   const std::string& title, const std::string& subtitle, const std::string& nrOfItems,
                                   const std::string& groupId, std::optional<int> parentCategoryId) {
        CreateCollection(image, title, subtitle, nrOfItems);
        CatFilter = filterCat;
        CatId = id;
        GroupId = groupId;
        ParentCategoryId = parentCategoryId;
    }
    void CreateCollection(const std::string& image, const std::string& title, const std::string&,
                          const std::string& nrOfItems) {
        imagePath = image;
        if (_title) _title->SetText(title);
        if (_nrOfItems) _nrOfItems->SetText(nrOfItems);
    }
    // The title as shown, upper-cased.
    std::string GetTitle() const {
        std::string t = _title ? _title->text : std::string();
        for (auto& c : t)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return t;
    }
};

}  // namespace zelto
