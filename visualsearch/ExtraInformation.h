#pragma once

// The texts of the detail view's extra product information, built from one retail-item record: the
// article line, the description, the five sections (rich text for the app's text renderer, whose tags are
// part of the format) and the related products' global ids. Plain functions; any thread.

#include <functional>
#include <string>
#include <vector>

namespace zelto {

namespace Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo {
struct RetailItemComm;
}

struct ExtraInformation {
    std::string typeLine;
    std::string colorLine;
    std::string description;
    std::string keyFeatures;
    std::string environment;
    std::string goodToKnow;
    std::string care;
    std::string attachments;
    bool attachmentsHeader = false;    // either link list is not empty
    std::vector<std::string> related;  // global product ids, in record order

    using Translate = std::function<std::string(const std::string& key)>;

    // `siteAddress` goes before attachment URLs that do not begin with "http".
    static ExtraInformation Build(const Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::RetailItemComm& record,
                                  bool imperial, const std::string& siteAddress, const Translate& translate);
    // "extra_details_article" with the key id as 123.456.78 (a key of another length as it stands), a
    // line break and the grey price note.
    static std::string ArticleLine(const std::string& productKeyId, const Translate& translate);
    // The imperial texts for the regions "US" and "UK" only: the locale's last two characters.
    static bool UsesImperial(const std::string& locale);
    // GROSS_WEIGHT gives "Gross weight".
    static std::string PackageTypeName(const std::string& type);
};

}  // namespace zelto
