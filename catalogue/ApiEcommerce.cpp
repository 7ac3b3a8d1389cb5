/*
 * Fetches a product's extra details and the members of a generic product group from the retail
 * services. GetExtraData answers from the product's own ExtraData when it is filled; otherwise it
 * asks the common service or, for a Turkish market, goes through RequestTurkeyProduct, where
 * Convert reshapes the answer into the same RetailItemComm record. Both routes store the record on
 * the product, so later calls need no request. extraDataRequest holds the latest details request,
 * and each GetExtraData cancels it first if it is still running.
 */
#include "catalogue/ApiEcommerce.h"

#include "catalogue/LanguageController.h"
#include "catalogue/ProductModel.h"
#include "catalogue/RetailItemRecords.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/Util.h"
#include "catalogue/WebAPI.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"

#include <cctype>

namespace zelto {
namespace {

namespace epi = Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo;

// The last two characters: "tr-TR" gives "TR". The length test is needed because size() - 2 would
// wrap around for a shorter text.
std::string Country(const std::string& locale) {
    return locale.size() >= 2 ? locale.substr(locale.size() - 2) : locale;
}

// "en-US" gives "en". A shorter or empty locale is returned whole, as substr cuts the count to
// what is there.
std::string Language(const std::string& locale) {
    return locale.substr(0, 2);
}

std::string UpperAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Empty pieces are kept: "a:b:" gives "a", "b" and "". Even an empty text gives one empty piece,
// so the result is never empty.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return pieces;
        start = at + 1;
    }
}

// Without a language controller the heading is the key behind a "#MISSING#" mark.
std::string CareHeader() {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation("extra_details_care") : "#MISSING#extra_details_care";
}

std::shared_ptr<RuvoSettings> CurrentSettings() {
    const auto& api = WebAPI::Instance().api;
    return api ? api->Settings() : nullptr;
}

}  // namespace

// The test address applies unless a hub exists and is set to PROD. In production the current
// market's own address comes first, and the general production address stands in when the market
// is unknown or has none.
std::string ApiEcommerce::BaseUrl() const {
    auto* hub = TilkController::instance;
    if (!hub || hub->ruvoBackend != TilkController::RuvoBackend::PROD) {
        return settings_.TestUrl + std::string(kServicePath);
    }
    const auto& api = WebAPI::Instance().api;
    auto settings = api ? api->Settings() : nullptr;
    // api is dereferenced here without a test of its own: settings can be non-null only when api
    // is.
    const Ruvo::Api::Settings::Locale* market = settings ? settings->GetSettingLocale(api->ApiLocale()) : nullptr;
    if (market && !market->BaseUrl.empty()) return market->BaseUrl + std::string(kServicePath);
    return settings_.ProductionUrl + std::string(kServicePath);
}

// Finds the product by a linear search over the dictionary, skipping null entries. With no API or
// no product of that id, it returns without calling onResult.
void ApiEcommerce::GetExtraData(const std::string& locale, const std::string& itemType,
                                const std::string& globalProductId, ResultCallback<RetailItemComm> onResult) {
    // Comes before every early return, so a request for an earlier product is stopped even when
    // this one needs none.
    CancelGetExtraData();
    const auto& api = WebAPI::Instance().api;
    if (!api) return;
    ProductPtr product;
    for (const auto& candidate : api->ProductDictionary().Values()) {
        if (candidate && candidate->GlobalProductId == globalProductId) {
            product = candidate;
            break;
        }
    }
    if (!product) return;
    // Details already held are delivered before this function returns; a caller must be ready for
    // onResult to run inside the call.
    if (product->ExtraData) {
        if (onResult) onResult(product->ExtraData);
        return;
    }
    auto settings = api->Settings();
    const Ruvo::Api::Settings::Locale* market = settings ? settings->GetSettingLocale() : nullptr;
    // The route depends on the market currently set, not on the locale argument, which only shapes
    // the request.
    if (market && market->ServiceType == ServiceType::TURKEY) {
        extraDataRequest = RequestTurkeyProduct(locale, globalProductId, std::move(onResult), product);
        return;
    }
    // For "en-GB", type "ART" and id "123", the part after the base is
    // "GB/en/catalog/items/ART,123": country before language, and a comma between type and id.
    std::string url = BaseUrl() + PathSegment(Country(locale)) + "/" + PathSegment(Language(locale)) +
                      "/catalog/items/" + PathSegment(itemType) + "," + PathSegment(globalProductId);
    // The lambda holds the product, keeping it alive until the answer comes. The record is stored
    // before onResult runs, and a null result is passed on without overwriting ExtraData.
    extraDataRequest = Apicall<RetailItemComm>(std::move(url), [product, onResult](std::shared_ptr<RetailItemComm> r) {
        if (r) product->ExtraData = r;
        if (onResult) onResult(std::move(r));
    });
}

