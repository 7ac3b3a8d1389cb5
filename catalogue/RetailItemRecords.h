/*
 * Describes three document trees as plain structs whose constexpr tables pair an element or key
 * name with a pointer to the member that holds it. The platform's XML and JSON code works from
 * those tables, so the declarations themselves decide what is parsed and written. Tables called
 * xmlFields serve XML and those called fields serve JSON, while singleItem marks a holder that the
 * XmlCodec specialisation near the end handles instead. Data enters at RetailItemComm,
 * GenericProductCommunication or ProductInfoResult and goes down through optional records and
 * vectors, each parent owning its children by value.
 */
#pragma once

// The records of the retailer's retail-item information service: `RetailItemComm`, the extra information
// of one article (kept on the catalogue product as its ExtraData), `GenericProductCommunication`, the
// variants of a product group, and the JSON records of the alternative product service that markets of
// service type TURKEY use (`ProductInfoResult`), which the client converts into a `RetailItemComm`.
//
// Data only. A new record has every text and record absent, every int 0 and every bool false. Elements
// are in no namespace except the two document elements, whose namespace is the retailer's namespace root
// (a deployment value) followed by `xmlNamespaceBelowRoot`. A holder named "...List" holds either its item
// element repeated, or a single item: of a repeated single item the first one counts. Any thread.

#include "platform/Json.h"
#include "platform/Xml.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo {

using Text = std::optional<std::string>;

// A holder of one item element: the item's field, read from the first such element only.
template <class T>
concept SingleItemHolder = requires {
    T::singleItem;
};

// Shared by both XML documents, so a change to its fields or element names alters how
// RetailItemComm and GenericProductCommunication are both read and written.
struct GlobalisationContext {
    Text LanguageCodeIso;
    Text CountryCodeIso;
    // The table has to follow the fields: the initializer of a static member sees only what the
    // class has declared so far, unlike the default value of an ordinary field. The quoted name is
    // what the document holds and the pointer says where it goes, so renaming a field leaves the
    // XML as it is, while changing the string does not.
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("LanguageCodeIso", &GlobalisationContext::LanguageCodeIso),
                   platform::XmlElem("CountryCodeIso", &GlobalisationContext::CountryCodeIso)};
};

// Three independent optional texts, also shared by both XML documents. Nothing here requires them
// to come together, so code that needs the whole key has to test each part.
struct ClassUnitKey {
    Text ClassType;
    Text ClassUnitType;
    Text ClassUnitCode;
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("ClassType", &ClassUnitKey::ClassType),
                                                 platform::XmlElem("ClassUnitType", &ClassUnitKey::ClassUnitType),
                                                 platform::XmlElem("ClassUnitCode", &ClassUnitKey::ClassUnitCode)};
};

struct RetailItemCommPrice {
    Text RetailPriceType;
    // Prices are kept as texts, not numbers: 12.50 keeps its last zero, and whoever calculates
    // with it has to test that it is there and then convert it.
    Text Price;
    Text PriceExclTax;
    Text CurrencyCode;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("RetailPriceType", &RetailItemCommPrice::RetailPriceType),
                   platform::XmlElem("Price", &RetailItemCommPrice::Price),
                   platform::XmlElem("PriceExclTax", &RetailItemCommPrice::PriceExclTax),
                   platform::XmlElem("CurrencyCode", &RetailItemCommPrice::CurrencyCode)};
};

struct RetailItemCommPriceList {
    // The type is written with its namespace because the field has the same name: inside this
    // struct RetailItemCommPrice means the field once it is declared, and using the bare name for
    // both is not valid C++. The other holders do the same.
    std::optional<ExtraProductInfo::RetailItemCommPrice> RetailItemCommPrice;
    // Having a member called singleItem is what makes this struct a SingleItemHolder and so sends
    // it to the XmlCodec at the end of the header. To keep repeated items instead, the optional
    // must become a vector and this line an xmlFields table with an XmlList, both together.
    static constexpr auto singleItem =
        platform::XmlElem("RetailItemCommPrice", &RetailItemCommPriceList::RetailItemCommPrice);
};

struct RetailItemImage {
    Text ImageUsage;
    Text ImageSize;
    Text ImageUrl;
    // Width and height are texts as well. Comparing them as they stand goes wrong, since "90"
    // sorts after "500", so convert them before choosing an image by size.
    Text ImageWidth;
    Text ImageHeight;
    Text ImageAltText;
    // An int has no absent state, so a missing SortNo looks like 0. Three images with the numbers
    // 0, 1 and none give 0, 1, 0, and only a stable sort keeps the two zeros in the order they had
    // in the vector. The same holds for the other SortNo fields.
    int SortNo = 0;
    Text ImageType;
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("ImageUsage", &RetailItemImage::ImageUsage),
                                                 platform::XmlElem("ImageSize", &RetailItemImage::ImageSize),
                                                 platform::XmlElem("ImageUrl", &RetailItemImage::ImageUrl),
                                                 platform::XmlElem("ImageWidth", &RetailItemImage::ImageWidth),
                                                 platform::XmlElem("ImageHeight", &RetailItemImage::ImageHeight),
                                                 platform::XmlElem("ImageAltText", &RetailItemImage::ImageAltText),
                                                 platform::XmlElem("SortNo", &RetailItemImage::SortNo),
                                                 platform::XmlElem("ImageType", &RetailItemImage::ImageType)};
};

struct RetailItemImageList {
    // An empty vector means a holder without items, while a holder that never came is an absent
    // optional in the parent. Code looking for images has to test the optional before it loops.
    std::vector<ExtraProductInfo::RetailItemImage> RetailItemImage;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("RetailItemImage", &RetailItemImageList::RetailItemImage)};
};

// A name and value pair in which either text may be absent. Nothing makes the names unique, so a
// lookup by Name may meet more than one entry.
struct Attribute {
    Text Name;
    Text Value;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("Name", &Attribute::Name), platform::XmlElem("Value", &Attribute::Value)};
};

struct AttributeList {
    std::vector<ExtraProductInfo::Attribute> Attribute;
    static constexpr auto xmlFields = std::tuple{platform::XmlList("Attribute", &AttributeList::Attribute)};
};

// From a RetailItemComm the attributes lie behind three optionals: AttributeGroupList, then
// AttributeGroup, then AttributeList, and only then comes the vector. Each has to be tested before
// the next is reached.
struct AttributeGroup {
    Text GroupName;
    std::optional<ExtraProductInfo::AttributeList> AttributeList;
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("GroupName", &AttributeGroup::GroupName),
                                                 platform::XmlElem("AttributeList", &AttributeGroup::AttributeList)};
};

