/*
 * Reads and writes XML through pugixml, and converts booleans and floating-point numbers to and
 * from their XML spelling. A document owns the tree, while XmlNode and XmlOut are bare pointers
 * into it and must not outlive it. Both parse functions end in CheckParsed, so a document they
 * return has a root element and no DOCTYPE. When writing, XmlWriteScope adds namespace
 * declarations to the root as new namespaces turn up, and ToString prints the finished tree.
 */
#include "platform/Xml.h"

#include <pugixml.hpp>

#include <cmath>
#include <sstream>

namespace platform {

// The one place where the untyped node_ pointer of the handles turns into a pugixml node and back.
// Nothing is copied, so a handle made here points at the same node in the tree.
struct XmlAccess {
    static pugi::xml_node Node(const XmlNode& n) {
        return pugi::xml_node(static_cast<pugi::xml_node_struct*>(n.node_));
    }
    static XmlNode Make(pugi::xml_node n) {
        XmlNode out;
        out.node_ = n.internal_object();
        return out;
    }
    static pugi::xml_node Node(const XmlOut& n) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(n.node_)); }
    static XmlOut MakeOut(pugi::xml_node n) {
        XmlOut out;
        out.node_ = n.internal_object();
        return out;
    }
};

namespace {

constexpr std::string_view kXmlPrefixUri = "http://www.w3.org/XML/1998/namespace";

std::string_view Prefix(std::string_view qualified) {
    auto colon = qualified.find(':');
    return colon == std::string_view::npos ? std::string_view{} : qualified.substr(0, colon);
}

}  // namespace

// ---- reading ----

std::string_view XmlNode::Name() const {
    return XmlAccess::Node(*this).name();
}