// Address settings are looked up under the fixed name "tr-TR"; the locale argument only sets the
// "lang" header, so "en-TR" sends "EN".
ApiEcommerce::RequestPtr ApiEcommerce::RequestTurkeyProduct(const std::string& locale,
                                                            const std::string& globalProductId,
                                                            ResultCallback<RetailItemComm> onResult,
                                                            std::shared_ptr<ProductModel> product) {
    auto settings = CurrentSettings();
    const Ruvo::Api::Settings::Locale* turkey = settings ? settings->GetSettingLocale("tr-TR") : nullptr;
    // The market's address may come without its closing "/"; the path is joined as one.
    std::string url = Util::CombineUrl(turkey ? turkey->BaseUrl : std::string(), std::string(kTurkeyProductPath)) +
                      platform::UrlEncode(globalProductId);
    HeaderList headers = {{"Content-Type", "application/json"},
                          {"token", settings ? settings->TurkeyAPIToken : std::string()},
                          {"lang", UpperAscii(Language(locale))}};
    EmptyJsonBody body;
    return Apicall<EmptyJsonBody, ProductInfoResult, ProductInfoResult>(
        std::move(url), platform::HttpMethod::Post, headers, &body,
        [product, onResult](std::shared_ptr<ProductInfoResult> result) {
            // Convert dereferences Product, so an answer without one stops here: nothing is stored
            // and onResult is not called.
            if (!result || !result->Product) return;
            auto record = Convert(*result, CareHeader());
            product->ExtraData = record;
            if (onResult) onResult(record);
        },
        nullptr, true);
}

void ApiEcommerce::GetGenericProductGroup(const std::string& locale, const std::string& groupKeyId,
                                          ResultCallback<GenericProductCommunication> onResult) {
    std::string url = BaseUrl() + PathSegment(Country(locale)) + "/" + PathSegment(Language(locale)) +
                      "/catalog/genericproducts/" + PathSegment(groupKeyId);
    // Kept apart from extraDataRequest, so CancelGetExtraData does not touch it.
    productDropdownRequest =
        Apicall<GenericProductCommunication>(std::move(url), platform::HttpMethod::Get, AcceptHeader::XML_V1,
                                             settings_.ConsumerId, settings_.ContractId, std::move(onResult), true);
}

void ApiEcommerce::CancelGetExtraData() {
    if (!extraDataRequest) return;
    // Relies on the order of HttpState: values below Finished are requests that have not ended.
    // One that has ended is left in place.
    if (extraDataRequest->State() < platform::HttpState::Finished) {
        extraDataRequest->Abort();
        extraDataRequest.reset();
    }
}

// Keeps one running text: "<p>A</p><p>B</p>" becomes "A<br>B<br>". Only these exact lower-case
// tags are replaced; other markup passes through. Absent and empty texts are returned as they are.
std::optional<std::string> ApiEcommerce::StripParams(const std::optional<std::string>& text) {
    if (!text || text->empty()) return text;
    std::string out;
    out.reserve(text->size());
    for (size_t i = 0; i < text->size();) {
        if (text->compare(i, 3, "<p>") == 0) {
            i += 3;
        } else if (text->compare(i, 4, "</p>") == 0) {
            out += "<br>";
            i += 4;
        } else {
            out += (*text)[i++];
        }
    }
    return out;
}

std::vector<std::string> ApiEcommerce::StripParamsToList(const std::optional<std::string>& text) {
    // As "<p>(.+?)</p>" matches: at least one character, and none of them a line feed.
    std::vector<std::string> paragraphs;
    if (!text) return paragraphs;
    const std::string& t = *text;
    size_t from = 0;
    while (true) {
        size_t open = t.find("<p>", from);
        if (open == std::string::npos) break;
        size_t start = open + 3;
        // Searching from start + 1 demands at least one character between the tags, so "<p></p>"
        // by itself yields nothing.
        size_t close = t.find("</p>", start + 1);
        if (close == std::string::npos) break;
        // A line feed before the closing tag rejects this opening tag only. The search resumes one
        // character later, so another "<p>" further on can still match.
        if (t.find('\n', start) < close) {
            from = open + 1;
            continue;
        }
        paragraphs.push_back(t.substr(start, close - start));
        from = close + 4;
    }
    return paragraphs;
}

