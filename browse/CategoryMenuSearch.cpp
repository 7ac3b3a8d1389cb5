// The query side of the text search: the words of the search text (and an optional price window) matched
// against the product store, or the products of one series or collection; the result becomes the open
// list. Main thread.

#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "browse/ProductMenu.h"
#include "browse/SearchBehaviour.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"

#include <sstream>

namespace zelto {
namespace {

// Split at every single blank: two blanks in a row give an empty word, which every text contains.
std::vector<std::string> Words(const std::string& text) {
    // Each pass cuts one word and restarts just behind the blank: "OAK TABLE" gives "OAK" from 0,
    // then "TABLE" from 4. Text without a blank, even empty text, comes back as one word.
    std::vector<std::string> words;
    size_t start = 0;
    for (;;) {
        size_t blank = text.find(' ', start);
        words.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return words;
}

// The window is one unit wider at both ends, so 10 to 20 accepts prices from 9 to 21 inclusive.
bool InWindow(double price, float minPrice, float maxPrice) {
    return price >= static_cast<double>(minPrice) - 1 && price <= static_cast<double>(maxPrice) + 1;
}

// Default stream formatting keeps up to six significant digits and drops trailing zeros: 20
// becomes "20", 19.5 stays "19.5".
std::string PriceText(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

// One search routine runs at a time. Stopping the earlier one while it waits for the end of the
// frame also drops its onFinish call.
void CategoryMenu::ResetSearch(const std::string& txt, float delay, float minPrice, float maxPrice,
                               std::function<void()> onFinish) {
    if (searchRoutine_) StopCoroutine(searchRoutine_);
    searchRoutine_ = StartCoroutine(DoSearchTimed(txt, delay, minPrice, maxPrice, std::move(onFinish)));
}

// Stops the routine only; a list that DoSearch has already put in place stays. Resetting the
// handle keeps the next ResetSearch from stopping the same routine again.
void CategoryMenu::StopSearch() {
    if (searchRoutine_) StopCoroutine(searchRoutine_);
    searchRoutine_ = {};
    if (SearchBehaviour::instance) SearchBehaviour::instance->HideBottom();
}

std::vector<std::shared_ptr<ProductModel>> CategoryMenu::Search(const std::string& txt, float minPrice,
                                                                float maxPrice) {
    std::vector<ProductPtr> out;
    auto& api = WebAPI::Instance().api;
    if (!api) return out;
    const bool modelsOnly = TilkController::LoadProductsWithAssetsOnly;
    const std::string scope = SearchBehaviour::instance ? SearchBehaviour::instance->catSearchId : std::string();
    // Within a series or collection the words are not matched; only the 3D asset and price
    // conditions filter its products.
    if (!scope.empty()) {
        auto list = api->GetSeriesOrCollectionProducts(scope);
        for (const auto& id : list ? *list : std::vector<std::string>{}) {
            auto p = api->ProductDictionary().Find(id);
            if (!p || (modelsOnly && !p->Has3DAsset())) continue;
            if (minPrice >= 0 && !InWindow(p->Price, minPrice, maxPrice)) continue;
            out.push_back(p);
        }
        return out;
    }
    // Trimming comes before splitting, since a blank at either end would otherwise add an empty
    // word.
    const auto words = Words(StringExtensions::UpperAscii(std::string(StringExtensions::TrimAscii(txt))));
    // A negative minimum means no price window, while 0 is a real lower limit.
    QueryWithPrice = minPrice >= 0;
    const auto& products = api->ProductDictionary();
    const auto matching = products.MatchingAllWords(words);
    out.reserve(matching.size());
    // The matches are positions in Values(), not product ids, so the store must not change between
    // the matching and this loop.
    for (size_t entry : matching) {
        const auto& p = products.Values()[entry];
        if (!p || (modelsOnly && !p->Has3DAsset())) continue;
        if (QueryWithPrice && !InWindow(p->Price, minPrice, maxPrice)) continue;
        out.push_back(p);
    }
    // The currency follows the first product of a search without prices. A search with a price
    // window, or one that finds nothing, leaves the earlier currency in place.
    if (!QueryWithPrice && !out.empty()) currencyCode_ = out.front()->PriceCurrencyCode;
    return out;
}

void CategoryMenu::DoSearch(const std::string& search, const std::vector<std::shared_ptr<ProductModel>>& listItem) {
    auto* browse = Browse::instance;
    auto* menu = _productMenu ? _productMenu.get() : browse ? browse->ProductMenu.get() : nullptr;
    if (menu) menu->DeleteAllProducts();
    ++listGeneration_;  // a list query still running must not fill the grid over the search
    // productIDs shares this vector, so the ids pushed below appear in the open list without
    // another assignment.
    auto ids = std::make_shared<std::vector<std::string>>();
    productIDs = ids;
    auto* searchUi = SearchBehaviour::instance;
    if (searchUi) searchUi->ProductPrices.clear();
    // Empty text ends here with the grid, the ids and the prices cleared, and without the
    // not-found notice.
    if (search.empty()) return;
    for (const auto& p : listItem) {
        ids->push_back(p->ProductId);
        // Prices are pushed in step with the ids, so the same index in both lists means the same
        // product.
        if (searchUi) searchUi->ProductPrices.push_back(p->Price);
    }
    // Only the first page is loaded now, while productIDs keeps the whole result. GetEndOfPage
    // must not exceed the number of ids.
    std::vector<std::string> page(ids->begin(), ids->begin() + GetEndOfPage());
    if (page.empty()) {
        if (searchUi) searchUi->ShowNotFound();
        return;
    }
    if (searchUi) searchUi->ToggleNothingFound(false);
    if (!menu) return;
    // The callback holds engine references and tests them, because the menu or this object may be
    // gone when the loading ends.
    engine::Ref<CategoryMenu> self(this);
    menu->LoadProductsTemp(
        [self, menu = engine::Ref<ProductMenu>(menu)](std::vector<engine::GameObject*>) {
            if (menu) menu->ForceRedraw();
            if (self) self->Invoke("RecalculateScrollerBeginnning", 0.5);
        },
        nullptr, page, true);
}

// The text and the callback are taken by value because the coroutine outlives the caller's
// arguments. The time is waited out last, after the result is in place and onFinish has run.
engine::Routine CategoryMenu::DoSearchTimed(std::string txt, float time, float minPrice, float maxPrice,
                                            std::function<void()> onFinish) {
    if (auto* analytics = TealiumInitializer::Instance)
        analytics->TrackEvent({"camera_view"}, "camera_view", "tap", "share",
                              {{"search_txt", txt}, {"min_price", PriceText(minPrice)}}, "", false);
    DoSearch(txt, Search(txt, minPrice, maxPrice));
    co_await engine::WaitForEndOfFrame();
    if (scroller) scroller->SetupBounds(false, false, true);
    if (onFinish) onFinish();
    co_await engine::WaitForSeconds(time);
}

}  // namespace zelto