std::string_view XmlNode::LocalName() const {
    std::string_view name = Name();
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string XmlNode::NamespaceUri() const {
    std::string_view prefix = Prefix(Name());
    // The "xml" prefix is bound by the XML standard and needs no declaration in the document.
    if (prefix == "xml") return std::string(kXmlPrefixUri);
    std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    // Walks from the element outwards, so the nearest declaration wins, and stops at the document
    // node, which is no element. An empty xmlns="" also ends the search and gives no namespace, as
    // does a prefix that nobody declared.
    for (auto n = XmlAccess::Node(*this); n && n.type() == pugi::node_element; n = n.parent()) {
        if (auto a = n.attribute(attribute.c_str())) return a.value();
    }
    return {};
}

// Joins only the text and CDATA directly inside this element; text within child elements is left
// out. For <a>x<b>y</b>z</a> the result is "xz".
std::string XmlNode::Text() const {
    std::string text;
    for (auto child : XmlAccess::Node(*this).children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    }
    return text;
}

// Compares the name as written, prefix included. When nothing matches, out keeps its old value, so
// a caller can preset a default.
bool XmlNode::Attribute(std::string_view name, std::string& out) const {
    for (auto a : XmlAccess::Node(*this).attributes()) {
        if (name == a.name()) {
            out = a.value();
            return true;
        }
    }
    return false;
}

bool XmlNode::ForEachAttribute(FunctionRef<bool(std::string_view, std::string_view)> fn) const {
    for (auto a : XmlAccess::Node(*this).attributes()) {
        if (!fn(a.name(), a.value())) return false;
    }
    return true;
}

// Visits child elements only, passing over text and comments. False means that fn stopped the
// walk; an element without children gives true.
bool XmlNode::ForEachChild(FunctionRef<bool(XmlNode)> fn) const {
    for (auto child : XmlAccess::Node(*this).children()) {
        if (child.type() == pugi::node_element && !fn(XmlAccess::Make(child))) return false;
    }
    return true;
}

// The pugixml document has its own heap allocation, so moving an XmlDocument leaves the nodes
// where they are and existing XmlNode handles stay valid.
struct XmlDocument::Impl {
    std::unique_ptr<pugi::xml_document> doc;
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

namespace {

// DOCTYPE nodes are kept by the parser only so that they can be found and refused here.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single;

engine::Result<void> CheckParsed(const pugi::xml_document& doc, const pugi::xml_parse_result& result) {
    using engine::ErrorKind;
    if (!result) {
        return engine::MakeError(ErrorKind::Parse, std::string("XML: ") + result.description() + " at offset " +
                                                       std::to_string(result.offset));
    }
    for (auto node : doc.children()) {
        if (node.type() == pugi::node_doctype) {
            return engine::MakeError(ErrorKind::Parse, "XML: documents with a DOCTYPE are not accepted");
        }
    }
    if (!doc.document_element()) return engine::MakeError(ErrorKind::Parse, "XML: no root element");
    return {};
}

}  // namespace

engine::Result<XmlDocument> XmlDocument::ParseBytes(std::span<const uint8_t> bytes) {
    XmlDocument out;
    out.impl_->doc = std::make_unique<pugi::xml_document>();
    // The encoding is detected from the bytes themselves. load_buffer works on its own copy, so
    // the caller may release the bytes afterwards.
    auto result = out.impl_->doc->load_buffer(bytes.data(), bytes.size(), kParseFlags, pugi::encoding_auto);
    if (auto checked = CheckParsed(*out.impl_->doc, result); !checked) return checked.error();
    return out;
}

engine::Result<XmlDocument> XmlDocument::ParseText(std::string_view utf8) {
    XmlDocument out;
    out.impl_->doc = std::make_unique<pugi::xml_document>();
    // The text is already UTF-8, so the encoding is fixed and one named in the XML declaration is
    // ignored.
    auto result = out.impl_->doc->load_buffer(utf8.data(), utf8.size(), kParseFlags, pugi::encoding_utf8);
    if (auto checked = CheckParsed(*out.impl_->doc, result); !checked) return checked.error();
    return out;
}

XmlNode XmlDocument::Root() const {
    // A moved-from document has no impl_, and gives an empty node instead of a crash.
    if (!impl_ || !impl_->doc) return {};
    return XmlAccess::Make(impl_->doc->document_element());
}

engine::Result<void> xml_detail::CheckRoot(XmlNode root, const XmlRoot& expected) {
    // An empty expected name accepts any root. Otherwise the local name and the namespace URI are
    // compared, so the prefix chosen by the sender doesn't matter.
    if (expected.name.empty()) return {};
    if (root.LocalName() != expected.name || root.NamespaceUri() != expected.ns) {
        std::string want(expected.name);
        if (!expected.ns.empty()) want += " in " + std::string(expected.ns);
        return engine::MakeError(engine::ErrorKind::Parse,
                                 "XML: expected root element " + want + ", found " + std::string(root.Name()));
    }
    return {};
}

// ---- scalars ----

std::string_view TrimXmlSpace(std::string_view text) {
    // Exactly the four characters XML counts as white space; isspace would also take vertical tabs
    // and form feeds.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool ParseXmlBool(std::string_view text, bool& out) {
    text = TrimXmlSpace(text);
    if (text == "true" || text == "1") {
        out = true;
    } else if (text == "false" || text == "0") {
        out = false;
    } else {
        return false;
    }
    return true;
}

bool ParseXmlDouble(std::string_view text, double& out) {
    text = TrimXmlSpace(text);
    if (text == "INF") {
        out = HUGE_VAL;
    } else if (text == "-INF") {
        out = -HUGE_VAL;
    } else if (text == "NaN") {
        out = std::nan("");
    } else {
        // from_chars refuses a leading plus sign, which XML numbers may carry.
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        // from_chars would take "inf" and "nan" too; XML spells those only as above.
        if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.back())) || text.back() == '.')) {
            return false;
        }
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // The whole text must be used up: "1 2" ends in a digit but parsing stops after "1", so it
        // fails. By then out already holds 1, so callers must not use it after false.
        return ec == std::errc() && end == text.data() + text.size();
    }
    return true;
}

