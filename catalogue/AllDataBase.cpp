/*
 * Answers category-tree questions over a parsed catalogue. Categories name their parent by id
 * only, so child queries scan the list in its order, while lookups by id or catalogue id use the
 * maps AddDict fills. RemoveNullEntries has to run first, because the queries dereference list
 * entries unchecked. QtdSubItem, Get3DProductsFromCategory and GetCategory with a catalogue id ask
 * the store behind WebAPI::Instance() instead of this object.
 */
#include "catalogue/AllDataBase.h"

#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"

#include <algorithm>

namespace zelto {
namespace {

template <class T>
void DropNulls(std::vector<std::shared_ptr<T>>& list) {
    std::erase(list, nullptr);
}

bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

int Category::DBQtd() const {
    return TilkController::LoadProductsWithAssetsOnly ? ModelCountTotal : ProductCountTotal;
}

int Series::DBQtd() const {
    return TilkController::LoadProductsWithAssetsOnly ? ModelCount : ProductCount;
}

int CollectionDetail::DBQtd() const {
    return TilkController::LoadProductsWithAssetsOnly ? ModelCount : ProductCount;
}

void FrontPage::RemoveNullEntries() {
    // An absent list stays absent rather than becoming empty, since its presence has a meaning of
    // its own.
    if (RootCategories) DropNulls(*RootCategories);
    DropNulls(Top5Products);
    DropNulls(StartProducts);
    DropNulls(Collections);
    DropNulls(Series);
    DropNulls(CustomCatalogues);
}

void AllDataBase::RemoveNullEntries() {
    DropNulls(Categories);
    DropNulls(CustomCatalogues);
    DropNulls(Collections);
    DropNulls(Series);
    DropNulls(Products);
}

void AllDataBase::AddDict(const CategoryPtr& c) {
    if (!c) return;
    idDict.try_emplace(c->CategoryId, c);
    if (!c->CatalogueId.empty()) catalogueDict.try_emplace(c->CatalogueId, c);
}

// Only appends to the list; the id and catalogue lookups miss the new category until AddDict is
// called for it.
void AllDataBase::Add(int id, std::optional<int> parentId, const std::string& catName) {
    auto c = std::make_shared<Category>();
    c->CategoryId = id;
    c->ParentCategoryId = parentId;
    c->CategoryName = catName;
    Categories.push_back(std::move(c));
}

CategoryPtr AllDataBase::GetCategory(int id, const std::string& catalogueId, const std::string& catName) const {
    if (!catalogueId.empty()) return WebAPI::Instance().api->GetSeriesOrCollection(catalogueId, catName);
    if (auto it = idDict.find(id); it != idDict.end()) return it->second;
    // An unknown id yields a blank category with id 0, not null, and it is not stored.
    return std::make_shared<Category>();
}

int AllDataBase::GetByCatalogue(const std::string& id) const {
    auto c = GetCategoryByCatalogue(id);
    return c ? c->CategoryId : -1;
}

CategoryPtr AllDataBase::GetCategoryByCatalogue(const std::string& id) const {
    if (id.empty()) return nullptr;
    auto it = catalogueDict.find(id);
    return it == catalogueDict.end() ? nullptr : it->second;
}

std::vector<CategoryPtr> AllDataBase::GetCategories(std::optional<int> positionId, bool allLayers,
                                                    bool ignoreImgCheck) const {
    std::vector<CategoryPtr> out;
    std::vector<int> path;
    // The start counts as visited, so a loop leading back to it is not followed again. With 7
    // under 5 and 5 under 7, asking for all layers below 5 gives 7, 5 and stops.
    if (positionId) path.push_back(*positionId);
    CollectChildren(positionId, allLayers, ignoreImgCheck, out, path);
    return out;
}

void AllDataBase::CollectChildren(std::optional<int> positionId, bool allLayers, bool ignoreImgCheck,
                                  std::vector<CategoryPtr>& out, std::vector<int>& path) const {
    for (const auto& c : Categories) {
        if (!positionId) {
            // Without a position only root categories are listed, and allLayers has no effect.
            if (!c->ParentCategoryId && (ignoreImgCheck || !c->ThumbnailUrl.empty())) out.push_back(c);
            continue;
        }
        if (c->ParentCategoryId != positionId) continue;
        if (allLayers || ignoreImgCheck || !c->ThumbnailUrl.empty()) out.push_back(c);
        // A category that turns up again below itself is not followed a second time.
        if (!allLayers || Contains(path, c->CategoryId)) continue;
        path.push_back(c->CategoryId);
        CollectChildren(c->CategoryId, true, false, out, path);
        path.pop_back();
    }
}

std::vector<CategoryPtr> AllDataBase::GetChapters(std::optional<int> positionId) const {
    std::vector<CategoryPtr> out;
    for (const auto& c : Categories) {
        // Two empty optionals compare equal, so no position selects the roots.
        if (c->ParentCategoryId == positionId && !c->ThumbnailUrl.empty()) out.push_back(c);
    }
    return out;
}

bool AllDataBase::QtdSubItem(int catId) const {
    auto current = WebAPI::Instance().api->AllData();
    if (!current) return false;
    for (const auto& c : current->Categories) {
        if (c->ParentCategoryId == catId) return true;
    }
    return false;
}

// The returned reference stays valid as long as this object: unordered_map keeps its elements in
// place when it grows, and no entry is erased or altered here.
const std::vector<int>& AllDataBase::GetSubCategories(int parentId) {
    std::vector<int> inProgress;
    return SubCategories(parentId, inProgress);
}

const std::vector<int>& AllDataBase::SubCategories(int parentId, std::vector<int>& inProgress) {
    {
        // Held for the lookup only; the recursion below takes the same non-recursive mutex and
        // would deadlock if it were still locked.
        std::lock_guard lock(subCategoryLock_);
        if (auto it = subCategoryCache_.find(parentId); it != subCategoryCache_.end()) return it->second;
    }
    std::vector<int> list{parentId};
    inProgress.push_back(parentId);
    // This already returns the whole subtree, so the duplicate check matters. For a chain 1, 2, 3
    // it gives 2 and 3; 2 contributes 2, 3, then 3 adds nothing new, leaving 1, 2, 3. Each
    // descendant's own list is cached on the way.
    for (const auto& c : GetCategories(parentId, true, false)) {
        // In a broken tree that loops, the ids on the way down stand for themselves.
        if (Contains(inProgress, c->CategoryId)) {
            if (!Contains(list, c->CategoryId)) list.push_back(c->CategoryId);
            continue;
        }
        for (int id : SubCategories(c->CategoryId, inProgress)) {
            if (!Contains(list, id)) list.push_back(id);
        }
    }
    inProgress.pop_back();
    std::lock_guard lock(subCategoryLock_);
    // Another thread may have stored one first; every caller then gets that one.
    return subCategoryCache_.try_emplace(parentId, std::move(list)).first->second;
}

std::vector<CustomCataloguePtr> AllDataBase::GetCustomData(int typeCustom) const {
    std::vector<CustomCataloguePtr> out;
    for (const auto& c : CustomCatalogues) {
        if (c->AppCatalogueType == typeCustom) out.push_back(c);
    }
    return out;
}

LazySequence<ProductPtr> AllDataBase::Get3DProductsFromCategory(int categoryId) const {
    // Captures only the id, so the sequence does not depend on this object's lifetime.
    return LazySequence<ProductPtr>([categoryId] {
        std::vector<ProductPtr> out;
        for (const auto& p : WebAPI::Instance().api->ProductDictionary().Values()) {
            if (p->Has3DAsset() && p->HasCategory(categoryId)) out.push_back(p);
        }
        return out;
    });
}

}  // namespace zelto

PLATFORM_JSON_INSTANTIATE(zelto::AllDataBase);
PLATFORM_JSON_INSTANTIATE(zelto::FrontPage);