// Keeps one group, but that group may carry many attributes, since the AttributeList inside it is
// a repeated holder.
struct AttributeGroupList {
    std::optional<ExtraProductInfo::AttributeGroup> AttributeGroup;
    static constexpr auto singleItem = platform::XmlElem("AttributeGroup", &AttributeGroupList::AttributeGroup);
};

struct RetailItemCustomerBenefit {
    Text CustomerBenefitText;
    int SortNo = 0;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("CustomerBenefitText", &RetailItemCustomerBenefit::CustomerBenefitText),
                   platform::XmlElem("SortNo", &RetailItemCustomerBenefit::SortNo)};
};

// These benefits repeat and are numbered by SortNo, while RetailItemLongBenefitList keeps a single
// record that has no number.
struct RetailItemCustomerBenefitList {
    std::vector<ExtraProductInfo::RetailItemCustomerBenefit> RetailItemCustomerBenefit;
    static constexpr auto xmlFields = std::tuple{
        platform::XmlList("RetailItemCustomerBenefit", &RetailItemCustomerBenefitList::RetailItemCustomerBenefit)};
};

struct RetailItemGoodToKnow {
    // Only a text, not an enumeration, so a value the code does not know is kept as it came, and a
    // comparison with a known one has to allow for an absent text too.
    Text GoodToKnowTypeNameEn;
    Text GoodToKnowText;
    int SortNo = 0;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("GoodToKnowTypeNameEn", &RetailItemGoodToKnow::GoodToKnowTypeNameEn),
                   platform::XmlElem("GoodToKnowText", &RetailItemGoodToKnow::GoodToKnowText),
                   platform::XmlElem("SortNo", &RetailItemGoodToKnow::SortNo)};
};

struct RetailItemGoodToKnowList {
    std::vector<ExtraProductInfo::RetailItemGoodToKnow> RetailItemGoodToKnow;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("RetailItemGoodToKnow", &RetailItemGoodToKnowList::RetailItemGoodToKnow)};
};

struct RetailItemEnvironmentText {
    Text EnvironmentText;
    int SortNo = 0;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("EnvironmentText", &RetailItemEnvironmentText::EnvironmentText),
                   platform::XmlElem("SortNo", &RetailItemEnvironmentText::SortNo)};
};

// The inner of two single-item holders in the environment branch; the outer is
// RetailItemCustomerEnvironmentList.
struct RetailItemEnvironmentTextList {
    std::optional<ExtraProductInfo::RetailItemEnvironmentText> RetailItemEnvironmentText;
    static constexpr auto singleItem =
        platform::XmlElem("RetailItemEnvironmentText", &RetailItemEnvironmentTextList::RetailItemEnvironmentText);
};

// SortNo here belongs to the environment entry and is separate from the SortNo of the text nested
// inside it.
struct RetailItemCustomerEnvironment {
    int SortNo = 0;
    std::optional<ExtraProductInfo::RetailItemEnvironmentTextList> RetailItemEnvironmentTextList;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("SortNo", &RetailItemCustomerEnvironment::SortNo),
                   platform::XmlElem("RetailItemEnvironmentTextList",
                                     &RetailItemCustomerEnvironment::RetailItemEnvironmentTextList)};
};

// With single-item holders at both levels, this branch gives at most one EnvironmentText: the
// first text of the first environment. Three environments of two texts each still leave one text,
// not six.
struct RetailItemCustomerEnvironmentList {
    std::optional<ExtraProductInfo::RetailItemCustomerEnvironment> RetailItemCustomerEnvironment;
    static constexpr auto singleItem = platform::XmlElem(
        "RetailItemCustomerEnvironment", &RetailItemCustomerEnvironmentList::RetailItemCustomerEnvironment);
};

// Pairs a part with its material. The two texts are read independently, so a material may come
// without a part name, and the code showing it has to cope with that.
struct RetailItemPartMaterial {
    Text PartText;
    Text MaterialText;
    int SortNo = 0;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("PartText", &RetailItemPartMaterial::PartText),
                   platform::XmlElem("MaterialText", &RetailItemPartMaterial::MaterialText),
                   platform::XmlElem("SortNo", &RetailItemPartMaterial::SortNo)};
};

struct RetailItemPartMaterialList {
    std::vector<ExtraProductInfo::RetailItemPartMaterial> RetailItemPartMaterial;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("RetailItemPartMaterial", &RetailItemPartMaterialList::RetailItemPartMaterial)};
};

// Materials are grouped twice. Two of these records with three parts each hold six part and
// material pairs, and SortNo exists at both levels, so a sort has to order the groups first and
// then the parts within each group.
struct RetailItemCustomerMaterial {
    int SortNo = 0;
    std::optional<ExtraProductInfo::RetailItemPartMaterialList> RetailItemPartMaterialList;
    static constexpr auto xmlFields = std::tuple{
        platform::XmlElem("SortNo", &RetailItemCustomerMaterial::SortNo),
        platform::XmlElem("RetailItemPartMaterialList", &RetailItemCustomerMaterial::RetailItemPartMaterialList)};
};

// Repeated here and again in RetailItemPartMaterialList, so nothing is cut to the first entry as
// it is in the environment branch.
struct RetailItemCustomerMaterialList {
    std::vector<ExtraProductInfo::RetailItemCustomerMaterial> RetailItemCustomerMaterial;
    static constexpr auto xmlFields = std::tuple{
        platform::XmlList("RetailItemCustomerMaterial", &RetailItemCustomerMaterialList::RetailItemCustomerMaterial)};
};

// One line of an instruction. Its SortNo orders it among the lines of the same
// RetailItemCareInstruction, not among those of the whole article.
struct RetailItemCareInstructionText {
    Text CareInstructionText;
    int SortNo = 0;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("CareInstructionText", &RetailItemCareInstructionText::CareInstructionText),
                   platform::XmlElem("SortNo", &RetailItemCareInstructionText::SortNo)};
};

struct RetailItemCareInstructionTextList {
    std::vector<ExtraProductInfo::RetailItemCareInstructionText> RetailItemCareInstructionText;
    static constexpr auto xmlFields = std::tuple{platform::XmlList(
        "RetailItemCareInstructionText", &RetailItemCareInstructionTextList::RetailItemCareInstructionText)};
};

