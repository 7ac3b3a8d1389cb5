#pragma once

// A pool of list tiles copied from one template. Tiles are never destroyed while the app runs: lists take
// them and give them back all at once, and a sweep (one index per tick, driven by the pool's owner)
// releases the thumbnail textures of tiles that no longer show. Whether a tile is taken is kept by the
// pool itself, not read from the tile's name, so a product with an empty name cannot leave its tile
// looking free. Main thread only.

#include "core/FSScrollController.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Object.h"
#include "ui/RawImage.h"

#include <cstddef>
#include <vector>

namespace zelto {

template <class T>
class PoolManager {
public:
    // Ticks of the sweep during which nothing is released after SetInterruption.
    static constexpr int kInterruptionTicks = 5;

    PoolManager(engine::GameObject& itemTemplate, engine::Transform* parent, int count)
        : parent(parent), template_(&itemTemplate) {
        InitializeWithQtd(count);
    }

    std::vector<engine::Ref<T>> listObjects;  // every item ever made, in creation order
    std::vector<engine::Ref<ui::RawImage>> listImages;
    engine::Ref<engine::Transform> parent;
    int interruption = 0;
    bool canDelete = true;
    size_t x = 0;

    void InitializeWithQtd(int count) {
        canDelete = false;
        for (int i = 0; i < count; ++i) Make(false);
        canDelete = true;
    }

    // One more item, already taken.
    T* PushObject() { return Make(true); }

    // The first free item in creation order, activated and taken; the pool grows when none is free. The
    // taker re-parents it, sets its filter and scroll switch and names it.
    T* GetNextObject() {
        for (size_t i = 0; i < listObjects.size(); ++i) {
            T* item = listObjects[i].get();
            if (!item || taken_[i]) continue;
            taken_[i] = true;
            item->gameObject().SetActive(true);
            item->IsOnDrawer = true;
            return item;
        }
        return PushObject();
    }

    // Every item whose filter differs from `skipFilter` goes back under `parentTransform` (-1 returns all).
    void NewList(engine::Transform* parentTransform, int skipFilter) {
        SetInterruption();
        canDelete = false;
        for (size_t i = 0; i < listObjects.size(); ++i) {
            T* item = listObjects[i].get();
            if (!item || item->filter == skipFilter) continue;
            item->IsOnDrawer = false;
            item->canCheckScroll = false;
            item->transform().SetParent(parentTransform, true);
            item->CancelDownload();
            item->gameObject().SetActive(false);
            item->gameObject().SetName("");
            taken_[i] = false;
        }
        canDelete = true;
    }

    void GiveThisBack(engine::GameObject& obj, engine::Transform* parentTrans) {
        obj.transform().SetParent(parentTrans, true);
        obj.SetActive(false);
        obj.SetName("");
        if (auto* item = obj.GetComponent<BaseScrollerPoolItem>()) {
            item->IsOnDrawer = false;
            item->canCheckScroll = false;
            item->CancelDownload();
        }
        for (size_t i = 0; i < listObjects.size(); ++i)
            if (listObjects[i].get() && &listObjects[i]->gameObject() == &obj) taken_[i] = false;
    }

    void SetInterruption() { interruption = kInterruptionTicks; }

    // One tick of the release sweep: looks at one index, or none when it wraps.
    void ProcessDeleteThumb() {
        if (canDelete) {
            if (x >= listImages.size()) {
                x = 0;
            } else {
                T* item = listObjects[x].get();
                ui::RawImage* image = listImages[x].get();
                bool unused = item && (!item->IsOnDrawer || (item->targetObj && !item->targetObj->activeInHierarchy()));
                if (unused && image && image->texture && interruption == 0) image->texture.reset();
                ++x;
            }
        }
        if (interruption > 0) --interruption;
    }

    bool IsTaken(const T& item) const {
        for (size_t i = 0; i < listObjects.size(); ++i)
            if (listObjects[i].get() == &item) return taken_[i];
        return false;
    }
    size_t TakenCount() const {
        size_t n = 0;
        for (bool t : taken_) n += t ? 1 : 0;
        return n;
    }

private:
    T* Make(bool take) {
        if (!template_) return nullptr;
        auto& copy = engine::Instantiate(*template_, parent.get());
        copy.SetName("");
        copy.SetActive(take);
        T* item = copy.template GetComponent<T>();
        if (!item) return nullptr;
        item->IsOnDrawer = take;
        listObjects.emplace_back(item);
        listImages.emplace_back(copy.template GetComponentInChildren<ui::RawImage>(true));
        taken_.push_back(take);
        return item;
    }

    engine::Ref<engine::GameObject> template_;
    std::vector<bool> taken_;
};

}  // namespace zelto