// Requires result.Product to be set. The lists filled from paragraphs are created even when their
// source text is absent, so readers find an empty list there and not a missing one.
std::shared_ptr<ApiEcommerce::RetailItemComm> ApiEcommerce::Convert(const ProductInfoResult& result,
                                                                    const std::string& careHeader) {
    auto r = std::make_shared<RetailItemComm>();
    const epi::Product& p = *result.Product;
    r->ItemNoGlobal = p.SprCode;
    r->ItemNo = p.SprCode;
    r->OnlineSellable = p.IsSellable;

    auto& benefits = r->RetailItemCustomerBenefitList.emplace().RetailItemCustomerBenefit;
    auto details = StripParamsToList(p.Detail);
    for (size_t i = 0; i < details.size(); ++i) benefits.push_back({details[i], static_cast<int>(i)});

    auto& material = r->RetailItemCustomerMaterialList.emplace().RetailItemCustomerMaterial.emplace_back();
    auto& parts = material.RetailItemPartMaterialList.emplace().RetailItemPartMaterial;
    auto materials = StripParamsToList(p.MaterialDetail);
    for (size_t i = 0; i < materials.size(); ++i) {
        auto pieces = Split(materials[i], ':');
        // Takes only paragraphs with exactly one colon: "Frame: Steel" gives "Frame" and " Steel",
        // space included, while "a:b:c" is skipped. The sort number is the paragraph's position,
        // so skipped ones leave gaps.
        if (pieces.size() == 2) parts.push_back({pieces[0], pieces[1], static_cast<int>(i)});
    }

    auto& care = r->RetailItemCareInstructionList.emplace().RetailItemCareInstruction;
    auto manual = StripParamsToList(p.ManualDetail);
    for (size_t i = 0; i < manual.size(); ++i) {
        auto& instruction = care.emplace_back();
        // Only the first instruction carries the heading, which titles the whole group; the
        // paragraphs after it have text alone.
        if (i == 0) instruction.CareInstructionHeader = careHeader;
        instruction.RetailItemCareInstructionTextList.emplace().RetailItemCareInstructionText.push_back(
            {manual[i], static_cast<int>(i)});
    }

    auto& goodToKnow = r->RetailItemGoodToKnowList.emplace().RetailItemGoodToKnow.emplace_back();
    goodToKnow.GoodToKnowText = StripParams(p.GoodToKnowDetail);

    auto& measures = r->RetailItemCommMeasureList.emplace().RetailItemCommMeasure;
    auto dimensions = StripParamsToList(p.DimensionsDetail);
    for (size_t i = 0; i < dimensions.size(); ++i) {
        // This check guarantees that pieces[1] exists below.
        if (dimensions[i].find(':') == std::string::npos) continue;
        auto pieces = Split(dimensions[i], ':');
        auto& measure = measures.emplace_back();
        measure.ItemMeasureTypeName = pieces[0];
        measure.ItemMeasureTextMetric = pieces[1];
        measure.SortNo = static_cast<int>(i);
    }

    r->ProductName = p.Family;
    r->ProductTypeName = p.Function;
    r->ValidDesignText = p.Color;
    r->ItemMeasureReferenceTextMetric = p.Size;

    if (p.Assemblies) {
        auto& attachments = r->RetailItemCommAttachmentList.emplace().RetailItemCommAttachment;
        // Reads the addresses from the indented JSON text, one line at a time. Lines without a
        // colon, such as those with a lone brace, are passed over.
        for (const std::string& line : Split(p.Assemblies->Indented(), '\n')) {
            size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string url;
            // Cutting at the first colon keeps any later one: the line "1": "host:80/a.pdf" gives
            // host:80/a.pdf once quotes, carriage returns and outer spaces are gone.
            for (char c : line.substr(colon + 1)) {
                if (c != '"' && c != '\r') url += c;
            }
            auto& attachment = attachments.emplace_back();
            // Taken after the new entry is added, so numbering starts at 0 and has no gaps, unlike
            // the paragraph positions used above.
            attachment.SortNo = static_cast<int>(attachments.size() - 1);
            attachment.AttachmentType = "ASSEMBLY_INSTRUCTION";
            attachment.AttachmentUrl = std::string(StringExtensions::TrimAscii(url));
        }
    }

    r->ProductUnits = result.ProductUnits;
    return r;
}

}  // namespace zelto