// The header and the product type stand once for all the texts nested below them. The nested list
// is optional, so an instruction may have a header and no lines at all.
struct RetailItemCareInstruction {
    Text CareInstructionHeader;
    Text ProductTypeText;
    int SortNo = 0;
    std::optional<ExtraProductInfo::RetailItemCareInstructionTextList> RetailItemCareInstructionTextList;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("CareInstructionHeader", &RetailItemCareInstruction::CareInstructionHeader),
                   platform::XmlElem("ProductTypeText", &RetailItemCareInstruction::ProductTypeText),
                   platform::XmlElem("SortNo", &RetailItemCareInstruction::SortNo),
                   platform::XmlElem("RetailItemCareInstructionTextList",
                                     &RetailItemCareInstruction::RetailItemCareInstructionTextList)};
};

struct RetailItemCareInstructionList {
    std::vector<ExtraProductInfo::RetailItemCareInstruction> RetailItemCareInstruction;
    static constexpr auto xmlFields = std::tuple{
        platform::XmlList("RetailItemCareInstruction", &RetailItemCareInstructionList::RetailItemCareInstruction)};
};

// Four texts and no SortNo: its holder keeps only one record, so there is nothing to order.
struct RetailItemLongBenefit {
    Text LongBenefitSubject;
    Text LongBenefitHeader;
    Text LongBenefitName;
    Text LongBenefitText;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("LongBenefitSubject", &RetailItemLongBenefit::LongBenefitSubject),
                   platform::XmlElem("LongBenefitHeader", &RetailItemLongBenefit::LongBenefitHeader),
                   platform::XmlElem("LongBenefitName", &RetailItemLongBenefit::LongBenefitName),
                   platform::XmlElem("LongBenefitText", &RetailItemLongBenefit::LongBenefitText)};
};

struct RetailItemLongBenefitList {
    std::optional<ExtraProductInfo::RetailItemLongBenefit> RetailItemLongBenefit;
    static constexpr auto singleItem =
        platform::XmlElem("RetailItemLongBenefit", &RetailItemLongBenefitList::RetailItemLongBenefit);
};

// The measures form one flat list: an entry carries its ConsumerPackNumber as a text instead of
// being nested under a pack, so collecting the measures of one pack means comparing that text
// across the whole list.
struct RetailItemCommPackageMeasure {
    Text PackageMeasureType;
    // The metric and the imperial text are two separate elements. Neither is worked out from the
    // other, so one may be present without the other, and a caller wanting a fallback has to
    // provide it.
    Text PackageMeasureTextMetric;
    Text PackageMeasureTextImperial;
    int SortNo = 0;
    Text ConsumerPackNumber;
    static constexpr auto xmlFields = std::tuple{
        platform::XmlElem("PackageMeasureType", &RetailItemCommPackageMeasure::PackageMeasureType),
        platform::XmlElem("PackageMeasureTextMetric", &RetailItemCommPackageMeasure::PackageMeasureTextMetric),
        platform::XmlElem("PackageMeasureTextImperial", &RetailItemCommPackageMeasure::PackageMeasureTextImperial),
        platform::XmlElem("SortNo", &RetailItemCommPackageMeasure::SortNo),
        platform::XmlElem("ConsumerPackNumber", &RetailItemCommPackageMeasure::ConsumerPackNumber)};
};

struct RetailItemCommPackageMeasureList {
    std::vector<ExtraProductInfo::RetailItemCommPackageMeasure> RetailItemCommPackageMeasure;
    static constexpr auto xmlFields = std::tuple{platform::XmlList(
        "RetailItemCommPackageMeasure", &RetailItemCommPackageMeasureList::RetailItemCommPackageMeasure)};
};

// Same idea as RetailItemCommPackageMeasure, but its element names begin with ItemMeasure instead
// of PackageMeasure and it has no pack number, so the two records cannot stand in for each other.
struct RetailItemCommMeasure {
    Text ItemMeasureTypeName;
    Text ItemMeasureTextMetric;
    Text ItemMeasureTextImperial;
    int SortNo = 0;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("ItemMeasureTypeName", &RetailItemCommMeasure::ItemMeasureTypeName),
                   platform::XmlElem("ItemMeasureTextMetric", &RetailItemCommMeasure::ItemMeasureTextMetric),
                   platform::XmlElem("ItemMeasureTextImperial", &RetailItemCommMeasure::ItemMeasureTextImperial),
                   platform::XmlElem("SortNo", &RetailItemCommMeasure::SortNo)};
};

struct RetailItemCommMeasureList {
    std::vector<ExtraProductInfo::RetailItemCommMeasure> RetailItemCommMeasure;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("RetailItemCommMeasure", &RetailItemCommMeasureList::RetailItemCommMeasure)};
};

// Used both for the article itself and for each of its children, through the same list type.
struct RetailItemCommAttachment {
    Text AttachmentType;
    Text AttachmentUrl;
    int SortNo = 0;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("AttachmentType", &RetailItemCommAttachment::AttachmentType),
                   platform::XmlElem("AttachmentUrl", &RetailItemCommAttachment::AttachmentUrl),
                   platform::XmlElem("SortNo", &RetailItemCommAttachment::SortNo)};
};

struct RetailItemCommAttachmentList {
    std::vector<ExtraProductInfo::RetailItemCommAttachment> RetailItemCommAttachment;
    static constexpr auto xmlFields = std::tuple{
        platform::XmlList("RetailItemCommAttachment", &RetailItemCommAttachmentList::RetailItemCommAttachment)};
};

// A child carries its own package measures, images and attachments in the same holder types as the
// article, but no prices, no materials and no children of its own, so the nesting ends after one
// level.
struct RetailItemCommChild {
    // 0 stands for a missing element as well as for a written 0. Multiplying without a test loses
    // the child: a missing quantity times 2 packages gives 0 packages.
    int Quantity = 0;
    Text ItemNo;
    Text ItemNoGlobal;
    Text ItemType;
    Text ItemUrl;
    Text ProductName;
    Text ProductNameGlobal;
    Text ProductTypeName;
    // An int here, while the field of the same name in RetailItemComm is an optional text, so
    // copying between the two needs a conversion.
    int ItemNumberOfPackages = 0;
    std::optional<ExtraProductInfo::RetailItemCommPackageMeasureList> RetailItemCommPackageMeasureList;
    std::optional<ExtraProductInfo::RetailItemImageList> RetailItemImageList;
    std::optional<ExtraProductInfo::RetailItemCommAttachmentList> RetailItemCommAttachmentList;
    static constexpr auto xmlFields = std::tuple{
        platform::XmlElem("Quantity", &RetailItemCommChild::Quantity),
        platform::XmlElem("ItemNo", &RetailItemCommChild::ItemNo),
        platform::XmlElem("ItemNoGlobal", &RetailItemCommChild::ItemNoGlobal),
        platform::XmlElem("ItemType", &RetailItemCommChild::ItemType),
        platform::XmlElem("ItemUrl", &RetailItemCommChild::ItemUrl),
        platform::XmlElem("ProductName", &RetailItemCommChild::ProductName),
        platform::XmlElem("ProductNameGlobal", &RetailItemCommChild::ProductNameGlobal),
        platform::XmlElem("ProductTypeName", &RetailItemCommChild::ProductTypeName),
        platform::XmlElem("ItemNumberOfPackages", &RetailItemCommChild::ItemNumberOfPackages),
        platform::XmlElem("RetailItemCommPackageMeasureList", &RetailItemCommChild::RetailItemCommPackageMeasureList),
        platform::XmlElem("RetailItemImageList", &RetailItemCommChild::RetailItemImageList),
        platform::XmlElem("RetailItemCommAttachmentList", &RetailItemCommChild::RetailItemCommAttachmentList)};
};

