/*
 * Holds the texts of retail.json as plain structs and finds the right ones for a product. Each
 * struct's `fields` tuple pairs JSON keys with members for platform::FromJson. A product leads by
 * its type to a family, and by its model or family to a material, whose name is the key into the
 * material and care lists. RetailService::Load runs these lookups for the whole catalogue first,
 * and the record writers repeat them per request.
 */
#pragma once

// The retail texts of the demo data (retail.json) and the small text forms the retail services share.
// Internal to the back end's retail files.

#include "platform/Json.h"
#include "sim/BackendData.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace sim {

struct MaterialSource {
    LocalText Part;
    LocalText Material;
    static constexpr auto fields = std::tuple{platform::Field("Part", &MaterialSource::Part),
                                              platform::Field("Material", &MaterialSource::Material)};
};

struct FamilySource {
    std::string Name;
    std::vector<std::string> Types;
    std::string Designer;
    // For a combination this is the count per part; ItemXml multiplies it by the number of
    // SprParts.
    int Packages = 1;
    std::string Material;  // of the products without a model
    bool Manual = false;
    bool NoAssembly = false;
    std::vector<LocalText> Benefits;
    LocalText GoodToKnow;
    LocalText LongBenefit;
    LocalText Environment;
    std::vector<LocalText> SprParts;
    static constexpr auto fields = std::tuple{
        platform::Field("Name", &FamilySource::Name),
        platform::Field("Types", &FamilySource::Types),
        platform::Field("Designer", &FamilySource::Designer),
        platform::Field("Packages", &FamilySource::Packages),
        platform::Field("Material", &FamilySource::Material),
        platform::Field("Manual", &FamilySource::Manual),
        platform::Field("NoAssembly", &FamilySource::NoAssembly),
        platform::Field("Benefits", &FamilySource::Benefits),
        platform::Field("GoodToKnow", &FamilySource::GoodToKnow),
        platform::Field("LongBenefit", &FamilySource::LongBenefit),
        platform::Field("Environment", &FamilySource::Environment),
        platform::Field("SprParts", &FamilySource::SprParts),
    };
};

struct RetailTexts {
    std::map<std::string, LocalText> MeasureNames;
    LocalText CareHeader;
    LocalText Colour;
    std::vector<FamilySource> Families;
    // Keyed by what MaterialOf returns, as is Care; Load requires each catalogue product's
    // material in both.
    std::map<std::string, std::vector<MaterialSource>> Materials;
    std::map<std::string, std::vector<LocalText>> Care;
    static constexpr auto fields = std::tuple{
        platform::Field("MeasureNames", &RetailTexts::MeasureNames),
        platform::Field("CareHeader", &RetailTexts::CareHeader),
        platform::Field("Colour", &RetailTexts::Colour),
        platform::Field("Families", &RetailTexts::Families),
        platform::Field("Materials", &RetailTexts::Materials),
        platform::Field("Care", &RetailTexts::Care),
    };

    // The first family that lists the type wins. The pointer leads into Families, so it is valid
    // only while that vector is unchanged; null means no family lists the type.
    const FamilySource* FamilyOf(const ProductSource& p) const {
        for (const auto& family : Families) {
            if (std::find(family.Types.begin(), family.Types.end(), p.Type) != family.Types.end()) return &family;
        }
        return nullptr;
    }
    // A model takes precedence over the family's material. Without a model or a family the result
    // is empty.
    std::string MaterialOf(const ProductSource& p) const {
        if (p.Model) return *p.Model;
        const FamilySource* family = FamilyOf(p);
        return family ? family->Material : std::string();
    }
    // An unknown name comes back as it is, so a missing translation shows the key and not an empty
    // text.
    std::string Measure(const std::string& name, const std::string& language) const {
        auto it = MeasureNames.find(name);
        return it == MeasureNames.end() ? name : it->second.Get(language);
    }
};

namespace retail {

std::string Lower(std::string text);
// The catalogue's decimal character references as the characters.
std::string Decoded(const std::string& name);
// Millimetres as "204 cm", "1.5 cm".
std::string Centimetres(float mm);
// A price with a market's decimals and "." as the separator.
std::string Amount(double value, int decimals);

}  // namespace retail
}  // namespace sim
