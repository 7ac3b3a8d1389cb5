/*
 * Turns the dates and products of a saved room into XML text and back. Dates use a local time with
 * seven fraction digits and a UTC offset. The codecs nest: a placed product writes its position,
 * rotation and product data, and the product data writes its asset, lists and images. Readers
 * match children by name, skip unknown names and report failure by returning false, so an element
 * name has to be the same in Write and Read.
 */
#include "ar/RoomXml.h"

#include "catalogue/ProductModel.h"
#include "catalogue/RetailItemRecords.h"
#include "engine/Transform.h"
#include "engine/WallClock.h"
#include "placement/ProductObject.h"

#include <cstdio>
#include <ctime>

namespace zelto {
namespace {

// Reads exactly `count` digits and moves `at` past them only on success. Signs and spaces are
// refused. On failure `out` may hold a partial number: "20x4" with a count of 4 leaves 20.
bool ParseDigits(std::string_view text, size_t& at, size_t count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    at += count;
    return true;
}

// Moves past the character only when it matches; the end of the text counts as no match, so
// callers can chain calls without checking the length.
bool Expect(std::string_view text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

}  // namespace

std::string FormatRoomDate(RoomClock::time_point time) {
    using namespace std::chrono;
    // floor rounds towards the past, so the remainder below is never negative, even for times
    // before 1970. Truncation would give those a negative fraction.
    auto seconds = floor<std::chrono::seconds>(time);
    // Counts steps of 100 nanoseconds: half a second is 5000000, and the value stays below
    // 10000000, so it fits the seven digits printed.
    auto ticks = duration_cast<duration<int64_t, std::ratio<1, 10000000>>>(time - seconds).count();
    std::tm local = engine::WallClock::ToLocal(seconds);
    // tm_gmtoff is in seconds east of UTC: -12600 becomes -210 minutes.
    int offset = static_cast<int>(local.tm_gmtoff / 60);
    char sign = offset < 0 ? '-' : '+';
    // The sign is kept apart and removed before the split, as both the quotient and the remainder
    // of a negative number would carry a minus. Here -210 prints as "-03:30".
    if (offset < 0) offset = -offset;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld%c%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long long>(ticks), sign, offset / 60, offset % 60);
    return buffer;
}

// Takes a date and time, an optional fraction, and then either nothing, Z or a signed hh:mm
// offset; other trailing text fails. `out` is written only on success, so a caller's default
// survives a bad text.
bool ParseRoomDate(std::string_view text, RoomClock::time_point& out) {
    text = platform::TrimXmlSpace(text);
    std::tm fields{};
    size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ParseDigits(text, at, 4, year) || !Expect(text, at, '-') || !ParseDigits(text, at, 2, month) ||
        !Expect(text, at, '-') || !ParseDigits(text, at, 2, day) || !Expect(text, at, 'T') ||
        !ParseDigits(text, at, 2, hour) || !Expect(text, at, ':') || !ParseDigits(text, at, 2, minute) ||
        !Expect(text, at, ':') || !ParseDigits(text, at, 2, second))
        return false;
    int64_t ticks = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        int digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits beyond the seventh are passed over but not counted, so .12345678 gives
            // 1234567 and a long fraction cannot overflow the number.
            if (digits < 7) ticks = ticks * 10 + (text[at] - '0');
            ++digits;
            ++at;
        }
        // A point with no digit after it is refused.
        if (digits == 0) return false;
        // Scales a short fraction up to seven digits: .5 is read as 5 and becomes 5000000.
        for (int i = digits; i < 7; ++i) ticks *= 10;
    }
    // std::tm counts years from 1900 and months from 0.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    std::time_t t = 0;
    if (at == text.size()) {
        // Without an offset the text is taken as local time, and -1 marks daylight saving as
        // unknown rather than claiming winter time.
        fields.tm_isdst = -1;
        t = RoomClock::to_time_t(engine::WallClock::FromLocal(fields));
    } else {
        int offsetMinutes = 0;
        if (text[at] == 'Z') {
            ++at;
        } else {
            // Reading a character is allowed here because the branch for the end of the text was
            // taken above.
            char sign = text[at++];
            int oh = 0, om = 0;
            if ((sign != '+' && sign != '-') || !ParseDigits(text, at, 2, oh) || !Expect(text, at, ':') ||
                !ParseDigits(text, at, 2, om))
                return false;
            offsetMinutes = (oh * 60 + om) * (sign == '-' ? -1 : 1);
        }
        if (at != text.size()) return false;
        // timegm reads the fields as UTC, so the offset has to be taken off: 14:07 at +01:00 is
        // 13:07 UTC, while -03:30 gives -210 and moves the time later.
        t = timegm(&fields) - static_cast<std::time_t>(offsetMinutes) * 60;
    }
    // The fraction is added to whole seconds, matching the floor in FormatRoomDate. A clock
    // coarser than 100 nanoseconds drops the last part of it.
    out = RoomClock::from_time_t(t) + std::chrono::duration_cast<RoomClock::duration>(
                                          std::chrono::duration<int64_t, std::ratio<1, 10000000>>(ticks));
    return true;
}

}  // namespace zelto