struct RetailItemCommChildList {
    std::vector<ExtraProductInfo::RetailItemCommChild> RetailItemCommChild;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("RetailItemCommChild", &RetailItemCommChildList::RetailItemCommChild)};
};

struct Catalog {
    Text CatalogId;
    Text CatalogName;
    Text CatalogUrl;
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("CatalogId", &Catalog::CatalogId),
                                                 platform::XmlElem("CatalogName", &Catalog::CatalogName),
                                                 platform::XmlElem("CatalogUrl", &Catalog::CatalogUrl)};
};

// An element within a catalogue. CatalogElementRelation has the same id, type, name and url fields
// but is a separate type, so a change to these four usually concerns both.
struct CatalogElement {
    Text CatalogElementId;
    Text CatalogElementType;
    Text CatalogElementName;
    Text CatalogElementUrl;
    Text PreferredImageType;  // its element is "preferredImageType"
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("CatalogElementId", &CatalogElement::CatalogElementId),
                   platform::XmlElem("CatalogElementType", &CatalogElement::CatalogElementType),
                   platform::XmlElem("CatalogElementName", &CatalogElement::CatalogElementName),
                   platform::XmlElem("CatalogElementUrl", &CatalogElement::CatalogElementUrl),
                   platform::XmlElem("preferredImageType", &CatalogElement::PreferredImageType)};
};

struct CatalogElementList {
    std::vector<ExtraProductInfo::CatalogElement> CatalogElement;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("CatalogElement", &CatalogElementList::CatalogElement)};
};

// Pairs one catalogue with the elements in it. "No elements" has two forms, an absent
// CatalogElementList and one with an empty vector, and both may have to be treated alike.
struct CatalogRef {
    std::optional<ExtraProductInfo::Catalog> Catalog;
    std::optional<ExtraProductInfo::CatalogElementList> CatalogElementList;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("Catalog", &CatalogRef::Catalog),
                   platform::XmlElem("CatalogElementList", &CatalogRef::CatalogElementList)};
};

// Part of both XML documents, so an article and a product group give their catalogue places in the
// same form.
struct CatalogRefList {
    std::vector<ExtraProductInfo::CatalogRef> CatalogRef;
    static constexpr auto xmlFields = std::tuple{platform::XmlList("CatalogRef", &CatalogRefList::CatalogRef)};
};

struct SortRelevance {
    int SortNo = 0;
    Text SortType;
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("SortNo", &SortRelevance::SortNo),
                                                 platform::XmlElem("SortType", &SortRelevance::SortType)};
};

// Reached only through CatalogElementRelation, and cut to one entry: a relation with several
// SortType values keeps just the first.
struct SortRelevanceList {
    std::optional<ExtraProductInfo::SortRelevance> SortRelevance;
    static constexpr auto singleItem = platform::XmlElem("SortRelevance", &SortRelevanceList::SortRelevance);
};

// Holds the fields of the related element directly instead of nesting a CatalogElement, and has no
// preferred image type. Code written for a CatalogElement needs the values copied over.
struct CatalogElementRelation {
    Text CatalogElementRelationType;
    Text CatalogElementRelationSemantic;
    Text CatalogElementId;
    Text CatalogElementType;
    Text CatalogElementName;
    Text CatalogElementUrl;
    // The relation has no SortNo of its own. The number is at SortRelevanceList, then
    // SortRelevance, then SortNo, with two optionals to test on the way; treating a missing one as
    // 0 puts it level with relations that are really numbered 0.
    std::optional<ExtraProductInfo::SortRelevanceList> SortRelevanceList;
    static constexpr auto xmlFields = std::tuple{
        platform::XmlElem("CatalogElementRelationType", &CatalogElementRelation::CatalogElementRelationType),
        platform::XmlElem("CatalogElementRelationSemantic", &CatalogElementRelation::CatalogElementRelationSemantic),
        platform::XmlElem("CatalogElementId", &CatalogElementRelation::CatalogElementId),
        platform::XmlElem("CatalogElementType", &CatalogElementRelation::CatalogElementType),
        platform::XmlElem("CatalogElementName", &CatalogElementRelation::CatalogElementName),
        platform::XmlElem("CatalogElementUrl", &CatalogElementRelation::CatalogElementUrl),
        platform::XmlElem("SortRelevanceList", &CatalogElementRelation::SortRelevanceList)};
};

struct CatalogElementRelationList {
    std::vector<ExtraProductInfo::CatalogElementRelation> CatalogElementRelation;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("CatalogElementRelation", &CatalogElementRelationList::CatalogElementRelation)};
};

// Times and limits are kept as texts. LeadTimeMin and LeadTimeMax need LeadTimeDateTimeUnitType to
// mean anything, since 3 may count different units, and nothing here checks that the smaller one
// comes first.
struct IndicativeLeadTime {
    Text LeadTimeType;
    Text LeadTimeDateTimeUnitType;
    Text LeadTimeMin;
    Text LeadTimeMax;
    Text ReliabilityCode;
    Text UpdateDateTime;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("LeadTimeType", &IndicativeLeadTime::LeadTimeType),
                   platform::XmlElem("LeadTimeDateTimeUnitType", &IndicativeLeadTime::LeadTimeDateTimeUnitType),
                   platform::XmlElem("LeadTimeMin", &IndicativeLeadTime::LeadTimeMin),
                   platform::XmlElem("LeadTimeMax", &IndicativeLeadTime::LeadTimeMax),
                   platform::XmlElem("ReliabilityCode", &IndicativeLeadTime::ReliabilityCode),
                   platform::XmlElem("UpdateDateTime", &IndicativeLeadTime::UpdateDateTime)};
};

