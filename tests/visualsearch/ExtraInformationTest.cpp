/*
 * Checks the rich text that a product record is turned into: key features, attachments,
 * environment, good to know and care, plus a few small formatting helpers. Record supplies a
 * filled product that tests use whole or strip down, and Key stands in for the translation lookup
 * by giving back the key in brackets. The expected strings are compared with their tags, blank
 * lines and stray spaces, so a change in spacing or section order shows up here.
 */
#include "visualsearch/ExtraInformation.h"

#include "catalogue/RetailItemRecords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace R = zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo;
using zelto::ExtraInformation;

// Keys stand for themselves, so the tests read the format around them.
std::string Key(const std::string& key) {
    // This text needs its placeholder, because ArticleLine puts the number in its place. The
    // package section drops the placeholder instead and keeps the space before it, which is why
    // "Article :" appears there.
    if (key == "extra_details_article") return "Article <article number>";
    return "[" + key + "]";
}

R::RetailItemComm Record() {
    R::RetailItemComm r;
    r.ProductName = "LUNA";
    // The trailing space is deliberate input: the type line trims it, while package titles and
    // link texts carry it through.
    r.ProductTypeName = "shelf unit ";
    r.ValidDesignText = "white";
    r.ItemNo = "123.456.78";
    r.ItemNumberOfPackages = "1";
    r.RetailItemCustomerBenefitList.emplace();
    // The order numbers run against the list order, and one text is padded. B, with 1, has to come
    // first and also serves as the description; A follows without its spaces.
    r.RetailItemCustomerBenefitList->RetailItemCustomerBenefit = {{" A ", 2}, {"B", 1}};
    r.RetailItemCommMeasureList.emplace();
    // Name, metric text, imperial text, then the order number; the flag given to Build picks one
    // of the two texts.
    r.RetailItemCommMeasureList->RetailItemCommMeasure = {{"Width", "80 cm", "31 1/2 \"", 1}};
    r.RetailItemCommPackageMeasureList.emplace();
    R::RetailItemCommPackageMeasure weight;
    weight.PackageMeasureType = "GROSS_WEIGHT";
    weight.PackageMeasureTextMetric = "12 kg";
    weight.PackageMeasureTextImperial = "26 lb";
    r.RetailItemCommPackageMeasureList->RetailItemCommPackageMeasure = {weight};
    r.RetailItemCommAttachmentList.emplace();
    R::RetailItemCommAttachment manual, other;
    manual.AttachmentType = "MANUAL";
    manual.AttachmentUrl = "/m.pdf";
    // An attachment type that belongs to no section, to show that it is left out instead of listed
    // under a wrong heading.
    other.AttachmentType = "PICTURE";
    other.AttachmentUrl = "/p.jpg";
    r.RetailItemCommAttachmentList->RetailItemCommAttachment = {manual, other};
    return r;
}

TEST(ExtraInformationTest, ARecordGivesItsSectionsByteForByte) {
    auto r = Record();
    auto info = ExtraInformation::Build(r, true, "https://site.test", Key);
    EXPECT_EQ(info.typeLine, "Shelf unit");
    EXPECT_EQ(info.colorLine, "White");
    EXPECT_EQ(info.description, "B");
    EXPECT_EQ(info.keyFeatures,
              "<b>[extra_details_key_features]</b>\nB\n\nA\n\n"
              "<b>[extra_details_assembled_size]</b>\nWidth:<indent=75%>31 1/2 \"</indent>\n\n"
              "<b>[extra_details_package_size]</b>\n<b>LUNA shelf unit </b>\n"
              "Article :<indent=75%>123.456.78</indent>\n"
              "[extra_details_package]:<indent=75%>1</indent>\n"
              "Gross weight:<indent=75%>26 lb</indent>");
    EXPECT_TRUE(info.attachmentsHeader);
    EXPECT_EQ(info.attachments,
              "<b>[extra_assembly_manual]</b>\n<u><link=\"https://site.test/m.pdf\">LUNA shelf unit </link></u>");
    // Sections without data stay wholly empty, with no lone heading.
    EXPECT_TRUE(info.environment.empty());
    EXPECT_TRUE(info.care.empty());

    auto metric = ExtraInformation::Build(r, false, "https://site.test", Key);
    EXPECT_NE(metric.keyFeatures.find("80 cm"), std::string::npos);
    EXPECT_NE(metric.keyFeatures.find("12 kg"), std::string::npos);
}

