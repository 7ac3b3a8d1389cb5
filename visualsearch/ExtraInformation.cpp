/*
 * Turns one product record into headed rich-text sections and a list of related ids. Build reads
 * the record section by section: it gathers the body text first, sorting by SortNo where order
 * matters, and adds the translated heading only when there is a body. Absent optional fields
 * become empty strings through Of, so one emptiness test covers both a missing and a blank field.
 * The helpers keep no state; the link lists are passed by reference so that the record and its
 * children add to the same two strings.
 */
#include "visualsearch/ExtraInformation.h"

#include "catalogue/RetailItemRecords.h"
#include "core/Debug.h"
#include "core/StringExtensions.h"

#include <algorithm>
#include <cctype>

namespace zelto {
namespace {

namespace R = Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo;

// Sets a value in a column at 75% of the width after its label. Each kIndent needs a kIndentEnd,
// which closes the tag and also ends the line.
const std::string kIndent = ":<indent=75%>";
const std::string kIndentEnd = "</indent>\n";

std::string Of(const std::optional<std::string>& text) {
    return text.value_or(std::string());
}

std::string Trim(const std::string& text) {
    return StringExtensions::Trim(text);
}

std::string Bold(const std::string& text) {
    return "<b>" + text + "</b>\n";
}

// The search resumes after the inserted text, so a replacement that itself contains the searched
// text is not replaced again. The searched text must not be empty: it would match at every
// position and the loop would not end.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// A copy in SortNo order, equal numbers keeping the record's order.
template <class T>
std::vector<T> BySortNo(std::vector<T> items) {
    std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) { return a.SortNo < b.SortNo; });
    return items;
}

// Builds one package block: a bold name line, the article number, the package count, then one line
// per measure in SortNo order. A missing measure list leaves just the first three lines.
std::string PackageLines(const std::string& name, const std::string& type, const std::string& itemNo,
                         const std::string& packages, bool single,
                         const std::optional<R::RetailItemCommPackageMeasureList>& measures, bool imperial,
                         const ExtraInformation::Translate& t) {
    std::string text = "<b>" + name + " " + type + "</b>\n";
    // The placeholder is cut from the translated label because the number goes in the value
    // column: "Article <article number>" leaves "Article " before the colon.
    text += Replace(t("extra_details_article"), "<article number>", "") + kIndent + itemNo + kIndentEnd;
    text += t(single ? "extra_details_package" : "extra_details_packages") + kIndent + packages + kIndentEnd;
    if (measures) {
        for (const auto& m : BySortNo(measures->RetailItemCommPackageMeasure)) {
            text += ExtraInformation::PackageTypeName(Of(m.PackageMeasureType)) + kIndent +
                    Of(imperial ? m.PackageMeasureTextImperial : m.PackageMeasureTextMetric) + kIndentEnd;
        }
    }
    return text;
}

// Appends a link for each attachment of the two accepted types and skips entries without a URL.
// The output strings are added to, not cleared, so repeated calls build one list, with a line
// break put only between links.
void AddLinks(const std::optional<R::RetailItemCommAttachmentList>& list, const std::string& name,
              const std::string& site, std::string& instructions, std::string& manuals) {
    if (!list) return;
    for (const auto& a : list->RetailItemCommAttachment) {
        std::string type = Of(a.AttachmentType), url = Of(a.AttachmentUrl);
        if (url.empty() || (type != "ASSEMBLY_INSTRUCTION" && type != "MANUAL")) continue;
        // The site address is joined as it stands, with no slash added: "/m.pdf" needs a site
        // without a trailing slash to avoid a double one.
        if (!url.starts_with("http")) url = site + url;
        std::string link = "<u><link=\"" + url + "\">" + name + "</link></u>";
        std::string& into = type == "MANUAL" ? manuals : instructions;
        into += (into.empty() ? "" : "<br>") + link;
    }
}

}  // namespace

std::string ExtraInformation::PackageTypeName(const std::string& type) {
    std::string name = Trim(type);
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which bytes outside ASCII can have.
    for (char& c : name) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return StringExtensions::FirstLetterToUpperCase(name);
}

std::string ExtraInformation::ArticleLine(const std::string& productKeyId, const Translate& t) {
    // Key ids are 8 characters; one of another length is shown as it stands rather than cut.
    std::string number = productKeyId.size() == 8 ? productKeyId.substr(0, 3) + "." + productKeyId.substr(3, 3) + "." +
                                                        productKeyId.substr(6)
                                                  : productKeyId;
    // The number appears wherever the translation puts the placeholder; a translation without it
    // shows no number.
    return Replace(t("extra_details_article"), "<article number>", number) + "\n<color=#979797>" +
           t("extra_details_price_information") + "</color>";
}