struct HomeDeliveryAvailability {
    std::optional<ExtraProductInfo::IndicativeLeadTime> IndicativeLeadTime;
    // A text and not a bool, unlike the flags of RetailItemComm. Testing the optional only asks
    // whether the element came, so a text of "false" would pass as true; compare the contents
    // instead.
    Text IsOutOfStockForHomeDelivery;
    Text ApproachingEndDateSale;
    static constexpr auto xmlFields = std::tuple{
        platform::XmlElem("IndicativeLeadTime", &HomeDeliveryAvailability::IndicativeLeadTime),
        platform::XmlElem("IsOutOfStockForHomeDelivery", &HomeDeliveryAvailability::IsOutOfStockForHomeDelivery),
        platform::XmlElem("ApproachingEndDateSale", &HomeDeliveryAvailability::ApproachingEndDateSale)};
};

// Kept by two holders with different rules: ItemRefList takes one of them and GPRCommItemRefList
// takes them all.
struct ItemRef {
    Text ItemNo;
    Text ItemType;
    Text ItemUrl;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("ItemNo", &ItemRef::ItemNo), platform::XmlElem("ItemType", &ItemRef::ItemType),
                   platform::XmlElem("ItemUrl", &ItemRef::ItemUrl)};
};

// The single form, used below a selection value. Using it where a whole group's items are listed
// would drop all but the first.
struct ItemRefList {
    std::optional<ExtraProductInfo::ItemRef> ItemRef;
    static constexpr auto singleItem = platform::XmlElem("ItemRef", &ItemRefList::ItemRef);
};

// The item element is spelled "Critera", its holder "Criteria", as the service writes them.
struct GPRCommSelectionCriteraValue {
    Text SelectionCriteriaValue;
    // Since this holder takes a single item, a selection value points to at most one article.
    std::optional<ExtraProductInfo::ItemRefList> ItemRefList;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("SelectionCriteriaValue", &GPRCommSelectionCriteraValue::SelectionCriteriaValue),
                   platform::XmlElem("ItemRefList", &GPRCommSelectionCriteraValue::ItemRefList)};
};

struct GPRCommSelectionCriteriaValueList {
    std::vector<ExtraProductInfo::GPRCommSelectionCriteraValue> GPRCommSelectionCriteraValue;
    // The element name is matched by its text, so putting the usual spelling here would leave the
    // values unmatched and the vector empty.
    static constexpr auto xmlFields = std::tuple{platform::XmlList(
        "GPRCommSelectionCriteraValue", &GPRCommSelectionCriteriaValueList::GPRCommSelectionCriteraValue)};
};

// One criterion with its values nested below it. Two criteria of three values each give six value
// records, grouped by criterion; the combinations of values are not listed as such.
struct GPRCommSelectionCriteria {
    Text SelectionCriteriaCode;
    Text SelectionCriteriaName;
    int SortNo = 0;
    std::optional<ExtraProductInfo::GPRCommSelectionCriteriaValueList> GPRCommSelectionCriteriaValueList;
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("SelectionCriteriaCode", &GPRCommSelectionCriteria::SelectionCriteriaCode),
                   platform::XmlElem("SelectionCriteriaName", &GPRCommSelectionCriteria::SelectionCriteriaName),
                   platform::XmlElem("SortNo", &GPRCommSelectionCriteria::SortNo),
                   platform::XmlElem("GPRCommSelectionCriteriaValueList",
                                     &GPRCommSelectionCriteria::GPRCommSelectionCriteriaValueList)};
};

struct GPRCommSelectionCriteriaList {
    std::vector<ExtraProductInfo::GPRCommSelectionCriteria> GPRCommSelectionCriteria;
    static constexpr auto xmlFields = std::tuple{
        platform::XmlList("GPRCommSelectionCriteria", &GPRCommSelectionCriteriaList::GPRCommSelectionCriteria)};
};

// The repeated form of ItemRefList, holding the same ItemRef records in a vector. It belongs to
// GenericProductCommunication directly and not to a selection value.
struct GPRCommItemRefList {
    std::vector<ExtraProductInfo::ItemRef> ItemRef;
    static constexpr auto xmlFields = std::tuple{platform::XmlList("ItemRef", &GPRCommItemRefList::ItemRef)};
};

// ---- the alternative product service (JSON) ----

// Any JSON value, kept as its compact text.
struct AnyJson {
    // Held as a string, so the record owns its value and can outlive the document it was read
    // from. In a new record the string is empty, which is not JSON: Indented gives "" for it and
    // the codec writes null.
    std::string json;
    // The value as indented text, two blanks a level, "name": value; "" when it does not parse.
    std::string Indented() const;
};

// Stock of one store as the service reports it. A Status of 0 may also mean that the key was
// missing.
struct StoreStock {
    Text StoreCode;
    Text StoreTitle;
    int Status = 0;
    // JSON records use a table called fields made of platform::Field, where the XML records use
    // xmlFields and XmlElem. The rule about order is the same: the fields come first.
    static constexpr auto fields = std::tuple{platform::Field("StoreCode", &StoreStock::StoreCode),
                                              platform::Field("StoreTitle", &StoreStock::StoreTitle),
                                              platform::Field("Status", &StoreStock::Status)};
};

struct Color {
    // This field hides the alias Text for the rest of the struct, so SprCode and ThumbnailPicture
    // need the qualified type as well: a plain "Text SprCode" below this line would name the field
    // and not compile. Size and Quantitie follow the same pattern.
    ExtraProductInfo::Text Text;
    int Value = 0;
    ExtraProductInfo::Text SprCode;
    ExtraProductInfo::Text ThumbnailPicture;
    static constexpr auto fields = std::tuple{
        platform::Field("Text", &Color::Text), platform::Field("Value", &Color::Value),
        platform::Field("SprCode", &Color::SprCode), platform::Field("ThumbnailPicture", &Color::ThumbnailPicture)};
};

// Has the same fields as Quantitie, and those of Color without the picture. They stay separate
// types, so an entry of one list in ProductUnit cannot be put into another by mistake.
struct Size {
    ExtraProductInfo::Text Text;
    int Value = 0;
    ExtraProductInfo::Text SprCode;
    static constexpr auto fields =
        std::tuple{platform::Field("Text", &Size::Text), platform::Field("Value", &Size::Value),
                   platform::Field("SprCode", &Size::SprCode)};
};