TEST(ExtraInformationTest, PackageCountsOtherThanOneAndChildItemsUseThePluralAndListEachChild) {
    auto r = Record();
    // The count is text and only "1" takes the singular. "01" equals one as a number, yet it gets
    // the plural and is printed unchanged.
    r.ItemNumberOfPackages = "01";
    EXPECT_NE(ExtraInformation::Build(r, false, "", Key).keyFeatures.find("[extra_details_packages]:<indent=75%>01"),
              std::string::npos);

    // With measures and benefits gone, the package section is all that is left in the key
    // features, so the whole string can be compared.
    r.RetailItemCommPackageMeasureList.reset();
    r.RetailItemCommMeasureList.reset();
    r.RetailItemCustomerBenefitList.reset();
    r.RetailItemCommChildList.emplace();
    R::RetailItemCommChild a, b;
    a.ProductName = "LUNA";
    a.ProductTypeName = "frame";
    a.ItemNo = "1";
    // A child's package count is a number, unlike the record's own, which is text.
    a.ItemNumberOfPackages = 1;
    b.ProductName = "LUNA";
    b.ProductTypeName = "door";
    b.ItemNo = "2";
    b.ItemNumberOfPackages = 2;
    b.RetailItemCommAttachmentList.emplace();
    R::RetailItemCommAttachment instruction;
    instruction.AttachmentType = "ASSEMBLY_INSTRUCTION";
    // An address that already has its host must come out as it is, without the site address in
    // front.
    instruction.AttachmentUrl = "http://docs.test/a.pdf";
    b.RetailItemCommAttachmentList->RetailItemCommAttachment = {instruction};
    r.RetailItemCommChildList->RetailItemCommChild = {a, b};
    auto info = ExtraInformation::Build(r, false, "https://site.test", Key);
    // The children take the place of the record's own package entry: neither "LUNA shelf unit" nor
    // its article number is listed here.
    EXPECT_EQ(info.keyFeatures,
              "<b>[extra_details_package_size]</b>\n<b>LUNA frame</b>\nArticle :<indent=75%>1</indent>\n"
              "[extra_details_package]:<indent=75%>1</indent>\n\n"
              "<b>LUNA door</b>\nArticle :<indent=75%>2</indent>\n[extra_details_packages]:<indent=75%>2</indent>");
    // Attachments are gathered from children and record alike and grouped by type, instructions
    // ahead of manuals. Each link is named after the item that holds it, so the manual still
    // carries the record's title.
    EXPECT_EQ(info.attachments,
              "<b>[extra_assembly_instruction]</b>\n<u><link=\"http://docs.test/a.pdf\">LUNA door</link></u>\n\n"
              "<b>[extra_assembly_manual]</b>\n<u><link=\"https://site.test/m.pdf\">LUNA shelf unit </link></u>");
}

TEST(ExtraInformationTest, EnvironmentGoodToKnowAndCareFollowTheirOrders) {
    R::RetailItemComm r;
    r.RetailItemCustomerEnvironmentList.emplace();
    auto& environment = r.RetailItemCustomerEnvironmentList->RetailItemCustomerEnvironment.emplace();
    environment.RetailItemEnvironmentTextList.emplace().RetailItemEnvironmentText.emplace().EnvironmentText =
        "Renewable";
    r.RetailItemCustomerMaterialList.emplace();
    auto& material = r.RetailItemCustomerMaterialList->RetailItemCustomerMaterial.emplace_back();
    // Parts are listed against their order numbers: Frame, with 1, has to come out before Top,
    // with 2.
    material.RetailItemPartMaterialList.emplace().RetailItemPartMaterial = {{"Top:", "Oak", 2}, {"Frame:", "Steel", 1}};
    r.RetailItemGoodToKnowList.emplace().RetailItemGoodToKnow = {{"", "Second", 2}, {"", "First", 1}};
    r.RetailItemLongBenefitList.emplace().RetailItemLongBenefit.emplace().LongBenefitText = "Simple.";
    r.DesignerNameComm = " Ana Ruiz ";
    auto& care = r.RetailItemCareInstructionList.emplace().RetailItemCareInstruction.emplace_back();
    care.CareInstructionHeader = "Table";
    // Both lines have order 0, so nothing but their place in the list can decide; "Wipe." has to
    // stay ahead of "Dry.".
    care.RetailItemCareInstructionTextList.emplace().RetailItemCareInstructionText = {{"Wipe.", 0}, {"Dry.", 0}};
    r.CatalogElementRelationList.emplace().CatalogElementRelation.resize(2);
    r.CatalogElementRelationList->CatalogElementRelation[0].CatalogElementId = "g2";
    r.CatalogElementRelationList->CatalogElementRelation[1].CatalogElementId = "g9";

    auto info = ExtraInformation::Build(r, false, "", Key);
    EXPECT_EQ(info.environment,
              "<b>[extra_details_environment_2]</b>\nRenewable\n\n<b>[extra_details_materials]</b>\n"
              "Frame: Steel\n\nTop: Oak");
    // The long benefit is set in italics and quotation marks under its own heading, and the
    // designer's name loses the spaces around it.
    EXPECT_EQ(info.goodToKnow,
              "<b>[extra_details_good_to_know]</b>\nFirst\n\nSecond\n\n<b>[extra_details_thoughts]</b>\n"
              "<i>\"Simple.\"</i>\n\n[extra_details_designer] Ana Ruiz");
    EXPECT_EQ(info.care, "<b>Table</b>\nWipe.\nDry.");
    // Related ids are passed on in record order, without being looked up in a catalogue.
    EXPECT_EQ(info.related, (std::vector<std::string>{"g2", "g9"}));
    EXPECT_TRUE(info.keyFeatures.empty());
    EXPECT_FALSE(info.attachmentsHeader);
}

// Eight digits are grouped as three, three and two: 12345678 becomes 123.456.78.
TEST(ExtraInformationTest, TheArticleLineAndTheMeasurementSystem) {
    EXPECT_EQ(ExtraInformation::ArticleLine("12345678", Key),
              "Article 123.456.78\n<color=#979797>[extra_details_price_information]</color>");
    // A key of another length is shown as it stands instead of read past its end.
    EXPECT_EQ(ExtraInformation::ArticleLine("1234", Key).substr(0, 12), "Article 1234");
    // The match is on particular locales, not on the language: "en-gb" is metric although "en-uk"
    // is imperial. "x" is too short to hold a region and has to fall back to metric.
    for (auto [locale, imperial] : std::vector<std::pair<std::string, bool>>{
             {"en-us", true}, {"en-uk", true}, {"en-gb", false}, {"de-de", false}, {"x", false}})
        EXPECT_EQ(ExtraInformation::UsesImperial(locale), imperial) << locale;
    // The spaces around the type go, the underscore becomes a space, and only the first letter
    // stays a capital.
    EXPECT_EQ(ExtraInformation::PackageTypeName(" GROSS_WEIGHT "), "Gross weight");
}

}  // namespace