namespace platform {
namespace {

using zelto::ProductModel;
using zelto::ProductObject;

// The common step for writing a value: it makes the named child and lets WriteElement choose the
// form by the value's type. The scope is tied to the child, so the child has to exist first.
template <class T>
void WriteMember(XmlOut& parent, std::string_view name, const T& value) {
    XmlOut child = parent.Child(name);
    xml_detail::XmlWriteScope scope{{}, child};
    xml_detail::WriteElement(child, value, scope);
}

// An empty vector still writes its holder element; 3 and 8 give one holder with two children named
// `item`.
template <class T>
void WriteItems(XmlOut& parent, std::string_view name, std::string_view item, const std::vector<T>& values) {
    XmlOut holder = parent.Child(name);
    for (const auto& value : values) WriteMember(holder, item, value);
}

template <class T>
bool ReadItems(XmlNode node, std::string_view item, std::vector<T>& out, std::string& error) {
    // Clearing first means a repeated list element replaces the earlier one instead of adding to
    // it.
    out.clear();
    return node.ForEachChild([&](XmlNode child) {
        // Children of another name are skipped by the short circuit, before emplace_back adds an
        // entry. On a failed read the entry just added stays in `out`, so callers should not use
        // the list then.
        return child.LocalName() != item || xml_detail::ReadElement(child, out.emplace_back(), error);
    });
}

// Reads the children named in `readers`; others are skipped.
template <class F>
bool ReadChildren(XmlNode node, F&& read) {
    // The reader's answer is passed straight on: true carries on, also for a skipped name, and
    // false reports a failure.
    return node.ForEachChild([&](XmlNode child) { return read(child.LocalName(), child); });
}

// The record mapping's element form, used for KeyValuePairDeserializable and ImageUrl.
struct KeyValueXml {
    std::string Key, Value;
    // Binds element names to members for the record mapping; a field added to the struct has to be
    // listed here as well.
    static constexpr auto xmlFields =
        std::tuple{XmlElem("Key", &KeyValueXml::Key), XmlElem("Value", &KeyValueXml::Value)};
};
struct ImageUrlXml {
    int SortNr = 0;
    std::string Url;
    static constexpr auto xmlFields =
        std::tuple{XmlElem("SortNr", &ImageUrlXml::SortNr), XmlElem("Url", &ImageUrlXml::Url)};
};

void WriteAsset(XmlOut& node, const zelto::AssetInfo& asset) {
    WriteMember(node, "Version", asset.Version);
    WriteMember(node, "Checksum", asset.Checksum);
    WriteMember(node, "Url", asset.Url);
    // Written even when there are no properties, as an empty element.
    XmlOut list = node.Child("AssetProperties");
    for (const auto& entry : asset.AssetProperties)
        WriteMember(list, "KeyValuePairDeserializableOfStringString", KeyValueXml{entry.Key, entry.Value});
}

bool ReadAsset(XmlNode node, zelto::AssetInfo& asset, std::string& error) {
    return ReadChildren(node, [&](std::string_view name, XmlNode child) {
        if (name == "Version") return xml_detail::ReadElement(child, asset.Version, error);
        if (name == "Checksum") return xml_detail::ReadElement(child, asset.Checksum, error);
        if (name == "Url") return xml_detail::ReadElement(child, asset.Url, error);
        if (name == "AssetProperties") {
            // Read into a temporary list first, so the asset's properties are replaced only once
            // the whole list has been read.
            std::vector<KeyValueXml> entries;
            if (!ReadItems(child, "KeyValuePairDeserializableOfStringString", entries, error)) return false;
            asset.AssetProperties.clear();
            for (auto& e : entries) asset.AssetProperties.emplace_back(std::move(e.Key), std::move(e.Value));
        }
        return true;
    });
}

}  // namespace

// A component that is absent from the XML keeps the value `out` came with, so callers should start
// from a sensible vector.
bool XmlCodec<glm::vec3>::Read(XmlNode node, glm::vec3& out, std::string& error) {
    return ReadChildren(node, [&](std::string_view name, XmlNode child) {
        if (name == "x") return xml_detail::ReadElement(child, out.x, error);
        if (name == "y") return xml_detail::ReadElement(child, out.y, error);
        if (name == "z") return xml_detail::ReadElement(child, out.z, error);
        return true;
    });
}

void XmlCodec<glm::vec3>::Write(XmlOut& node, const glm::vec3& value) {
    // Adding zero turns a negative zero into "0".
    WriteMember(node, "x", value.x + 0.f);
    WriteMember(node, "y", value.y + 0.f);
    WriteMember(node, "z", value.z + 0.f);
}

bool XmlCodec<glm::quat>::Read(XmlNode node, glm::quat& out, std::string& error) {
    return ReadChildren(node, [&](std::string_view name, XmlNode child) {
        if (name == "x") return xml_detail::ReadElement(child, out.x, error);
        if (name == "y") return xml_detail::ReadElement(child, out.y, error);
        if (name == "z") return xml_detail::ReadElement(child, out.z, error);
        if (name == "w") return xml_detail::ReadElement(child, out.w, error);
        if (name == "eulerAngles") {
            // Applied after the components, as the stored form is read: the angles win.
            glm::vec3 euler{0.f};
            if (!XmlCodec<glm::vec3>::Read(child, euler, error)) return false;
            // An angle absent from the XML counts as zero, because the vector starts at zero.
            out = engine::EulerToQuat(euler);
        }
        return true;
    });
}

void XmlCodec<glm::quat>::Write(XmlOut& node, const glm::quat& value) {
    WriteMember(node, "x", value.x);
    WriteMember(node, "y", value.y);
    WriteMember(node, "z", value.z);
    WriteMember(node, "w", value.w);
    // Has to stay last: Read takes the children in order, and a component after the angles would
    // overwrite part of the rotation they gave.
    WriteMember(node, "eulerAngles", engine::QuatToEuler(value));
}

// Writes members in a fixed order, though Read accepts them in any order. A missing asset or
// missing extra data leaves its element out, while empty lists keep theirs.
void XmlCodec<ProductModel>::Write(XmlOut& node, const ProductModel& p) {
    WriteMember(node, "Price", p.Price);
    WriteMember(node, "PriceCurrencyCode", p.PriceCurrencyCode);
    WriteMember(node, "ShopUrl", p.ShopUrl);
    WriteMember(node, "Active", p.Active);
    WriteMember(node, "DisplayPrice", p.DisplayPrice);
    if (p.LatestAsset) {
        XmlOut asset = node.Child("LatestAsset");
        WriteAsset(asset, *p.LatestAsset);
    }
    WriteItems(node, "CategoryIdList", "int", p.CategoryIdList);
    WriteItems(node, "ProductGroupIdList", "int", p.ProductGroupIdList);
    XmlOut images = node.Child("ImageUrls");
    // Each image is copied into ImageUrlXml because the field mapping belongs to that helper
    // struct.
    for (const auto& image : p.ImageUrls) WriteMember(images, "ImageUrl", ImageUrlXml{image.SortNr, image.Url});
    WriteMember(node, "id", p.id);
    WriteMember(node, "SearchString", p.SearchString);
    WriteMember(node, "query_id", p.query_id);
    WriteMember(node, "PositionInVisualSearch", p.PositionInVisualSearch);
    // Writes the object behind the pointer; Read makes a new one for it.
    if (p.ExtraData) WriteMember(node, "ExtraData", *p.ExtraData);
    WriteMember(node, "ProductId", p.ProductId);
    WriteMember(node, "ProductKeyId", p.ProductKeyId);
    WriteMember(node, "GlobalProductId", p.GlobalProductId);
    WriteMember(node, "ProductType", p.ProductType);
    WriteMember(node, "ProductName", p.ProductName);
    WriteMember(node, "ProductTypeName", p.ProductTypeName);
    WriteMember(node, "ValidDesignText", p.ValidDesignText);
    WriteMember(node, "ItemUnitCode", p.ItemUnitCode);
}

bool XmlCodec<ProductModel>::Read(XmlNode node, ProductModel& p, std::string& error) {
    return ReadChildren(node, [&](std::string_view name, XmlNode child) {
        // Generic, so one helper serves strings, numbers and nested records alike; the type of the
        // member selects the reader.
        auto read = [&](auto& member) { return xml_detail::ReadElement(child, member, error); };
        if (name == "Price") return read(p.Price);
        if (name == "PriceCurrencyCode") return read(p.PriceCurrencyCode);
        if (name == "ShopUrl") return read(p.ShopUrl);
        if (name == "Active") return read(p.Active);
        if (name == "DisplayPrice") return read(p.DisplayPrice);
        // emplace starts from a new asset, so nothing of an earlier one remains; after a failed
        // read the asset is present but may be partly filled.
        if (name == "LatestAsset") return ReadAsset(child, p.LatestAsset.emplace(), error);
        if (name == "CategoryIdList") return ReadItems(child, "int", p.CategoryIdList, error);
        if (name == "ProductGroupIdList") return ReadItems(child, "int", p.ProductGroupIdList, error);
        if (name == "ImageUrls") {
            // The helper records are converted only after the whole list has been read, so a
            // failure leaves the product's images as they were.
            std::vector<ImageUrlXml> images;
            if (!ReadItems(child, "ImageUrl", images, error)) return false;
            p.ImageUrls.clear();
            for (auto& i : images) p.ImageUrls.push_back(zelto::ImageUrl{i.SortNr, std::move(i.Url)});
            return true;
        }
        if (name == "id") return read(p.id);
        if (name == "SearchString") return read(p.SearchString);
        if (name == "query_id") return read(p.query_id);
        if (name == "PositionInVisualSearch") return read(p.PositionInVisualSearch);
        if (name == "ExtraData") {
            // Attached only after a successful read, so ExtraData does not point to a half-read
            // record.
            auto extra = std::make_shared<zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::RetailItemComm>();
            if (!read(*extra)) return false;
            p.ExtraData = std::move(extra);
            return true;
        }
        if (name == "ProductId") return read(p.ProductId);
        if (name == "ProductKeyId") return read(p.ProductKeyId);
        if (name == "GlobalProductId") return read(p.GlobalProductId);
        if (name == "ProductType") return read(p.ProductType);
        if (name == "ProductName") return read(p.ProductName);
        if (name == "ProductTypeName") return read(p.ProductTypeName);
        if (name == "ValidDesignText") return read(p.ValidDesignText);
        if (name == "ItemUnitCode") return read(p.ItemUnitCode);
        // An unknown element is not an error, so a file with additional elements can still be
        // read.
        return true;
    });
}

void XmlCodec<std::shared_ptr<ProductObject>>::Write(XmlOut& node, const std::shared_ptr<ProductObject>& value) {
    // A null pointer adds no children to the element the caller passed in.
    if (!value) return;
    const ProductObject& po = *value;
    WriteMember(node, "_productID", po._productID);
    WriteMember(node, "_globalProductID", po._globalProductID);
    WriteMember(node, "Pos", po.Pos);
    WriteMember(node, "Rot", po.Rot);
    WriteMember(node, "Scale", po.Scale);
    // The product data is optional and its element is left out when there is none.
    if (po.ProductInformation) WriteMember(node, "ProductInformation", *po.ProductInformation);
    WriteMember(node, "_ruderoverTag", po._ruderoverTag);
    WriteMember(node, "_ruderoverType", po._ruderoverType);
    WriteMember(node, "_ruderoverPosOffset", po._ruderoverPosOffset);
    WriteMember(node, "_ruderoverId", po._ruderoverId);
    WriteMember(node, "_ruderoverRotation", po._ruderoverRotation);
    // The spelling is part of the stored format and is matched letter for letter in Read; changing
    // it would make existing files lose this value.
    WriteMember(node, "_ruderoverWolrdPos", po._ruderoverWolrdPos);
    WriteMember(node, "_locked", po._locked);
}

bool XmlCodec<std::shared_ptr<ProductObject>>::Read(XmlNode node, std::shared_ptr<ProductObject>& out,
                                                    std::string& error) {
    // Reads into a new object and hands it over only at the end, so after a failure `out` still
    // holds what it held before. Members without an element keep their defaults.
    auto po = std::make_shared<ProductObject>();
    bool ok = ReadChildren(node, [&](std::string_view name, XmlNode child) {
        auto read = [&](auto& member) { return xml_detail::ReadElement(child, member, error); };
        if (name == "_productID") return read(po->_productID);
        if (name == "_globalProductID") return read(po->_globalProductID);
        if (name == "Pos") return read(po->Pos);
        if (name == "Rot") return read(po->Rot);
        if (name == "Scale") return read(po->Scale);
        if (name == "ProductInformation") {
            // Built apart and attached on success, like ExtraData in the product codec.
            auto product = std::make_shared<ProductModel>();
            if (!read(*product)) return false;
            po->ProductInformation = std::move(product);
            return true;
        }
        if (name == "_ruderoverTag") return read(po->_ruderoverTag);
        if (name == "_ruderoverType") return read(po->_ruderoverType);
        if (name == "_ruderoverPosOffset") return read(po->_ruderoverPosOffset);
        if (name == "_ruderoverId") return read(po->_ruderoverId);
        if (name == "_ruderoverRotation") return read(po->_ruderoverRotation);
        if (name == "_ruderoverWolrdPos") return read(po->_ruderoverWolrdPos);
        if (name == "_locked") return read(po->_locked);
        return true;
    });
    if (ok) out = std::move(po);
    return ok;
}

}  // namespace platform