// The name of this type never appears in the JSON, because the items of an array have no name
// there. Only the key "Quantities" in ProductUnit matters to the service.
struct Quantitie {
    ExtraProductInfo::Text Text;
    int Value = 0;
    ExtraProductInfo::Text SprCode;
    static constexpr auto fields =
        std::tuple{platform::Field("Text", &Quantitie::Text), platform::Field("Value", &Quantitie::Value),
                   platform::Field("SprCode", &Quantitie::SprCode)};
};

// Each list is an optional vector, so a list that did not come can be told from one that came
// empty. Test the optional first and then whether the vector has entries.
struct ProductUnit {
    std::optional<std::vector<ExtraProductInfo::Color>> Colors;
    std::optional<std::vector<ExtraProductInfo::Size>> Sizes;
    std::optional<std::vector<Quantitie>> Quantities;
    static constexpr auto fields =
        std::tuple{platform::Field("Colors", &ProductUnit::Colors), platform::Field("Sizes", &ProductUnit::Sizes),
                   platform::Field("Quantities", &ProductUnit::Quantities)};
};

// One flat record with numbers, flags and texts side by side. Its numbers and flags cannot show
// that a key was missing, whereas its texts and nested records can.
struct Product {
    int ProductCampaignStatus = 0;
    int Id = 0;
    Text SprCode;
    bool IsNew = false;
    bool IsELP = false;
    bool IsUTG = false;
    bool IsAssembled = false;
    bool IsSellable = false;
    bool IsSpr = false;
    // An int among bools. Any value other than 0 counts as true in a condition, but comparing it
    // with true matches 1 alone.
    int IsLogo = 0;
    bool IsSeries = false;
    // Five numbered keys instead of an array, each optional by itself. Code gathering them has to
    // step over gaps: with Image1 and Image3 present and Image2 absent there are two pictures, and
    // stopping at the first gap would find one.
    Text Image1;
    Text Image2;
    Text Image3;
    Text Image4;
    Text Image5;
    Text Detail;
    Text MaterialDetail;
    Text ManualDetail;
    Text GoodToKnowDetail;
    Text DimensionsDetail;
    int Guarantee = 0;
    // Both prices are optional texts, as in RetailItemCommPrice, so a conversion to that record
    // can pass them on without going through a number.
    Text FirstPrice;
    Text LastPrice;
    int StockCount = 0;
    // Family, function, colour, size and style each come as an int id with a text beside it. An id
    // of 0 may just mean a missing key, and the text being present does not prove that the id was.
    int FamilyId = 0;
    Text Family;
    int FunctionId = 0;
    Text Function;
    int ColorId = 0;
    // Inside Product the names Color and Size mean these text fields and hide the structs of the
    // same names, which are reached through ProductUnits.
    Text Color;
    int SizeId = 0;
    Text Size;
    int StyleId = 0;
    Text Style;
    Text EnergyTypeName;
    Text EnergyClass;
    Text EnergyConsumption;
    bool IsCrossPriceVisible = false;
    // Read from its own key, apart from StockCount and from the entries of StoreStocks. Nothing
    // here keeps the three in step.
    int Stock = 0;
    std::optional<std::vector<StoreStock>> StoreStocks;
    // Taken as raw JSON, so this codec accepts it whatever its shape; anyone needing a value
    // inside has to parse the text again.
    std::optional<AnyJson> Assemblies;
    std::optional<ProductUnit> ProductUnits;

    // Each line joins a key to a member by hand, and the compiler checks only that the member
    // exists. Joining "IsNew" to &Product::IsSpr would still compile, since both are bool, and
    // would put the flag in the wrong place. A new field needs its line here, or the table does
    // not cover it.
    static constexpr auto fields = std::tuple{
        platform::Field("ProductCampaignStatus", &Product::ProductCampaignStatus),
        platform::Field("Id", &Product::Id),
        platform::Field("SprCode", &Product::SprCode),
        platform::Field("IsNew", &Product::IsNew),
        platform::Field("IsELP", &Product::IsELP),
        platform::Field("IsUTG", &Product::IsUTG),
        platform::Field("IsAssembled", &Product::IsAssembled),
        platform::Field("IsSellable", &Product::IsSellable),
        platform::Field("IsSpr", &Product::IsSpr),
        platform::Field("IsLogo", &Product::IsLogo),
        platform::Field("IsSeries", &Product::IsSeries),
        platform::Field("Image1", &Product::Image1),
        platform::Field("Image2", &Product::Image2),
        platform::Field("Image3", &Product::Image3),
        platform::Field("Image4", &Product::Image4),
        platform::Field("Image5", &Product::Image5),
        platform::Field("Detail", &Product::Detail),
        platform::Field("MaterialDetail", &Product::MaterialDetail),
        platform::Field("ManualDetail", &Product::ManualDetail),
        platform::Field("GoodToKnowDetail", &Product::GoodToKnowDetail),
        platform::Field("DimensionsDetail", &Product::DimensionsDetail),
        platform::Field("Guarantee", &Product::Guarantee),
        platform::Field("FirstPrice", &Product::FirstPrice),
        platform::Field("LastPrice", &Product::LastPrice),
        platform::Field("StockCount", &Product::StockCount),
        platform::Field("FamilyId", &Product::FamilyId),
        platform::Field("Family", &Product::Family),
        platform::Field("FunctionId", &Product::FunctionId),
        platform::Field("Function", &Product::Function),
        platform::Field("ColorId", &Product::ColorId),
        platform::Field("Color", &Product::Color),
        platform::Field("SizeId", &Product::SizeId),
        platform::Field("Size", &Product::Size),
        platform::Field("StyleId", &Product::StyleId),
        platform::Field("Style", &Product::Style),
        platform::Field("EnergyTypeName", &Product::EnergyTypeName),
        platform::Field("EnergyClass", &Product::EnergyClass),
        platform::Field("EnergyConsumption", &Product::EnergyConsumption),
        platform::Field("IsCrossPriceVisible", &Product::IsCrossPriceVisible),
        platform::Field("Stock", &Product::Stock),
        platform::Field("StoreStocks", &Product::StoreStocks),
        platform::Field("Assemblies", &Product::Assemblies),
        platform::Field("ProductUnits", &Product::ProductUnits),
    };
};