namespace {

// to_chars writes the shortest digits that read back to the same value of type F. That is why
// float has its own path: 0.1f gives "0.1", but widened to double it would give
// 0.10000000149011612.
template <class F>
std::string FormatFloating(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

std::string FormatXmlDouble(double value) {
    return FormatFloating(value);
}
std::string FormatXmlFloat(float value) {
    return FormatFloating(value);
}

// ---- writing ----

XmlOut XmlOut::Child(std::string_view qualifiedName) {
    // pugixml wants null-terminated strings, which a string_view doesn't promise, hence the
    // temporary copies here and in the functions below.
    return XmlAccess::MakeOut(XmlAccess::Node(*this).append_child(std::string(qualifiedName).c_str()));
}

void XmlOut::Attribute(std::string_view name, std::string_view value) {
    XmlAccess::Node(*this).append_attribute(std::string(name).c_str()).set_value(std::string(value).c_str());
}

void XmlOut::Text(std::string_view value) {
    // Empty text adds no node, so the element stays without content.
    if (value.empty()) return;
    XmlAccess::Node(*this).append_child(pugi::node_pcdata).set_value(std::string(value).c_str());
}

void XmlOut::SetName(std::string_view qualifiedName) {
    XmlAccess::Node(*this).set_name(std::string(qualifiedName).c_str());
}

// Each thread has its own root, returned by reference so that it can be set. It is only a view:
// the string behind it must stay alive for as long as fields are matched.
std::string_view& xml_detail::ReadNamespaceRoot() {
    thread_local std::string_view root;
    return root;
}

bool xml_detail::NamespaceMatches(std::string_view actual, std::string_view field) {
    if (!field.starts_with('/')) return actual == field;
    std::string_view root = ReadNamespaceRoot();
    // A field starting with "/" is relative to the root, compared here without building the joined
    // string. The size test keeps the two parts from overlapping: with root "urn:x/v1" and field
    // "/v1", the actual "urn:x/v1" passes both other tests but has 8 characters, not 11.
    return actual.size() == root.size() + field.size() && actual.starts_with(root) && actual.ends_with(field);
}

std::string xml_detail::XmlWriteScope::QualifiedName(std::string_view name, std::string_view given) {
    std::string resolved = given.starts_with('/') ? namespaceRoot + std::string(given) : std::string(given);
    std::string_view ns = resolved;
    if (ns.empty()) return std::string(name);
    for (const auto& declaredNs : declared) {
        if (declaredNs.uri == ns) return declaredNs.prefix + ":" + std::string(name);
    }
    // First use of this namespace: the prefix is made from a counter (n1, n2 and so on) and
    // declared on the root, where it covers the elements below. Recording it in declared makes
    // later names reuse it.
    XmlNamespace added{"n" + std::to_string(++generated), std::string(ns)};
    root.Attribute("xmlns:" + added.prefix, added.uri);
    declared.push_back(added);
    return added.prefix + ":" + std::string(name);
}

struct XmlWriteDocument::Impl {
    pugi::xml_document doc;
};

XmlWriteDocument::XmlWriteDocument() : impl_(std::make_unique<Impl>()) {}
XmlWriteDocument::~XmlWriteDocument() = default;

// Call it once per document: each call appends another top-level element.
XmlOut XmlWriteDocument::Root(std::string_view qualifiedName) {
    return XmlAccess::MakeOut(impl_->doc.append_child(std::string(qualifiedName).c_str()));
}

std::string XmlWriteDocument::ToString(const XmlWriteOptions& options) const {
    std::ostringstream out;
    // Written by hand because pugixml's own declaration wouldn't name the encoding; it is switched
    // off below so that only one appears.
    if (options.declaration) out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>" << (options.indent ? "\n" : "");
    unsigned flags = pugi::format_no_declaration | (options.indent ? pugi::format_indent : pugi::format_raw);
    impl_->doc.save(out, "  ", flags, pugi::encoding_utf8);
    return out.str();
}

}  // namespace platform
