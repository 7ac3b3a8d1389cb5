// The furnishing request of RuderovER and the placing of its answer: the per-market category table, the
// request built from the closed outline, the reply's warnings and errors, and one catalogue product per
// item of the layout, chosen by tags and footprint and placed through product placement.

#include "roomdesign/RuderovER.h"

#include "catalogue/AllDataBase.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/ProductModel.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "roomdesign/ArchilogicAPI.h"
#include "roomdesign/SmartSuggestionsController.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

namespace zelto {
namespace {

using Archilogic::Furnishings;
using Archilogic::Furniture;

// Falls back to the key itself when no language controller exists, so a popup or a table entry
// still gets some text rather than none.
std::string Tr(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

// The category table's tag sets in row order; `kyv` says which rows a KYV market has (it lacks the
// second sofa row), and the VUZ market swaps the table lamp and the task chair.
struct TagRow {
    std::vector<std::string> tags;
    bool kyv;
};

// Row order carries meaning twice. SetupMapping gives the category ids to the rows by index, and
// ProcessProductResult settles equal scores in favour of the earlier row. All 20 rows serve VUZ
// and 19 serve KYV, so adding, removing or moving a row needs the same change in the id lists of
// both markets.
const std::vector<TagRow>& TagRows() {
    static const std::vector<TagRow> rows{
        {{"table"}, true},
        {{"dining_table", "table", "6P", "4P"}, true},
        {{"dining_table", "table", "8P", "10P"}, true},
        {{"sofa", "2P"}, true},
        {{"sofa", "3P", "4P"}, false},
        {{"coffee_table"}, true},
        {{"armchair"}, true},
        {{"free_standing_lamp"}, true},
        {{"shelf"}, true},
        {{"sideboard"}, true},
        {{"dining_chair"}, true},
        {{"bed", "double_bed", "2P"}, true},
        {{"nightstand", "side_table", "rectangular"}, true},
        {{"wardrobe"}, true},
        {{"single_bed", "bed", "1P"}, true},
        {{"task_table", "rectangular"}, true},
        {{"table_lamp"}, true},
        {{"task_chair"}, true},
        {{"sink"}, true},
        {{"toilet"}, true},
    };
    return rows;
}

std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Null when the API or its settings are missing. SetupMapping then goes on with the zero value of
// the service type.
const Ruvo::Api::Settings::Locale* CurrentMarket() {
    const auto& api = WebAPI::Instance().api;
    auto settings = api ? api->Settings() : nullptr;
    return settings ? settings->GetSettingLocale() : nullptr;
}

// Empty when the product has no latest asset. The min and max corners are in thousandths of the
// layout's unit: FootprintFits multiplies the layout's sizes by 1000 to compare, and
// ProcessProductResult divides the corners by 1000 to place.
std::optional<AABB> BoxOf(const ProductModel& product) {
    if (!product.LatestAsset) return std::nullopt;
    return product.LatestAsset->GetProperty<AABB>(AssetInfo::AssetProperty::AABB);
}

// Compares width with width and depth with depth and tries no quarter turn. A box item with a = 2
// and b = 0.9 takes a product of 1950 by 880, but refuses one of 880 by 1950 because 1950 is more
// than 900. A product without a box, or an item without a shape, does not fit.
bool FootprintFits(const ProductModel& product, const Furniture& item) {
    auto box = BoxOf(product);
    if (!box) return false;
    Debug::Log()("Searching for an item with an AABB");
    const ShapeInfo* shape = item.shape.get();
    if (!shape) return false;
    double dx = box->maxX - box->minX, dz = box->maxZ - box->minZ;
    if (shape->type == "box" || shape->type == "l-extrusion") {
        // The type string picks the branch and the cast checks that the object really has those
        // dimensions; a mismatch counts as not fitting instead of reading a wrong object.
        auto* b = dynamic_cast<const Box*>(shape);
        return b && dx <= b->a * 1000 && dz <= b->b * 1000;
    }
    if (shape->type == "cylinder") {
        // The product's box is held against the square around the circle: r = 0.5 allows up to
        // 1000 in both directions.
        auto* c = dynamic_cast<const Archilogic::Cylinder*>(shape);
        return c && dx <= 2 * c->r * 1000 && dz <= 2 * c->r * 1000;
    }
    // A polygon's outline is not measured, so any product that has a box passes; the remaining
    // shape types are refused.
    return shape->type == "polygon-extrusion";
}

}  // namespace

// ---- the tables ----

void RuderovER::SetupMapping() {
    // Emptied first, so a market without a table, or one whose ids do not match, ends with no rows
    // instead of keeping those of an earlier market. The empty table is what switches room design
    // off further down.
    productCategoryMappings = {};
    const auto* market = CurrentMarket();
    ServiceType type = market ? market->ServiceType : ServiceType{};
    if (type == ServiceType::KYV || type == ServiceType::VUZ) {
        bool kyv = type == ServiceType::KYV;
        const auto& ids = kyv ? kyvCategoryIds : vuzCategoryIds;
        std::vector<MappingRow> rows;
        for (const auto& row : TagRows()) {
            if (kyv && !row.kyv) continue;
            rows.push_back({row.tags, std::string()});
        }
        // A VUZ market keeps its table lamp row after its task chair row.
        if (!kyv && rows.size() == 20) std::swap(rows[16], rows[17]);
        // Ids are matched to rows purely by position, so one missing id would shift every later
        // row to a wrong category. Equal sizes, 19 for KYV and 20 for VUZ, are therefore required
        // before any id is assigned.
        if (ids.size() == rows.size()) {
            for (size_t i = 0; i < rows.size(); ++i) rows[i].catalogueId = ids[i];
            productCategoryMappings = std::move(rows);
        } else {
            // Rows without their categories would furnish nothing: room design is off instead.
            engine::PlatformLog::Error(std::string("The catalogue categories of ") + (kyv ? "KYV" : "VUZ") +
                                       " markets are " + std::to_string(ids.size()) + ", not the table's " +
                                       std::to_string(rows.size()) + " rows: no room design");
        }
    }
    // Reached both by a market outside the two handled above and by a count mismatch. The entry
    // button goes away together with the mode.
    if (productCategoryMappings.empty()) {
        autofurnishModeActive = false;
        if (DesignAssistant) DesignAssistant->SetActive(false);
    }
    // The keys have to equal the codes in the service's reply, because OnFurnishReply looks texts
    // up by code. Several codes may share one text, as errors 1, 2, 4 and 5 do.
    WarningAndErrorTranslations = {};
    for (int i = 1; i <= 6; ++i)
        WarningAndErrorTranslations["warning_" + std::to_string(i)] = Tr("roomsets_warning_" + std::to_string(i));
    // Also the general fallback: OnFurnishReply shows it for an error whose code has no text here,
    // and OnFurnishHttpError shows it when the call itself fails.
    WarningAndErrorTranslations["warning_7"] =
        "There was a problem with one of \nthe windows or doors \xF0\x9F\x98\xBF Furniture \nmight be placed in front "
        "of them.";
    for (int i : {1, 2, 4, 5}) WarningAndErrorTranslations["error_" + std::to_string(i)] = Tr("roomsets_warning_7");
    WarningAndErrorTranslations["error_3"] = Tr("roomsets_warning_8");
    WarningAndErrorTranslations["error_6"] = Tr("roomsets_warning_9");
}

// Asks the catalogue anew on each call, so the result follows the data loaded at that moment. An
// API without data or an unknown category gives an empty list, which the caller sees as having no
// candidates.
std::vector<RuderovER::ProductPtr> RuderovER::ProductsOfRow(const MappingRow& row) const {
    const auto& api = WebAPI::Instance().api;
    if (!api || !api->AllData()) return {};
    auto category = api->AllData()->GetCategoryByCatalogue(row.catalogueId);
    if (!category) return {};
    return api->AllData()->Get3DProductsFromCategory(category->CategoryId).ToList();
}

// ---- the request ----

void RuderovER::EnableLoaderAnimation() {
    if (loader) loader->SetActive(true);
}

void RuderovER::HideLoader() {
    // The delayed start is cancelled before the loader is hidden. Otherwise a reply arriving
    // within the quarter second would hide a loader that then appears and stays.
    pendingLoader_.Kill();
    if (loader) loader->SetActive(false);
}

// Drops the height and keeps the floor plane: a corner at (1, 0, 2) becomes {1, 2}. Only the
// newest loop is sent, and since CloseOutline normally ends a loop on its first corner, that
// corner appears twice in the list. With no closed loop the list is empty.
std::vector<std::vector<double>> RuderovER::ConvertLastClosedLoopToV2() {
    ptsV2.clear();
    if (closedLoops.empty()) return ptsV2;
    for (const auto& p : closedLoops.back()) ptsV2.push_back({p.x, p.z});
    return ptsV2;
}

// Sends the current outline and routes the answer. OnFurnishReply runs first, storing the reply
// and showing its messages, and only then is a layout handed to onSuccess. The loader is left out
// when a product was chosen or while the shuffle button is in view; otherwise it appears after a
// quarter second, so a quick answer shows none.
void RuderovER::DoAutofurnish(LayoutCallback onSuccess, ProductPtr chosen) {
    if (!chosen && !(shuffleButton && shuffleButton->IsIn())) {
        engine::Ref<RuderovER> self(this);
        // A second request within the delay replaces the first timer, leaving a single one for
        // HideLoader to kill.
        pendingLoader_.Kill();
        pendingLoader_ = engine::Tweens::DelayedCall(0.25, [self] {
                             if (self) self->EnableLoaderAnimation();
                         }).SetTarget(*this);
    }
    // The walls and their windows are kept: the user may come back to the windows and send again.
    bool withChosen = chosen != nullptr;
    engine::Ref<RuderovER> self(this);
    DoAutofurnish(
        ConvertLastClosedLoopToV2(), customizedFurnitureData,
        [self, onSuccess = std::move(onSuccess), chosen](Archilogic::ResponseObj<Archilogic::FurnishResult> reply) {
            // The answer may come after this object has gone, so the reference is tested before
            // anything is touched.
            if (!self) return;
            self->OnFurnishReply(std::move(reply), chosen != nullptr);
            // Read from the stored copy, because the reply itself was moved into OnFurnishReply on
            // the line above.
            const auto& result = self->fr->result;
            if (!result || !onSuccess) return;
            if (!result->furnishings.empty()) {
                // A group past the answer's layouts shows the first rather than leaving the user waiting.
                unsigned index = self->ActiveGroupIndex < result->furnishings.size() ? self->ActiveGroupIndex : 0;
                onSuccess(result->furnishings[index], chosen);
            } else if (result->warnings.empty()) {
                // Without layouts and without warnings the warning branch of OnFurnishReply had no
                // reason to change the view, so the user is led out of the waiting view here.
                self->LeaveForRetryOrLive(chosen != nullptr);
            }
        },
        [self, withChosen](const std::string&) {
            if (self) self->OnFurnishHttpError(withChosen);
        });
}

void RuderovER::DoAutofurnish(const std::vector<std::vector<double>>& floorPoints,
                              const std::vector<Archilogic::Furniture>& furniture,
                              std::function<void(Archilogic::ResponseObj<Archilogic::FurnishResult>)> onResult,
                              std::function<void(const std::string&)> onHttpError) {
    // The types of the pieces passed in go on the template's exclusion list, and the room type
    // adds its own below: a combined dining and living room excludes both the television and the
    // pendant lamp.
    std::vector<std::string> exclude;
    for (const auto& f : furniture) exclude.push_back(f.type);
    int selected = RoomSelector ? RoomSelector->value() : 0;
    // An index outside the list falls back to the first room type, as does a missing selector
    // through index 0. The list must therefore hold at least one entry.
    std::string roomType = selected >= 0 && static_cast<size_t>(selected) < roomTypes.size()
                               ? roomTypes[static_cast<size_t>(selected)]
                               : roomTypes[0];
    if (roomType == "living") exclude.push_back("tv");
    if (roomType == "dining") exclude.push_back("pendant_lamp");
    if (roomType == "dining_living") {
        exclude.push_back("tv");
        exclude.push_back("pendant_lamp");
    }
    Archilogic::Params params;
    // Selection 5 is sent under the name of the first room type, while the exclusions above were
    // still chosen from its own entry in the list.
    params.template_ = Archilogic::Template(selected == 5 ? roomTypes[0] : roomType, exclude);
    params.furniture = customizedFurnitureData;
    // The height is clamped here as well as in SetWallHeight, so a value that never went through
    // the drag still reaches the service within the limits.
    params.room = Archilogic::Room(Archilogic::Boundary(
        Archilogic::Shape("polygon-extrusion", floorPoints, std::clamp(wallHeight, kMinWallHeight, kMaxWallHeight)),
        windows));
    params.maxResults = maxFurnishingResults;
    Archilogic::RequestObj<Archilogic::Params> request(Archilogic::RequestMethod::FURNISHV3, std::move(params));
    // Raised before the call leaves, so listeners receive the request's JSON even when the call
    // then fails.
    OnFurnishRequested.Raise(platform::ToJson(request));
    ArchilogicAPI::Apicall<Archilogic::Params, Archilogic::ResponseObj<Archilogic::FurnishResult>>(
        platform::HttpMethod::Post, request, std::move(onResult), std::move(onHttpError));
}

// A request for a chosen product returns to the live view; a request for a whole room goes to the
// view that offers another try.
void RuderovER::LeaveForRetryOrLive(bool chosen) {
    SwitchMainView(chosen ? "LiveView" : "RuderovERRetryView");
}

void RuderovER::OnFurnishReply(Archilogic::ResponseObj<Archilogic::FurnishResult> reply, bool chosen) {
    Debug::Log()("<color=#11A1D0>AutoFurnish result: \n" + platform::ToJson(reply) + "</color>");
    // Stored before anything is evaluated, since the callback in DoAutofurnish reads the layouts
    // from this member afterwards.
    fr = std::move(reply);
    // Gives nothing for a code missing from the table, so each caller picks its own fallback: the
    // service's message for warnings, the general text for errors.
    auto text = [this](const std::string& code) -> std::optional<std::string> {
        auto it = WarningAndErrorTranslations.find(code);
        if (it == WarningAndErrorTranslations.end()) return std::nullopt;
        return it->second;
    };
    if (fr->result && !fr->result->warnings.empty()) {
        const auto& warnings = fr->result->warnings;
        using W = Archilogic::FurnishWarning;
        auto is = [](const Archilogic::Error& e, std::initializer_list<W> codes) {
            for (W w : codes)
                if (Archilogic::Extensions::IsWarningCode(e, w)) return true;
            return false;
        };
        auto fixed = std::find_if(warnings.begin(), warnings.end(), [&](const auto& e) {
            return is(e, {W::FIXED_FURNITURE_OVERLAP, W::FIXED_FURNITURE_OUTSIDE_ROOM, W::FIXED_FURNITURE_TOO_CLOSE});
        });
        bool none = std::any_of(warnings.begin(), warnings.end(), [&](const auto& e) {
            return is(e, {W::NO_FURNISHINGS_FOUND, W::NOT_ENOUGH_WALLS});
        });
        // A warning about fixed furniture takes precedence and only shows its text, leaving the
        // view alone because layouts may still have come with it. The warnings about finding no
        // furnishing or too few walls also leave the view.
        if (fixed != warnings.end()) {
            Popup(text(fixed->code).value_or(fixed->message) + ":EXTIMED", true);
        } else if (none) {
            LeaveForRetryOrLive(chosen);
            Popup(text(warnings.front().code).value_or(warnings.front().message) + ":EXTIMED", true);
        }
    }
    // Checked apart from the warnings, so a reply carrying both can queue two popups. Only the
    // first entry of the error data is looked up.
    if (fr->error) {
        LeaveForRetryOrLive(chosen);
        std::optional<std::string> message;
        if (!fr->error->data.empty()) message = text(fr->error->data.front().code);
        Popup(message.value_or(WarningAndErrorTranslations["warning_7"]) + ":EXTIMED", true);
    }
    HideLoader();
}

// No reply exists on this path, so the stored one keeps its earlier value and the user gets the
// general text.
void RuderovER::OnFurnishHttpError(bool chosen) {
    Popup(WarningAndErrorTranslations["warning_7"], true);
    HideLoader();
    LeaveForRetryOrLive(chosen);
}

// ---- placing the layout ----

void RuderovER::PFPHelper(const Archilogic::Furnishings& layout, ProductPtr chosen) {
    // The coroutine takes the layout by value. The reference passed in points into the stored
    // reply, which a new request could replace while items are still being placed.
    StartCoroutine(PlaceFurnishProducts(layout, std::move(chosen)));
}

// Places one item every half second, so ten items take about five seconds, and changes the view
// only after the last. The series selector is filled at the end because ProcessProductResult
// collects the series while placing.
engine::Routine RuderovER::PlaceFurnishProducts(Archilogic::Furnishings layout, ProductPtr chosen) {
    int counter = 0;
    for (const auto& item : layout.furniture) {
        // Coordinates missing from a short position list count as zero.
        double x = item.position.size() > 0 ? item.position[0] : 0, y = item.position.size() > 1 ? item.position[1] : 0,
               z = item.position.size() > 2 ? item.position[2] : 0;
        Debug::Log()("Furnishing x:" + Fixed(x) + " y:" + Fixed(y) + " z:" + Fixed(z) + " rot:" + Fixed(item.rotation) +
                     " type:" + item.type);
        // Only dining chairs receive the chosen product. They also skip the random draw, so the
        // chairs of one layout come out as the same product instead of a mixture.
        if (item.type == "dining_chair") {
            ProcessProductResult(&item, counter, false, chosen);
        } else {
            ProcessProductResult(&item, counter, true, nullptr);
        }
        // Advances for skipped items too, so an id is the item's index in the layout and not a
        // count of placed products.
        ++counter;
        co_await engine::WaitForSeconds(0.5f);
    }
    HideLoader();
    if (chosen || IsMainView("SSWaitingView")) {
        SwitchMainView("LiveView");
        auto* hub = TilkController::instance;
        if (hub && hub->FSM && hub->FSM->PreviousState && hub->FSM->PreviousState->TypeName() == "OnMinimizeView")
            SwitchMainView("OnMinimizeView");
    } else {
        SwitchMainView("RuderovERMainView");
    }
    // Only names with at least two products are offered, for example "Name (3)". The old options
    // are cleared first, so a second layout does not repeat them.
    if (productSeriesSelector) {
        std::vector<std::string> options;
        for (const auto& [name, products] : productSeries)
            if (products.size() > 1) options.push_back(name + " (" + std::to_string(products.size()) + ")");
        productSeriesSelector->ClearOptions();
        productSeriesSelector->AddOptions(options);
    }
}

// Turns one layout item into a placed product: rank the category rows, pick from the best row,
// then place and turn the result inside a holder object. A chosen product replaces the pick only
// after this matching, so an item without a matching row places nothing even when a product was
// chosen.
void RuderovER::ProcessProductResult(const Archilogic::Furniture* item, int id, bool randomDraw, ProductPtr chosen) {
    if (!item) {
        Debug::LogError()("Error ProcessResult");
        return;
    }
    if (item->type == "__circulation-area__") return;
    if (item->customData && !item->customData->locked.empty()) return;
    std::string shapeType = item->shape ? item->shape->type : std::string();
    // These two strings are all an item is matched by, so a row can score at most two. A
    // "nightstand" with shape "box" scores one on the nightstand row.
    std::vector<std::string> tags{item->type, shapeType};
    Debug::Log()(tags[0] + "," + tags[1]);

    // Rows by the number of distinct tags they share with the item, most first; ties keep table order.
    std::vector<std::pair<size_t, const MappingRow*>> ranked;
    for (const auto& row : productCategoryMappings) {
        std::set<std::string> shared;
        for (const auto& tag : row.tags)
            if (std::find(tags.begin(), tags.end(), tag) != tags.end()) shared.insert(tag);
        // The pointers lead into the mapping table, which must not change while they are in use.
        if (!shared.empty()) ranked.emplace_back(shared.size(), &row);
    }
    // The stable sort keeps table order among equals. A "dining_table" scores one on both dining
    // table rows, and the earlier row, tagged 6P and 4P, wins.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (ranked.empty()) {
        Debug::LogWarning()("No productmapping match found for: " + item->type);
        return;
    }
    // Only the best row is consulted; if its category has no products, the next row is not tried.
    std::vector<ProductPtr> candidates = ProductsOfRow(*ranked.front().second);

