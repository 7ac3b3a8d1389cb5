/*
 * Answers product, category, flag and shop-link queries from the catalogue held in memory, and
 * carries the load's results to the main thread. A worker thread gets a Ticket from MakeTicket and
 * queues its finished ProductStoreBuild through it; PublishStore then swaps that build in. The
 * look-ups read the catalogue records and the indexes taken from the same build, so both are
 * exchanged in one main-thread step. Success leaves through EndLoading and failure through
 * FireError, each raising the static events and calling the load's callback.
 */
#include "catalogue/ApiV2.h"

#include "catalogue/Util.h"
#include "core/TilkController.h"
#include "engagement/GAManager.h"
#include "engine/NetworkReachability.h"
#include "engine/StaticResets.h"
#include "placement/ExternalAssetController.h"
#include "visualsearch/VisualSearchAPI.h"

#include <algorithm>
#include <utility>

namespace zelto {
namespace {

// CurrToken is static and so outlives any one ApiV2; the registered action is what empties it. The
// bool exists only to make Add run during static initialisation.
[[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add([] { ApiV2::CurrToken.clear(); });

// ProductList and AllCategories return references, so the empty answer before a catalogue is there
// needs an object that outlives the call.
const std::vector<ProductPtr> kNoProducts;
const std::vector<CategoryPtr> kNoCategories;

// Returns the first match in list order and does not look for further ones; null when nothing
// matches. The list must hold no null entries, since each is dereferenced for the predicate.
template <class T, class Pred>
std::shared_ptr<T> SingleMatch(const std::vector<std::shared_ptr<T>>& list, Pred pred) {
    for (const auto& item : list) {
        if (pred(*item)) return item;
    }
    return nullptr;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return UpperCaseText(a) == UpperCaseText(b);
}

}  // namespace

// Defined here rather than in the header, where VisualSearchAPI is only declared: creating and
// destroying the unique_ptr's object needs the complete type. The same holds for the destructor.
ApiV2::ApiV2() : _visualSearch(std::make_unique<VisualSearchAPI>()) {}

ApiV2::~ApiV2() {
    workers_.JoinAll();
}

// ---- reports ----

void ApiV2::FireError(int reportValue) {
    // While the cached catalogue is in use the flag is false, and a failed background refresh must
    // not tell the app that its load failed. ForegroundFallback sets it again, after which
    // failures are reported.
    if (!shared_->reportEndAction) return;
    OnDownloadFinished.Raise(false);
    if (_cachedAction) _cachedAction(false);
    OnProgress.Raise(static_cast<float>(reportValue));
}

// Unlike FireError this does not look at reportEndAction: the cached course reports its success
// here while the flag is still false.
void ApiV2::EndLoading() {
    OnProgress.Raise(1.f);
    OnDownloadFinished.Raise(true);
    if (_cachedAction) _cachedAction(true);
}

// The ApiV2 must already be owned by a shared_ptr, or shared_from_this throws. The cast is needed
// because a const method gets a pointer to const. The ticket keeps only a weak pointer, so a
// running worker does not keep the ApiV2 alive.
ApiV2::Ticket ApiV2::MakeTicket() const {
    return Ticket{std::const_pointer_cast<ApiV2>(shared_from_this()), mainThread_, load_};
}

void ApiV2::Ticket::QueueAlways(std::function<void(ApiV2&)> action) const {
    // Through the main thread's context first: a worker never touches the hub, which may be going away.
    auto context = main ? main : engine::MainThread::Current();
    // The action holds the ApiV2 weakly through both queues and is dropped if the object has gone
    // by the time it runs; lock() then keeps it alive until the action returns.
    context->Post([weak = api, action = std::move(action)]() mutable {
        auto run = [weak, action = std::move(action)] {
            if (auto self = weak.lock()) action(*self);
        };
        if (auto* hub = TilkController::instance) {
            hub->AddAction(std::move(run));
        } else {
            // With no hub there is no second queue, so the action runs at once in the posted call.
            run();
        }
    });
}

// The load numbers are compared when the action runs, not when it is queued: an action from load 3
// that comes up while load_ is 4 does nothing. Work that must happen even then, such as storing a
// written file's version, goes through QueueAlways.
void ApiV2::Ticket::Queue(std::function<void(ApiV2&)> action) const {
    QueueAlways([load = load, action = std::move(action)](ApiV2& self) {
        // A newer load (a market change) has taken over: this one's results would show the wrong market.
        if (self.load_ == load) action(self);
    });
}

void ApiV2::ReportError(const std::string& name, const std::string& label, const std::string& description, int code) {
    if (GAManager::Instance) GAManager::Instance->RegisterError(name, label, description, code);
}

std::string ApiV2::WithReachability(const std::string& reachable, const std::string& unreachable) {
    return engine::Network::IsReachable() ? reachable : unreachable;
}

// ---- the store ----

const std::vector<ProductPtr>& ApiV2::ProductList() const {
    return _allData ? _allData->Products : kNoProducts;
}

const std::vector<CategoryPtr>& ApiV2::AllCategories() const {
    return _allData ? _allData->Categories : kNoCategories;
}

// Call on the main thread with a complete build, which is moved from and left without its
// contents. The exchanges only move pointers and containers, so look-ups see either the old store
// or the new one.
void ApiV2::PublishStore(ProductStoreBuild build) {
    // What it replaces may be the last hold on a whole catalogue's records, whose teardown takes as long as
    // many frames: a worker drops it. Records still held elsewhere stay as they are.
    auto replaced = std::make_shared<ProductStoreBuild>();
    replaced->allData = std::exchange(_allData, std::move(build.allData));
    replaced->products = std::exchange(_dwaps, std::move(build.products));
    // The id map is never cleared: each catalogue adds and overwrites entries.
    if (_globalProductIdToProductIdMappings.empty()) {
        _globalProductIdToProductIdMappings = std::move(build.idMappings);
    } else {
        // For a global id in both catalogues the new product id wins; ids known only from earlier
        // catalogues stay.
        for (const auto& [key, value] : build.idMappings.Entries()) _globalProductIdToProductIdMappings.Set(key, value);
        replaced->idMappings = std::move(build.idMappings);
    }
    if (auto* placement = ExternalAssetController::instance) {
        replaced->suggestions = std::exchange(placement->ProductSearchSuggestions, std::move(build.suggestions));
    }
    // On a first publish there is no old catalogue to tear down, so no thread is started.
    if (replaced->allData || !replaced->products.empty()) {
        workers_.Start(engine::ThreadPriority::Lowest,
                       [replaced = std::move(replaced)]() mutable { replaced.reset(); });
    }
}

ProductPtr ApiV2::GetItem(const std::string& id) const {
    return _dwaps.Find(id);
}

// With useFP and a front page present, only its two lists are searched, and a miss gives null
// without trying the store. Without a front page the store answers even when useFP is set.
ProductPtr ApiV2::GetProductById(const std::string& id, bool useFP) const {
    if (useFP && _frontPage) {
        for (const auto& p : _frontPage->Top5Products) {
            if (p->ProductId == id) return p;
        }
        for (const auto& p : _frontPage->StartProducts) {
            if (p->ProductId == id) return p;
        }
        return nullptr;
    }
    return _dwaps.Find(id);
}

std::string ApiV2::GetProductIDByGlobalProductId(const std::string& globalProductId) const {
    const std::string* productId = _globalProductIdToProductIdMappings.Find(globalProductId);
    return productId ? *productId : std::string();
}

// The id map keeps entries of earlier catalogues, so a known global id can still give null when
// the present store lacks its product.
ProductPtr ApiV2::GetProductByGlobalProductId(const std::string& globalProductId) const {
    const std::string* productId = _globalProductIdToProductIdMappings.Find(globalProductId);
    return productId ? _dwaps.Find(*productId) : nullptr;
}

// Counts list entries, not distinct products: with assets-only loading on, A, A, B gives 2 if A
// has a 3D asset and B has none. Ids missing from the store count nothing.
int ApiV2::CheckExistingProducts(const std::vector<std::string>& ids) const {
    int count = 0;
    for (const auto& id : ids) {
        auto p = _dwaps.Find(id);
        if (p && (p->Has3DAsset() || !TilkController::LoadProductsWithAssetsOnly)) ++count;
    }
    return count;
}

// Tries series, then collections, both by catId, and last the custom catalogues by catName. Only a
// hit is cached, so a miss is searched again once a catalogue has arrived; tempQtd is therefore
// counted once, at the first successful look-up.
CategoryPtr ApiV2::GetSeriesOrCollection(const std::string& catId, const std::string& catName) {
    if (auto cached = cachedGetSeriesCollection.find(catId); cached != cachedGetSeriesCollection.end()) {
        return cached->second;
    }
    if (!_allData) return nullptr;
    CategoryPtr found;
    if (auto s = SingleMatch(_allData->Series,
                             [&](const Series& x) { return x.CatalogueId == catId && !x.Products.empty(); })) {
        found = std::make_shared<Category>();
        found->CategoryName = s->SeriesName;
        found->CategoryId = s->SeriesID;
        found->CatalogueId = catId;
        found->tempQtd = CheckExistingProducts(s->Products);
        found->ThumbnailUrl = s->ImageUrl;
    } else if (auto c = SingleMatch(_allData->Collections, [&](const CollectionDetail& x) {
                   return x.CatalogueId == catId && !x.ProductIds.empty();
               })) {
        found = std::make_shared<Category>();
        found->CategoryName = c->CollectionName;
        found->CategoryId = c->CollectionId;
        found->CatalogueId = catId;
        found->tempQtd = CheckExistingProducts(c->ProductIds);
        found->ThumbnailUrl = c->ImageUrl;
    } else if (auto n = SingleMatch(_allData->CustomCatalogues, [&](const CustomCatalogue& x) {
                   return EqualsIgnoreCase(x.CatalogueName, catName);
               })) {
        found = std::make_shared<Category>();
        found->CategoryName = catId;
        found->CategoryId = n->AppCatalogueType;
        found->CatalogueId = "";
        found->tempQtd = static_cast<int>(n->AppCatalogueGroup.Items.size());
        found->ThumbnailUrl = n->ImageUrl;
    }
    if (found) cachedGetSeriesCollection.emplace(catId, found);
    return found;
}

std::shared_ptr<std::vector<std::string>> ApiV2::GetSeriesOrCollectionProducts(const std::string& catId) {
    if (auto cached = cachedGetSeriesCollectionProducts.find(catId);
        cached != cachedGetSeriesCollectionProducts.end()) {
        return cached->second;
    }
    std::shared_ptr<std::vector<std::string>> list;
    if (_allData) {
        if (auto s = SingleMatch(_allData->Series,
                                 [&](const Series& x) { return x.CatalogueId == catId && !x.Products.empty(); })) {
            // Points at the record's own vector while sharing ownership of the whole record, so
            // the list stays valid after PublishStore replaces the catalogue. Nothing is copied: a
            // caller changing the list changes the record.
            list = std::shared_ptr<std::vector<std::string>>(s, &s->Products);
        } else if (auto c = SingleMatch(_allData->Collections, [&](const CollectionDetail& x) {
                       return x.CatalogueId == catId && !x.ProductIds.empty();
                   })) {
            list = std::shared_ptr<std::vector<std::string>>(c, &c->ProductIds);
        }
    }
    if (!list) return std::make_shared<std::vector<std::string>>();
    cachedGetSeriesCollectionProducts.emplace(catId, list);
    return list;
}

// Merges all groupings whose names match through UpperCaseText, keeping first-seen order without
// duplicates: matching groups with 12, 7 and 7, 3 give "12", "7", "3".
std::vector<std::string> ApiV2::GetProductGroup(const std::string& groupName) const {
    std::vector<std::string> out;
    if (!_allData) return out;
    std::string wanted = UpperCaseText(groupName);
    for (const auto& grouping : _allData->ProductGroups) {
        if (UpperCaseText(grouping.ProductGroup.GroupName) != wanted) continue;
        for (int id : grouping.ProductIdList) {
            std::string text = std::to_string(id);
            if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
        }
    }
    return out;
}

std::shared_ptr<engine::Texture2D> ApiV2::GetFlag(const std::string& country) const {
    if (country.empty()) return nullptr;
    std::string name = ToLowerAscii(country);
    size_t first = country.find('-');
    // Takes the part between the first and second dash: "en-GB" becomes "gb". A name without a
    // dash, or starting with one, is used whole. The position found in country also fits name,
    // because ASCII lower-casing keeps the length.
    if (first != std::string::npos && first > 0) {
        size_t second = name.find('-', first + 1);
        name = name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
    if (!_flagsBundle || _flagsBundle->TypeOf(name) != platform::ModelBundle::AssetType::Image) return nullptr;
    return _flagsBundle->LoadImage(name);
}

std::string ApiV2::GetShopUrl(const std::string& id) const {
    auto* hub = TilkController::instance;
    if (hub && hub->HiddenPrice()) return {};
    // Walks the list instead of using the index, so a record with an empty link is passed over and
    // a later one with the same id can still supply it.
    for (const auto& p : ProductList()) {
        if (p->ProductId == id && !p->ShopUrl.empty()) return p->ShopUrl;
    }
    return {};
}

}  // namespace zelto
