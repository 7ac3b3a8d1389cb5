#pragma once

// XML reading and writing, and a record mapping for the serialised records the app exchanges (translation
// lists, the rooms file, retail-item answers). Input may be UTF-8 or UTF-16 (either byte order, with or
// without a byte-order mark). A document with a DOCTYPE is refused: the app never needs one, and refusing
// it rules out entity tricks. A record lists its XML form once:
//
//     struct TextObject {
//         std::string Name, Translation;
//         static constexpr auto xmlFields =
//             std::tuple{platform::XmlAttr("Name", &TextObject::Name), platform::XmlText(&TextObject::Translation)};
//     };
//     struct TextList {
//         std::vector<TextObject> items;
//         static constexpr auto xmlFields = std::tuple{platform::XmlList("TextObject", &TextList::items)};
//     };
//     auto list = platform::FromXml<TextList>(bytes, {"ArrayOfTextObject"});
//
// Elements are matched by local name and namespace (no namespace unless a field names one); elements and
// attributes no field names are skipped; missing ones leave the member at its default. Values: records,
// std::string, bool ("true", "false", "1", "0"), integers, floating point (shortest exact form), std::optional
// (left out when absent), and types with an XmlCodec. Any thread; a document is used by one thread at a time.
//
// A field namespace that starts with "/" lies below a namespace root that is a deployment value: it is
// resolved against the root given to the call (XmlRoot::namespaceRoot, XmlWriteOptions::namespaceRoot).

#include "engine/Result.h"
#include "platform/Json.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// A view of one element of a parsed document, valid while the document lives.
class XmlNode {
public:
    XmlNode() = default;
    bool valid() const { return node_ != nullptr; }

    std::string_view Name() const;  // as written, with its prefix
    std::string_view LocalName() const;
    std::string NamespaceUri() const;  // resolved from the declarations in scope; "" for none
    std::string Text() const;          // the text and CDATA directly inside, joined
    bool Attribute(std::string_view name, std::string& out) const;
    bool ForEachAttribute(FunctionRef<bool(std::string_view name, std::string_view value)> fn) const;
    bool ForEachChild(FunctionRef<bool(XmlNode child)> fn) const;  // element children, in order

private:
    friend struct XmlAccess;
    void* node_ = nullptr;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // Bytes: the encoding is detected (byte-order mark, or the pattern of the first characters).
    static engine::Result<XmlDocument> ParseBytes(std::span<const uint8_t> bytes);
    // Text that is UTF-8 already, whatever its declaration says.
    static engine::Result<XmlDocument> ParseText(std::string_view utf8);

    XmlNode Root() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// An element being written.
class XmlOut {
public:
    XmlOut Child(std::string_view qualifiedName);
    void Attribute(std::string_view name, std::string_view value);
    void Text(std::string_view value);  // an empty text writes nothing: <Name />
    void SetName(std::string_view qualifiedName);

private:
    friend struct XmlAccess;
    void* node_ = nullptr;
};

struct XmlNamespace {
    std::string prefix;
    std::string uri;
};

struct XmlWriteOptions {
    std::vector<XmlNamespace> namespaces;  // declared on the root, in this order
    bool declaration = true;               // <?xml version="1.0" encoding="utf-8"?>
    bool indent = true;                    // two blanks per level
    std::string namespaceRoot = {};        // resolves field namespaces that start with "/"
};

class XmlWriteDocument {
public:
    XmlWriteDocument();
    ~XmlWriteDocument();
    XmlWriteDocument(const XmlWriteDocument&) = delete;
    XmlWriteDocument& operator=(const XmlWriteDocument&) = delete;