    ProductPtr pick;
    if (randomDraw && item->type != "dining_chair") {
        // Up to five draws look for a product that fits the item's footprint. If none does, the
        // fifth draw is kept, so a product larger than planned can be placed. A draw that yields
        // nothing ends the item at once.
        for (int draw = 0; draw < 5; ++draw) {
            if (activeSeries) {
                pick = ProductModelExtensions::RandomInSeries(candidates, *activeSeries, &random);
            } else if (!candidates.empty()) {
                pick = candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(random)];
            } else {
                pick = nullptr;
            }
            if (!pick) {
                Debug::LogError()("== valueValue");
                return;
            }
            if (FootprintFits(*pick, *item)) break;
        }
    } else {
        // The fixed choice: the first product named like the active series, otherwise the first of
        // the category. The same input gives the same product for each chair.
        auto named = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const ProductPtr& p) { return activeSeries && p->ProductName == *activeSeries; });
        pick = named != candidates.end() ? *named : (candidates.empty() ? nullptr : candidates.front());
    }
    Debug::Log()("Furnish product " + item->type + ": Tags: " + tags[0] + ", " + tags[1]);
    Debug::Log()("Found 1 products: " + (pick ? pick->ProductTypeName : std::string()));

    // Collected only while no series is active, so choosing one does not alter the list it was
    // chosen from. All candidates count, not just the placed one, and the search keeps a second
    // item of the same row from adding them again.
    if (!activeSeries) {
        for (const auto& candidate : candidates) {
            auto& list = productSeries[candidate->ProductName];
            if (std::find(list.begin(), list.end(), candidate) == list.end()) list.push_back(candidate);
        }
    }
    ProductPtr product = chosen ? chosen : pick;
    auto* placement = ExternalAssetController::instance;
    if (!product || !placement || !RuderovERObjectParent) return;

    glm::vec3 offset{0.f};
    float depth = 0;
    float ownY = transform().position().y;
    if (auto box = BoxOf(*product)) {
        float w = std::abs(box->minX - box->maxX) / 1000.f, d = std::abs(box->minZ - box->maxZ) / 1000.f;
        // The holder stands for the corner of the item, so the product is shifted by half its size
        // to bring its middle into place. A product of 2000 by 900 gives w = 2 and d = 0.9, hence
        // an offset of 1 in x and -0.45 in z.
        offset = {w / 2, ownY, -d / 2};
        depth = d;
    } else if (auto* b = dynamic_cast<const Box*>(item->shape.get());
               b && (shapeType == "box" || shapeType == "l-extrusion")) {
        offset = {static_cast<float>(b->a / 2), ownY, static_cast<float>(-b->b / 2)};
        depth = static_cast<float>(-b->b / 2);
    }

    // Moving and turning happen on this holder, not on the product, so the item turns about its
    // layout corner while the offset inside stays the same.
    engine::GameObject& holder = gameObject().scene().CreateGameObject(item->type, RuderovERObjectParent.get());
    engine::GameObject* placed =
        placement->PlaceProductAt(product->ProductId, CATEGORYTYPE::NONE, offset, glm::quat(1, 0, 0, 0), item->type,
                                  shapeType, static_cast<float>(item->rotation), id, std::nullopt);
    // Placement can fail; the holder is then removed so no empty object stays under the parent.
    if (!placed) {
        DestroyNow(holder);
        return;
    }
    // Attached before the holder is moved, so that the move and the turn below carry the product
    // along.
    placed->transform().SetParent(&holder.transform(), true);
    // The z coordinate changes sign between the layout and the scene: a position of {1, 0, 2}
    // moves the holder by (1, 0, -2).
    glm::vec3 move{item->position.size() > 0 ? item->position[0] : 0, item->position.size() > 1 ? item->position[1] : 0,
                   item->position.size() > 2 ? -item->position[2] : 0};
    holder.transform().SetLocalPosition(holder.transform().localPosition() + holder.transform().localRotation() * move);
    holder.transform().SetLocalRotation(
        glm::angleAxis(glm::radians(static_cast<float>(item->rotation)), glm::vec3(0, 1, 0)));
    holder.transform().SetLocalScale(glm::vec3(1.f));
    auto* container = placed->GetComponent<ProductObjectContainer>();
    // Recorded only now, when the holder has been moved and turned, so it includes the item's
    // place in the layout.
    if (container && container->ProductObject())
        container->ProductObject()->_ruderoverWolrdPos = placed->transform().position();
    OnItemFurnished.Raise(*placed);
    if (!chosen) return;

    // A smart-suggestion chair: pulled towards its table, then moved out of the holder to the room.
    bool highArmrests =
        std::find(_ssdHighArmrests.begin(), _ssdHighArmrests.end(), chosen->GlobalProductId) != _ssdHighArmrests.end();
    // The suggestion's table: placing the chair made the chair the active product, so the table is the
    // one the suggestions were opened for.
    auto* hub = TilkController::instance;
    ProductObjectContainer* table =
        hub && hub->SmartSuggestionsController ? hub->SmartSuggestionsController->POC() : nullptr;
    if (!highArmrests) {
        // A share of the depth, negative to move against the chair's forward direction. A depth of
        // 0.5 gives 0.375, or 0.15 at a table measuring at most 0.9 both ways. Chairs with high
        // armrests are not moved.
        float k = -0.75f;
        if (table && table->Product()) {
            if (auto box = BoxOf(*table->Product())) {
                glm::vec3 size = box->Size();
                if (size.x <= 0.9f && size.z <= 0.9f) k = -0.3f;
            }
        }
        placed->transform().Translate(placed->transform().forward() * (depth * k));
    }
    // The chair has to leave the holder before the holder is destroyed at the end of this method,
    // or it would go with it.
    placed->transform().SetParent(hub ? hub->TrackingHandler() : nullptr, true);
    if (table && container) {
        table->AddSSChair(container);
        if (hub) hub->SetActiveProductObjectContainer(table);
    }
    DestroyNow(holder);
}