struct ProductInfoResult {
    // The type allows an answer without a product, so test this before using or converting it.
    std::optional<ExtraProductInfo::Product> Product;
    // Units may stand here beside the product or inside Product::ProductUnits. The two are
    // separate fields and neither fills the other, so the code using them has to choose which one
    // counts.
    std::optional<ProductUnit> ProductUnits;
    static constexpr auto fields = std::tuple{platform::Field("Product", &ProductInfoResult::Product),
                                              platform::Field("ProductUnits", &ProductInfoResult::ProductUnits)};
};

// ---- the two documents ----

struct RetailItemComm {
    // Only document types carry a root name. A nested record gets its element name from the table
    // of its parent, which is why the same record can appear under more than one parent.
    static constexpr std::string_view xmlRootName = "RetailItemComm";
    // The leading slash is part of this text, so a namespace root that itself ended in a slash
    // would give two in a row. Namespaces are compared as plain text, and such a name would not
    // match.
    static constexpr std::string_view xmlNamespaceBelowRoot = "/cem/qorb/RetailItemCommunicationService/2.0/";

    Text ItemNo;
    Text ItemNoGlobal;
    Text ItemType;
    Text ProductName;
    Text ProductNameGlobal;
    Text ProductTypeName;
    Text ProductTypeNameGlobal;
    Text ValidDesignText;
    // These flags are plain bools, so false covers both a written false and a missing element.
    bool OnlineSellable = false;
    bool OnlineRange = false;
    bool BreathTakingItem = false;
    Text ItemUnitCode;
    // An optional text here but an int in RetailItemCommChild.
    Text ItemNumberOfPackages;
    Text AssemblyCode;
    Text DesignerNameComm;
    std::optional<ExtraProductInfo::GlobalisationContext> GlobalisationContext;
    std::optional<ExtraProductInfo::ClassUnitKey> ClassUnitKey;
    // Reading a price takes three tests: this optional, the RetailItemCommPrice inside it, and
    // then the Price text. Dereferencing an empty optional is undefined behaviour and not an
    // exception.
    std::optional<ExtraProductInfo::RetailItemCommPriceList> RetailItemCommPriceList;
    std::optional<ExtraProductInfo::RetailItemImageList> RetailItemImageList;
    std::optional<ExtraProductInfo::AttributeGroupList> AttributeGroupList;
    std::optional<ExtraProductInfo::RetailItemCustomerBenefitList> RetailItemCustomerBenefitList;
    std::optional<ExtraProductInfo::RetailItemGoodToKnowList> RetailItemGoodToKnowList;
    std::optional<ExtraProductInfo::RetailItemCustomerEnvironmentList> RetailItemCustomerEnvironmentList;
    std::optional<ExtraProductInfo::RetailItemCustomerMaterialList> RetailItemCustomerMaterialList;
    std::optional<ExtraProductInfo::RetailItemLongBenefitList> RetailItemLongBenefitList;
    std::optional<ExtraProductInfo::RetailItemCommPackageMeasureList> RetailItemCommPackageMeasureList;
    std::optional<ExtraProductInfo::RetailItemCommMeasureList> RetailItemCommMeasureList;
    // The children are held by value, so copying a RetailItemComm copies each child with its
    // images and attachments. Passing a RetailItemCommPtr avoids that.
    std::optional<ExtraProductInfo::RetailItemCommChildList> RetailItemCommChildList;
    std::optional<ExtraProductInfo::CatalogRefList> CatalogRefList;
    std::optional<ExtraProductInfo::RetailItemCommAttachmentList> RetailItemCommAttachmentList;
    Text ItemMeasureReferenceTextMetric;
    Text ItemMeasureReferenceTextImperial;
    std::optional<ExtraProductInfo::CatalogElementRelationList> CatalogElementRelationList;
    std::optional<ExtraProductInfo::HomeDeliveryAvailability> HomeDeliveryAvailability;
    // The root's "xmlns:ns2" declaration as it came. Written back as an attribute, so a document written
    // from a record declares its own namespace under another prefix.
    Text Ns2;
    std::optional<ExtraProductInfo::RetailItemCareInstructionList> RetailItemCareInstructionList;
    // Filled only by the conversion of an alternative-service answer; not part of the XML form.
    std::optional<ProductUnit> ProductUnits;

    // Ns2 is the one attribute; every other entry is a child element. ProductUnits has no entry,
    // and ProductUnit has only a JSON table, so a converted record that is written as XML and read
    // back comes out without its units.
    static constexpr auto xmlFields = std::tuple{
        platform::XmlAttr("xmlns:ns2", &RetailItemComm::Ns2),
        platform::XmlElem("ItemNo", &RetailItemComm::ItemNo),
        platform::XmlElem("ItemNoGlobal", &RetailItemComm::ItemNoGlobal),
        platform::XmlElem("ItemType", &RetailItemComm::ItemType),
        platform::XmlElem("ProductName", &RetailItemComm::ProductName),
        platform::XmlElem("ProductNameGlobal", &RetailItemComm::ProductNameGlobal),
        platform::XmlElem("ProductTypeName", &RetailItemComm::ProductTypeName),
        platform::XmlElem("ProductTypeNameGlobal", &RetailItemComm::ProductTypeNameGlobal),
        platform::XmlElem("ValidDesignText", &RetailItemComm::ValidDesignText),
        platform::XmlElem("OnlineSellable", &RetailItemComm::OnlineSellable),
        platform::XmlElem("OnlineRange", &RetailItemComm::OnlineRange),
        platform::XmlElem("BreathTakingItem", &RetailItemComm::BreathTakingItem),
        platform::XmlElem("ItemUnitCode", &RetailItemComm::ItemUnitCode),
        platform::XmlElem("ItemNumberOfPackages", &RetailItemComm::ItemNumberOfPackages),
        platform::XmlElem("AssemblyCode", &RetailItemComm::AssemblyCode),
        platform::XmlElem("DesignerNameComm", &RetailItemComm::DesignerNameComm),
        platform::XmlElem("GlobalisationContext", &RetailItemComm::GlobalisationContext),
        platform::XmlElem("ClassUnitKey", &RetailItemComm::ClassUnitKey),
        platform::XmlElem("RetailItemCommPriceList", &RetailItemComm::RetailItemCommPriceList),
        platform::XmlElem("RetailItemImageList", &RetailItemComm::RetailItemImageList),
        platform::XmlElem("AttributeGroupList", &RetailItemComm::AttributeGroupList),
        platform::XmlElem("RetailItemCustomerBenefitList", &RetailItemComm::RetailItemCustomerBenefitList),
        platform::XmlElem("RetailItemGoodToKnowList", &RetailItemComm::RetailItemGoodToKnowList),
        platform::XmlElem("RetailItemCustomerEnvironmentList", &RetailItemComm::RetailItemCustomerEnvironmentList),
        platform::XmlElem("RetailItemCustomerMaterialList", &RetailItemComm::RetailItemCustomerMaterialList),
        platform::XmlElem("RetailItemLongBenefitList", &RetailItemComm::RetailItemLongBenefitList),
        platform::XmlElem("RetailItemCommPackageMeasureList", &RetailItemComm::RetailItemCommPackageMeasureList),
        platform::XmlElem("RetailItemCommMeasureList", &RetailItemComm::RetailItemCommMeasureList),
        platform::XmlElem("RetailItemCommChildList", &RetailItemComm::RetailItemCommChildList),
        platform::XmlElem("CatalogRefList", &RetailItemComm::CatalogRefList),
        platform::XmlElem("RetailItemCommAttachmentList", &RetailItemComm::RetailItemCommAttachmentList),
        platform::XmlElem("ItemMeasureReferenceTextMetric", &RetailItemComm::ItemMeasureReferenceTextMetric),
        platform::XmlElem("ItemMeasureReferenceTextImperial", &RetailItemComm::ItemMeasureReferenceTextImperial),
        platform::XmlElem("CatalogElementRelationList", &RetailItemComm::CatalogElementRelationList),
        platform::XmlElem("HomeDeliveryAvailability", &RetailItemComm::HomeDeliveryAvailability),
        platform::XmlElem("RetailItemCareInstructionList", &RetailItemComm::RetailItemCareInstructionList)};
};

