/*
 * Assembles the catalogue's JSON around products that were turned into text as they arrived, and
 * packs finished JSON for sending. Products gather in one string; Finish sets the head's members
 * before and after it, then empties the writer.
 */
#include "sim/BackendWire.h"

#include "platform/Archive.h"
#include "platform/Cipher.h"

namespace sim::wire {

void AllDataWriter::AddProduct(const Product& product) {
    if (count_ > 0) products_.push_back(',');
    products_ += platform::ToJson(product);
    ++count_;
}

std::string AllDataWriter::Finish(const AllDataHead& head) {
    // Member order as the back end has always sent it; the products sit between the series and the groups.
    std::string out;
    out.reserve(products_.size() + 4096);
    out += "{\"CatalogueType\":" + platform::ToJson(head.CatalogueType);
    out += ",\"Categories\":" + platform::ToJson(head.Categories);
    out += ",\"CustomCatalogues\":" + platform::ToJson(head.CustomCatalogues);
    out += ",\"Collections\":" + platform::ToJson(head.Collections);
    out += ",\"Series\":" + platform::ToJson(head.Series);
    out += ",\"Products\":[";
    out += products_;
    out += "],\"ProductGroups\":" + platform::ToJson(head.ProductGroups);
    out += ",\"DeletedProducts\":" + platform::ToJson(head.DeletedProducts);
    out += "}";
    products_.clear();
    products_.shrink_to_fit();
    count_ = 0;
    return out;
}

std::string EncodeCatalogueAnswer(std::string_view json) {
    auto gz = platform::Archive::Gzip(platform::AsBytes(json));
    // Empty text means the compression failed; a successful answer has at least its two quotes.
    if (!gz) return {};
    // Base64 contains no quotes or backslashes, so nothing needs escaping.
    return "\"" + platform::Cipher::Base64Encode(gz.value()) + "\"";
}

}  // namespace sim::wire