// Finds products whose search string contains the words of the text: all of them when op is 0, any
// of them otherwise. The text is trimmed and upper-cased, so it matches only search strings kept
// in upper case. An empty text yields one empty word, which every string contains, so every
// product with a search string passes the match.
std::map<std::string, RuderovER::ProductPtr> RuderovER::SearchRuvoProducts(const std::string& text, int op) const {
    std::string trimmed = text;
    trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
    trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
    for (auto& c : trimmed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        size_t at = trimmed.find(' ', start);
        words.push_back(trimmed.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    std::map<std::string, ProductPtr> out;
    const auto& api = WebAPI::Instance().api;
    if (!api) return out;
    for (const auto& product : api->ProductDictionary().Values()) {
        if (!product || product->SearchString.empty()) continue;
        // In this mode products without a 3D asset are left out, as they could not be placed.
        if (TilkController::LoadProductsWithAssetsOnly && !product->Has3DAsset()) continue;
        auto has = [&](const std::string& w) { return product->SearchString.find(w) != std::string::npos; };
        bool match =
            op == 0 ? std::all_of(words.begin(), words.end(), has) : std::any_of(words.begin(), words.end(), has);
        // Keyed by product id, so the result is ordered by id and a repeated id keeps its first
        // product.
        if (match) out.emplace(product->ProductId, product);
    }
    return out;
}

}  // namespace zelto