struct GenericProductCommunication {
    static constexpr std::string_view xmlRootName = "GenericProductCommunication";
    // Both the service name and the version differ from those of RetailItemComm, 1.0 against 2.0,
    // so the two documents have different namespaces although they share several records.
    static constexpr std::string_view xmlNamespaceBelowRoot = "/cem/qorb/GenericProductCommunicationService/1.0/";

    Text GenericProductNo;
    std::optional<ExtraProductInfo::GlobalisationContext> GlobalisationContext;
    std::optional<ExtraProductInfo::ClassUnitKey> ClassUnitKey;
    Text ProductName;
    Text ProductTypeName;
    // Items can be referred to from two places in this document: one per selection value in this
    // branch, and as a flat list in GPRCommItemRefList. Nothing here checks that the two agree.
    std::optional<ExtraProductInfo::GPRCommSelectionCriteriaList> GPRCommSelectionCriteriaList;
    std::optional<ExtraProductInfo::GPRCommItemRefList> GPRCommItemRefList;
    std::optional<ExtraProductInfo::CatalogRefList> CatalogRefList;

    // Has no counterpart to Ns2, so a prefix declaration on this root is not kept in the record.
    static constexpr auto xmlFields = std::tuple{
        platform::XmlElem("GenericProductNo", &GenericProductCommunication::GenericProductNo),
        platform::XmlElem("GlobalisationContext", &GenericProductCommunication::GlobalisationContext),
        platform::XmlElem("ClassUnitKey", &GenericProductCommunication::ClassUnitKey),
        platform::XmlElem("ProductName", &GenericProductCommunication::ProductName),
        platform::XmlElem("ProductTypeName", &GenericProductCommunication::ProductTypeName),
        platform::XmlElem("GPRCommSelectionCriteriaList", &GenericProductCommunication::GPRCommSelectionCriteriaList),
        platform::XmlElem("GPRCommItemRefList", &GenericProductCommunication::GPRCommItemRefList),
        platform::XmlElem("CatalogRefList", &GenericProductCommunication::CatalogRefList)};
};

using RetailItemCommPtr = std::shared_ptr<RetailItemComm>;
using GenericProductCommunicationPtr = std::shared_ptr<GenericProductCommunication>;

}  // namespace zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo

namespace platform {

// Single-item holders: the first item element is read, later ones are skipped.
template <zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::SingleItemHolder T>
struct XmlCodec<T> {
    // Goes through the children of the holder and fills the one optional field. When no child
    // fits, the field is not touched, so it stays absent in a new record.
    static bool Read(XmlNode node, T& out, std::string& error) {
        const auto& f = T::singleItem;
        bool found = false;
        return node.ForEachChild([&](XmlNode child) {
            // Returning true for a child that does not fit lets the walk go on. The name alone is
            // not enough: a child with the right local name but in a namespace is passed over as
            // well, and it does not use up the one place.
            if (found || child.LocalName() != f.name || !child.NamespaceUri().empty()) return true;
            // Set before the item is read, so the first fitting child takes the place whatever its
            // contents. With the items A, B, C only A is read; B and C stop at the test above.
            found = true;
            // emplace creates the record before its contents are read, so an item element with
            // nothing in it still gives a present record with default fields. A failed read is
            // passed on as the callback's result, with the details in error.
            return xml_detail::ReadElement(child, (out.*(f.member)).emplace(), error);
        });
    }
    static void Write(XmlOut& node, const T& value) {
        const auto& f = T::singleItem;
        const auto& item = value.*(f.member);
        // A holder without an item adds no child, so the field is still absent in what is written
        // and no empty item is made up.
        if (!item) return;
        // The child is made only after the test above, since creating it earlier would leave an
        // empty item element behind.
        XmlOut child = node.Child(f.name);
        xml_detail::XmlWriteScope scope{{}, node};  // items hold no namespaced elements
        xml_detail::WriteElement(child, *item, scope);
    }
};

// Has to be declared before anything uses the JSON codec of AnyJson, as Product does through
// Assemblies. C++ requires a specialisation to come before the first use that would otherwise
// instantiate the general template.
template <>
struct JsonCodec<zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::AnyJson> {
    // With all template arguments fixed these are ordinary functions, so their bodies are in
    // RetailItemRecords.cpp and are defined once there.
    static bool Read(JsonValue v, zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::AnyJson& out,
                     JsonReadError& err);
    static void Write(JsonWriter& w, const zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::AnyJson& value);
};

}  // namespace platform

// Compiled once, in RetailItemRecords.cpp.
PLATFORM_XML_EXTERN(zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::RetailItemComm);
PLATFORM_XML_EXTERN(zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::GenericProductCommunication);
// One line for the root of the JSON tree. A further document type needs a line of this kind here
// and the matching INSTANTIATE line in RetailItemRecords.cpp; with only the first, its code would
// be declared as compiled elsewhere and be missing when linking.
PLATFORM_JSON_EXTERN(zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::ProductInfoResult);
