#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
} // namespace pugi

namespace plat {

namespace detail {
struct XmlTree;
}

// A handle to a node of an XML tree: a document, an element, a text, CDATA, comment or
// processing-instruction node, or an attribute. Handles share their tree (reference semantics,
// like the platform's XML nodes); the tree lives while any handle to it does. A node removed
// from its tree stays readable through its handles, so no handle ever dangles.
//
// Names are qualified names as written ("x:sheet"); no namespace processing takes place. XPath
// therefore matches an unprefixed name against elements that carry no prefix, which is what
// default-namespace documents (workbook parts) need.
//
// A handle is like a pointer: a const handle still changes the node it names.
class XmlNode {
public:
    enum class Kind {
        kNull,
        kDocument,
        kElement,
        kText,
        kCData,
        kComment,
        kProcessingInstruction,
        kDeclaration,
        kDoctype,
        kAttribute,
    };

    enum class PrintStyle {
        kCompact, // no whitespace added
        kPretty,  // one node per line, indented by four blanks
    };

    XmlNode() = default; // the null node

    // A new element with no parent, in a tree of its own.
    static XmlNode makeElement(std::string_view name);
    // A new empty document.
    static XmlNode makeDocument();

    bool isNull() const { return kind() == Kind::kNull; }
    explicit operator bool() const { return !isNull(); }
    Kind kind() const;
    bool isElement() const { return kind() == Kind::kElement; }

    // Element and attribute: the qualified name; processing instruction: its target; else "".
    std::string name() const;
    // Text-like nodes and attributes: their value. Elements and documents: the text of every
    // text and CDATA node below, joined in document order.
    std::string text() const;
    // Element: its children are replaced by one text node (none for empty text).
    // Text-like nodes and attributes: the value is replaced.
    void setText(std::string_view text) const;

    // Tree.
    XmlNode parent() const;
    std::vector<XmlNode> children() const; // every child node, attributes excluded
    std::vector<XmlNode> childElements() const;
    XmlNode firstChildElement(std::string_view name) const;
    std::size_t childCount() const;
    // Document: its root element (null when none).
    XmlNode rootElement() const;

    // Attributes of an element, in order.
    std::optional<std::string> attribute(std::string_view name) const;
    std::vector<std::pair<std::string, std::string>> attributes() const;
    // Adds the attribute or, when the element has one of that name, replaces its value.
    // (Attributes are never removed, so attribute handles stay valid.)
    void setAttribute(std::string_view name, std::string_view value) const;

    // Building. Each returns the node now in the tree (null when this node cannot hold children).
    XmlNode appendElement(std::string_view name) const;
    XmlNode appendText(std::string_view text) const;
    XmlNode appendCData(std::string_view text) const;
    XmlNode appendComment(std::string_view text) const;
    // Appends a node: when it lies in another tree, a deep copy of it is appended. A node that is
    // this node or one of its ancestors is refused (null).
    XmlNode appendChild(const XmlNode& node) const;
    // Takes a child out of this node; the child's handles stay readable.
    void removeChild(const XmlNode& child) const;
    void removeChildren() const;

    // A deep copy of the node in a tree of its own (a document copies whole); null for an
    // attribute.
    XmlNode deepCopy() const;
    // Same kind, name, value, attributes (in order) and children, recursively.
    bool deepEquals(const XmlNode& other) const;
    // The same node of the same tree.
    bool operator==(const XmlNode& other) const;

    // The node's XML text. Documents print with their declaration when they have one. The same
    // unchanged node prints to the same text every time.
    std::string toString(PrintStyle style = PrintStyle::kCompact) const;

    // The nodes an XPath 1.0 expression selects from this node, in document order; nullopt on an
    // expression that does not compile or does not yield nodes, with the reason in `error`.
    std::optional<std::vector<XmlNode>> select(std::string_view xpath,
                                               std::string* error = nullptr) const;

    // For the parser: a handle to the document of a tree.
    static XmlNode documentOf(std::shared_ptr<detail::XmlTree> tree);

private:
    XmlNode(std::shared_ptr<detail::XmlTree> tree, pugi::xml_node_struct* node,
            pugi::xml_attribute_struct* attribute = nullptr);

    XmlNode appendValued(int pugiType, std::string_view text) const;

    std::shared_ptr<detail::XmlTree> tree_;
    pugi::xml_node_struct* node_ = nullptr;           // the node, or the attribute's element
    pugi::xml_attribute_struct* attribute_ = nullptr; // set for attribute handles
};

} // namespace plat