    XmlOut Root(std::string_view qualifiedName);
    std::string ToString(const XmlWriteOptions& options) const;  // UTF-8

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct XmlRoot {
    std::string_view name = {};  // empty: any root element
    std::string_view ns = {};
    std::string_view namespaceRoot = {};  // resolves field namespaces that start with "/"
};

// Specialise for a type with its own XML form, either as text (usable in attributes too):
//     static bool FromText(std::string_view text, T& out);  static std::string ToText(const T& value);
// or as element content:
//     static bool Read(XmlNode node, T& out, std::string& error);  static void Write(XmlOut& node, const T& value);
template <class T>
struct XmlCodec {};

enum class XmlKind { Element, Attribute, Text, List, WrappedList };

template <class C, class M>
struct XmlField {
    XmlKind kind;
    std::string_view name;
    std::string_view item;  // item element name of a wrapped list
    std::string_view ns;
    M C::*member;
};

template <class C, class M>
constexpr XmlField<C, M> XmlElem(std::string_view name, M C::*member, std::string_view ns = {}) {
    return {XmlKind::Element, name, {}, ns, member};
}
template <class C, class M>
constexpr XmlField<C, M> XmlAttr(std::string_view name, M C::*member) {
    return {XmlKind::Attribute, name, {}, {}, member};
}
template <class C, class M>
constexpr XmlField<C, M> XmlText(M C::*member) {
    return {XmlKind::Text, {}, {}, {}, member};
}
// One element named `name` per item, directly inside the record's element.
template <class C, class M>
constexpr XmlField<C, M> XmlList(std::string_view name, M C::*member, std::string_view ns = {}) {
    return {XmlKind::List, name, {}, ns, member};
}
// One element named `name` holding one `item` element per item.
template <class C, class M>
constexpr XmlField<C, M> XmlWrapped(std::string_view name, std::string_view item, M C::*member,
                                    std::string_view ns = {}) {
    return {XmlKind::WrappedList, name, item, ns, member};
}

// Scalar text forms shared by the mapping and hand-written readers.
bool ParseXmlBool(std::string_view text, bool& out);
bool ParseXmlDouble(std::string_view text, double& out);
std::string FormatXmlDouble(double value);
std::string FormatXmlFloat(float value);
// XML white space only (space, \t, \r, \n), as the XML grammar has it.
std::string_view TrimXmlSpace(std::string_view text);

namespace xml_detail {

template <class T>
concept TextCodec = requires(std::string_view s, T& t, const T& c) {
    { XmlCodec<T>::FromText(s, t) } -> std::convertible_to<bool>;
    { XmlCodec<T>::ToText(c) } -> std::convertible_to<std::string>;
};
template <class T>
concept ElementCodec = requires(XmlNode n, T& t, const T& c, std::string& e, XmlOut& o) {
    { XmlCodec<T>::Read(n, t, e) } -> std::convertible_to<bool>;
    XmlCodec<T>::Write(o, c);
};
template <class T>
concept Record = requires {
    T::xmlFields;
};

template <class T>
concept Scalar = TextCodec<T> || std::is_same_v<T, std::string> || std::is_arithmetic_v<T>;

template <class T>
bool FromText(std::string_view text, T& out) {
    if constexpr (TextCodec<T>) {
        return XmlCodec<T>::FromText(text, out);
    } else if constexpr (std::is_same_v<T, std::string>) {
        out.assign(text);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        return ParseXmlBool(text, out);
    } else if constexpr (std::is_integral_v<T>) {
        text = TrimXmlSpace(text);
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size() && !text.empty();
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = 0;
        if (!ParseXmlDouble(text, d)) return false;
        out = static_cast<T>(d);
        return true;
    } else {
        static_assert(sizeof(T) == 0, "no XML text form for this type: add an XmlCodec");
    }
}

template <class T>
std::string ToText(const T& value) {
    if constexpr (TextCodec<T>) {
        return XmlCodec<T>::ToText(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return FormatXmlFloat(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return FormatXmlDouble(static_cast<double>(value));
    } else {
        static_assert(sizeof(T) == 0, "no XML text form for this type: add an XmlCodec");
    }
}

template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};

template <class T>
concept List = json_detail::IsVector<T>::value;

// Writing state: the namespaces declared on the root so far, so a namespaced element gets its prefix.
// A namespace no option names is declared on the root under a made-up prefix when first used.
struct XmlWriteScope {
    std::vector<XmlNamespace> declared;
    XmlOut root;
    int generated = 0;
    std::string namespaceRoot = {};
    std::string QualifiedName(std::string_view name, std::string_view ns);
};

// The namespace root of the document being read on this thread (set for the length of one FromXmlInto).
std::string_view& ReadNamespaceRoot();
bool NamespaceMatches(std::string_view actual, std::string_view field);
struct ReadNamespaceRootScope {
    std::string_view saved;
    explicit ReadNamespaceRootScope(std::string_view root) : saved(ReadNamespaceRoot()) { ReadNamespaceRoot() = root; }
    ~ReadNamespaceRootScope() { ReadNamespaceRoot() = saved; }
    ReadNamespaceRootScope(const ReadNamespaceRootScope&) = delete;
    ReadNamespaceRootScope& operator=(const ReadNamespaceRootScope&) = delete;
};

template <class T>
bool ReadElement(XmlNode node, T& out, std::string& error);
template <class T>
void WriteElement(XmlOut& node, const T& value, XmlWriteScope& scope);

template <class T, class F>
void ClearList(T& out, const F& f) {
    using M = std::remove_cvref_t<decltype(out.*(f.member))>;
    if constexpr (List<M>) (out.*(f.member)).clear();  // lists are rebuilt from the document
}

// Attributes and the element's own text.
template <class T, class F>
bool ReadOwnText(XmlNode node, T& out, const F& f, std::string& error) {
    using M = std::remove_cvref_t<decltype(out.*(f.member))>;
    std::string text;
    if (f.kind == XmlKind::Attribute) {
        if (!node.Attribute(f.name, text)) return true;
    } else if (f.kind == XmlKind::Text) {
        text = node.Text();
    } else {
        return true;
    }
    bool ok = true;
    if constexpr (IsOptional<M>::value) {
        if constexpr (Scalar<typename M::value_type>) ok = FromText(text, (out.*(f.member)).emplace());
    } else if constexpr (Scalar<M>) {
        ok = FromText(text, out.*(f.member));
    }
    if (!ok) error = "bad value of " + std::string(f.kind == XmlKind::Text ? "the text" : f.name);
    return ok;
}

// A child element, when this field names it.
template <class T, class F>
bool ReadChild(XmlNode child, T& out, const F& f, std::string& error, bool& matched) {
    if (matched || f.kind == XmlKind::Attribute || f.kind == XmlKind::Text) return true;
    if (f.name != child.LocalName() || !NamespaceMatches(child.NamespaceUri(), f.ns)) return true;
    matched = true;
    auto& member = out.*(f.member);
    using M = std::remove_cvref_t<decltype(member)>;
    if constexpr (List<M>) {
        if (f.kind == XmlKind::List) return ReadElement(child, member.emplace_back(), error);
        if (f.kind != XmlKind::WrappedList) return true;
        return child.ForEachChild([&](XmlNode item) {
            return item.LocalName() != f.item || ReadElement(item, member.emplace_back(), error);
        });
    } else {
        return f.kind != XmlKind::Element || ReadElement(child, member, error);
    }
}

template <class T>
bool ReadRecord(XmlNode node, T& out, std::string& error) {
    bool ok = std::apply(
        [&](const auto&... field) { return ((ClearList(out, field), ReadOwnText(node, out, field, error)) && ...); },
        T::xmlFields);
    if (ok) {
        ok = node.ForEachChild([&](XmlNode child) {
            bool matched = false;
            return std::apply(
                [&](const auto&... field) { return (ReadChild(child, out, field, error, matched) && ...); },
                T::xmlFields);
        });
    }
    if (!ok && error.find(" in <") == std::string::npos) error += " in <" + std::string(node.Name()) + ">";
    return ok;
}

template <class T>
bool ReadElement(XmlNode node, T& out, std::string& error) {
    if constexpr (ElementCodec<T>) {
        return XmlCodec<T>::Read(node, out, error);
    } else if constexpr (IsOptional<T>::value) {
        return ReadElement(node, out.emplace(), error);
    } else if constexpr (Record<T>) {
        return ReadRecord(node, out, error);
    } else {
        if (FromText(node.Text(), out)) return true;
        error = "bad value in <" + std::string(node.Name()) + ">";
        return false;
    }
}

template <class T, class F>
void WriteAttribute(XmlOut& node, const T& value, const F& f) {
    if (f.kind != XmlKind::Attribute) return;
    using M = std::remove_cvref_t<decltype(value.*(f.member))>;
    if constexpr (IsOptional<M>::value) {
        if constexpr (Scalar<typename M::value_type>) {
            if (value.*(f.member)) node.Attribute(f.name, ToText(*(value.*(f.member))));
        }
    } else if constexpr (Scalar<M>) {
        node.Attribute(f.name, ToText(value.*(f.member)));
    }
}

template <class T, class F>
void WriteContent(XmlOut& node, const T& value, const F& f, XmlWriteScope& scope) {
    const auto& member = value.*(f.member);
    using M = std::remove_cvref_t<decltype(member)>;
    if constexpr (List<M>) {
        if (f.kind == XmlKind::List) {
            for (const auto& item : member) {
                XmlOut child = node.Child(scope.QualifiedName(f.name, f.ns));
                WriteElement(child, item, scope);
            }
        } else if (f.kind == XmlKind::WrappedList) {
            XmlOut holder = node.Child(scope.QualifiedName(f.name, f.ns));
            for (const auto& item : member) {
                XmlOut child = holder.Child(f.item);
                WriteElement(child, item, scope);
            }
        }
    } else if constexpr (IsOptional<M>::value) {
        if (f.kind == XmlKind::Element && member) {  // an absent value is left out
            XmlOut child = node.Child(scope.QualifiedName(f.name, f.ns));
            WriteElement(child, *member, scope);
        }
    } else {
        if (f.kind == XmlKind::Element) {
            XmlOut child = node.Child(scope.QualifiedName(f.name, f.ns));
            WriteElement(child, member, scope);
        } else if constexpr (Scalar<M>) {
            if (f.kind == XmlKind::Text) node.Text(ToText(member));
        }
    }
}

template <class T>
void WriteElement(XmlOut& node, const T& value, XmlWriteScope& scope) {
    if constexpr (ElementCodec<T>) {
        XmlCodec<T>::Write(node, value);
    } else if constexpr (Record<T>) {
        std::apply([&](const auto&... field) { (WriteAttribute(node, value, field), ...); }, T::xmlFields);
        std::apply([&](const auto&... field) { (WriteContent(node, value, field, scope), ...); }, T::xmlFields);
    } else {
        node.Text(ToText(value));
    }
}

engine::Result<void> CheckRoot(XmlNode root, const XmlRoot& expected);

}  // namespace xml_detail

template <class T>
engine::Result<void> FromXmlInto(const XmlDocument& doc, T& out, const XmlRoot& root = {}) {
    XmlNode node = doc.Root();
    if (auto checked = xml_detail::CheckRoot(node, root); !checked) return checked;
    xml_detail::ReadNamespaceRootScope namespaceRoot(root.namespaceRoot);
    std::string error;
    if (!xml_detail::ReadElement(node, out, error)) return engine::MakeError(engine::ErrorKind::Parse, "XML: " + error);
    return {};
}

template <class T>
engine::Result<T> FromXml(std::span<const uint8_t> bytes, const XmlRoot& root = {}) {
    auto doc = XmlDocument::ParseBytes(bytes);
    if (!doc) return doc.error();
    T out{};
    if (auto read = FromXmlInto(doc.value(), out, root); !read) return read.error();
    return out;
}

template <class T>
engine::Result<T> FromXmlText(std::string_view utf8, const XmlRoot& root = {}) {
    auto doc = XmlDocument::ParseText(utf8);
    if (!doc) return doc.error();
    T out{};
    if (auto read = FromXmlInto(doc.value(), out, root); !read) return read.error();
    return out;
}

template <class T>
std::string ToXml(const T& value, const XmlRoot& root, const XmlWriteOptions& options = {}) {
    XmlWriteDocument doc;
    XmlOut top = doc.Root(root.name);
    for (const auto& ns : options.namespaces) top.Attribute("xmlns:" + ns.prefix, ns.uri);
    xml_detail::XmlWriteScope scope{options.namespaces, top, 0, options.namespaceRoot};
    if (!root.ns.empty()) top.SetName(scope.QualifiedName(root.name, root.ns));
    xml_detail::WriteElement(top, value, scope);
    return doc.ToString(options);
}

}  // namespace platform

// As PLATFORM_JSON_EXTERN and PLATFORM_JSON_INSTANTIATE, for a record's XML mapping.
#define PLATFORM_XML_MAPPING(T, EXTERN)                                                             \
    EXTERN template bool platform::xml_detail::ReadElement<T>(platform::XmlNode, T&, std::string&); \
    EXTERN template void platform::xml_detail::WriteElement<T>(platform::XmlOut&, const T&,         \
                                                               platform::xml_detail::XmlWriteScope&)
#define PLATFORM_XML_EXTERN(T) PLATFORM_XML_MAPPING(T, extern)
#define PLATFORM_XML_INSTANTIATE(T) PLATFORM_XML_MAPPING(T, )