bool ExtraInformation::UsesImperial(const std::string& locale) {
    // The length test matters: for a shorter locale the unsigned subtraction would wrap and substr
    // would throw. "en_us" gives "us", upper-cased below to "US".
    std::string region = locale.size() >= 2 ? locale.substr(locale.size() - 2) : locale;
    region = StringExtensions::UpperAscii(region);
    Debug::Log()("== Regions Locale: " + region);
    // No region data here: every two-letter code counts as known.
    bool known = region.size() == 2 && std::isalpha(static_cast<unsigned char>(region[0])) &&
                 std::isalpha(static_cast<unsigned char>(region[1]));
    // An empty or one-letter locale, or one ending in digits, falls back to the metric texts.
    if (!known) {
        Debug::Log()("== Not valid Culture for this platform");
        return false;
    }
    return region == "US" || region == "UK";
}

ExtraInformation ExtraInformation::Build(const R::RetailItemComm& r, bool imperial, const std::string& site,
                                         const Translate& t) {
    ExtraInformation out;
    out.typeLine = Trim(StringExtensions::FirstLetterToUpperCase(Of(r.ProductTypeName)));
    out.colorLine = Trim(StringExtensions::FirstLetterToUpperCase(Of(r.ValidDesignText)));

    // Description and key features.
    std::string benefits;
    if (r.RetailItemCustomerBenefitList && !r.RetailItemCustomerBenefitList->RetailItemCustomerBenefit.empty()) {
        // The benefit with the lowest SortNo becomes the description and also stays first among
        // the key features. front() relies on the emptiness test above.
        auto sorted = BySortNo(r.RetailItemCustomerBenefitList->RetailItemCustomerBenefit);
        out.description = Trim(Of(sorted.front().CustomerBenefitText));
        for (const auto& b : sorted) benefits += Trim(Of(b.CustomerBenefitText)) + "\n\n";
    }
    std::string assembled;
    if (r.RetailItemCommMeasureList) {
        for (const auto& m : BySortNo(r.RetailItemCommMeasureList->RetailItemCommMeasure)) {
            assembled += Trim(Of(m.ItemMeasureTypeName)) + kIndent +
                         Of(imperial ? m.ItemMeasureTextImperial : m.ItemMeasureTextMetric) + kIndentEnd;
        }
    }
    std::string packages;
    // The record's own measure list wins, even when it holds no entries; the children are read
    // only when that list is absent. The record's count is text, so only exactly "1" picks the
    // singular label, while a child's count is compared as a number.
    if (r.RetailItemCommPackageMeasureList) {
        std::string count = Of(r.ItemNumberOfPackages);
        packages = PackageLines(Of(r.ProductName), Of(r.ProductTypeName), Of(r.ItemNo), count, count == "1",
                                r.RetailItemCommPackageMeasureList, imperial, t);
    } else if (r.RetailItemCommChildList) {
        for (const auto& c : r.RetailItemCommChildList->RetailItemCommChild) {
            packages += PackageLines(Of(c.ProductName), Of(c.ProductTypeName), Of(c.ItemNo),
                                     std::to_string(c.ItemNumberOfPackages), c.ItemNumberOfPackages == 1,
                                     c.RetailItemCommPackageMeasureList, imperial, t) +
                        "\n";
        }
    }
    // Benefits and assembled size each end with a blank line so that the next part can follow.
    // When no package text comes last, the trim removes that trailing gap.
    std::string& key = out.keyFeatures;
    if (!benefits.empty()) key = Bold(t("extra_details_key_features")) + Trim(benefits) + "\n\n";
    if (assembled.empty() && packages.empty()) key = Trim(key);
    if (!assembled.empty()) key += Bold(t("extra_details_assembled_size")) + Trim(assembled) + "\n\n";
    if (!packages.empty())
        key += Bold(t("extra_details_package_size")) + Trim(packages);
    else
        key = Trim(key);

    // Environment and materials.
    std::string& env = out.environment;
    // Each level of the nested optionals is tested before it is read; a gap at any level leaves
    // the environment text out.
    if (r.RetailItemCustomerEnvironmentList && r.RetailItemCustomerEnvironmentList->RetailItemCustomerEnvironment) {
        const auto& list =
            r.RetailItemCustomerEnvironmentList->RetailItemCustomerEnvironment->RetailItemEnvironmentTextList;
        std::string text = list && list->RetailItemEnvironmentText
                               ? Of(list->RetailItemEnvironmentText->EnvironmentText)
                               : std::string();
        if (!text.empty()) env = Bold(t("extra_details_environment_2")) + Trim(text) + "\n\n";
    }
    std::string materials;
    if (r.RetailItemCustomerMaterialList && !r.RetailItemCustomerMaterialList->RetailItemCustomerMaterial.empty()) {
        // Only the first material entry is used; its parts are listed in SortNo order.
        const auto& parts =
            r.RetailItemCustomerMaterialList->RetailItemCustomerMaterial.front().RetailItemPartMaterialList;
        if (parts) {
            for (const auto& p : BySortNo(parts->RetailItemPartMaterial))
                materials += Of(p.PartText) + " " + Of(p.MaterialText) + "\n\n";
        }
    }
    if (!materials.empty())
        env += Bold(t("extra_details_materials")) + Trim(materials);
    else
        env = Trim(env);

    // Good to know, the designer's thoughts and name.
    std::string& good = out.goodToKnow;
    if (r.RetailItemGoodToKnowList && !r.RetailItemGoodToKnowList->RetailItemGoodToKnow.empty()) {
        std::string text;
        for (const auto& g : BySortNo(r.RetailItemGoodToKnowList->RetailItemGoodToKnow))
            text += Of(g.GoodToKnowText) + "\n\n";
        text = Trim(text);
        if (!text.empty()) good = Bold(t("extra_details_good_to_know")) + text;
    }
    if (r.RetailItemLongBenefitList && r.RetailItemLongBenefitList->RetailItemLongBenefit) {
        std::string text = Of(r.RetailItemLongBenefitList->RetailItemLongBenefit->LongBenefitText);
        if (!text.empty()) good += "\n\n" + Bold(t("extra_details_thoughts")) + "<i>\"" + text + "\"</i>";
    }
    if (std::string designer = Of(r.DesignerNameComm); !designer.empty())
        good += "\n\n" + t("extra_details_designer") + " " + Trim(designer);

    // Care.
    if (r.RetailItemCareInstructionList && !r.RetailItemCareInstructionList->RetailItemCareInstruction.empty()) {
        // Instructions and their lines keep the record's order. Each instruction is a bold header,
        // if it has one, then its lines and a blank line; the final trim drops the last gap.
        std::string text;
        for (const auto& c : r.RetailItemCareInstructionList->RetailItemCareInstruction) {
            if (std::string header = Of(c.CareInstructionHeader); !header.empty()) text += Bold(header);
            if (c.RetailItemCareInstructionTextList) {
                for (const auto& line : c.RetailItemCareInstructionTextList->RetailItemCareInstructionText)
                    text += Of(line.CareInstructionText) + "\n";
            }
            text += "\n";
        }
        out.care = Trim(text);
    }

    // Assembly instructions and manuals: the record's own, then each child's.
    std::string instructions, manuals;
    AddLinks(r.RetailItemCommAttachmentList, Of(r.ProductName) + " " + Of(r.ProductTypeName), site, instructions,
             manuals);
    if (r.RetailItemCommChildList) {
        for (const auto& c : r.RetailItemCommChildList->RetailItemCommChild)
            AddLinks(c.RetailItemCommAttachmentList, Of(c.ProductName) + " " + Of(c.ProductTypeName), site,
                     instructions, manuals);
    }
    // The flag is taken from the raw link strings, before headings are added. The blank line
    // between the two groups is written only when both have links, so a single group has no stray
    // gap.
    out.attachmentsHeader = !instructions.empty() || !manuals.empty();
    if (!instructions.empty()) out.attachments = Bold(t("extra_assembly_instruction")) + instructions;
    if (!instructions.empty() && !manuals.empty()) out.attachments += "\n\n";
    if (!manuals.empty()) out.attachments += Bold(t("extra_assembly_manual")) + manuals;

    // A relation without an id still adds an empty string, so the list keeps one entry per
    // relation.
    if (r.CatalogElementRelationList) {
        for (const auto& rel : r.CatalogElementRelationList->CatalogElementRelation)
            out.related.push_back(Of(rel.CatalogElementId));
    }
    return out;
}

}  // namespace zelto
