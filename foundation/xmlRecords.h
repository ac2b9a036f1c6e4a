#pragma once

#include "platform/core/Value.h"
#include "platform/core/XmlNode.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An XML element used as a small record of named text values, and the XML chores around it.
// A field is a child element: its name is the key, its text (all descendant text, joined) the
// value; of several same-name children only the first is read or written. Numbers are stored
// as decimal text. A null element reads as missing and ignores writes.
namespace qv {

using XmlElement = plat::XmlNode;

// Documents and queries. Failures give the null node, the parser's or XPath's error logged.
// Parser options are accepted for the family's sake; there are none to choose.
plat::XmlNode xmlDocWithString(std::string_view text, int options = 0);
plat::XmlNode xmlDocWithPath(std::string_view path, int options = 0);
plat::XmlNode xmlDocWithResource(std::string_view name, std::string_view extension,
                                 int options = 0);
std::optional<std::vector<plat::XmlNode>> nodesForXPath(const plat::XmlNode& node,
                                                        std::string_view xpath);
plat::XmlNode nodeForXPath(const plat::XmlNode& node, std::string_view xpath);
plat::Value stringsForXPath(const plat::XmlNode& node, std::string_view xpath);
std::optional<std::string> stringForXPath(const XmlElement& element, std::string_view xpath);
XmlElement xmlElementForName(const XmlElement& element, std::string_view name);
// The nodes' names in order (a mutable array); nameless nodes contribute nothing.
plat::Value namesForNodes(const std::vector<plat::XmlNode>& nodes);

// Building elements.
XmlElement nodeWithName(std::string_view name, const std::optional<std::string>& text,
                        const plat::Value& attributes);
void setNodeAttributes(const XmlElement& element, const plat::Value& attributes);
XmlElement addStringNode(const XmlElement& parent, const std::optional<std::string>& name,
                         const std::optional<std::string>& text);
XmlElement addIntegerNode(const XmlElement& parent, std::string_view name, std::int64_t value);
XmlElement addNode(const XmlElement& parent, std::string_view name);
// An element named "story" whatever the name passed (kept as the callers expect it), holding
// one CDATA node with the text.
XmlElement nodeWithCDATA(std::string_view name, std::string_view text,
                         const plat::Value& attributes);
// The element of the text; failing that of the fallback; null when neither parses.
XmlElement nodeWithXMLString(const std::optional<std::string>& text,
                             const std::optional<std::string>& fallback);

// The record element.
std::optional<std::string> stringForKey(const XmlElement& element, std::string_view key,
                                        std::optional<std::string> def);
std::int64_t integerForKey(const XmlElement& element, std::string_view key, std::int64_t def);
std::int32_t intForKey(const XmlElement& element, std::string_view key, std::int32_t def);
double floatForKey(const XmlElement& element, std::string_view key, double def);
void setStringForKey(const XmlElement& element, std::string_view key,
                     const std::optional<std::string>& text);
void setIntegerForKey(const XmlElement& element, std::string_view key, std::int64_t value);
// The first child named key; an empty one is appended when there is none.
XmlElement nodeForKey(const XmlElement& element, std::string_view key);

// Attributes.
std::optional<std::string> stringForAttribute(const XmlElement& element, std::string_view name,
                                              std::optional<std::string> def);
std::int64_t integerForAttribute(const XmlElement& element, std::string_view name,
                                 std::int64_t def);
float floatForAttribute(const XmlElement& element, std::string_view name, float def);
// Nothing when the name or the text is nil; a present attribute of that name is replaced.
void setNodeAttribute(const XmlElement& element, const std::optional<std::string>& name,
                      const std::optional<std::string>& text);
void setNodeAttribute(const XmlElement& element, std::string_view name, double value);
template <std::integral T>
void setNodeAttribute(const XmlElement& element, std::string_view name, T value) {
    setNodeAttribute(element, std::string(name), std::to_string(value));
}
// On the first element the XPath selects from the node.
void setNodeAttribute(const plat::XmlNode& node, std::string_view xpath, std::string_view name,
                      const std::optional<std::string>& text);
void setNodeAttribute(const plat::XmlNode& node, std::string_view xpath, std::string_view name,
                      double value);
template <std::integral T>
void setNodeAttribute(const plat::XmlNode& node, std::string_view xpath, std::string_view name,
                      T value) {
    setNodeAttribute(node, xpath, name, std::optional<std::string>(std::to_string(value)));
}

// Serialising. xmlString pretty-prints an element or a document.
std::string xmlString(const plat::XmlNode& node);
// The own printer: a header line, then one line per element, indented by tabs; a lone text
// child on its element's line. Text is escaped so the result is always well-formed.
std::string xmlString2(const XmlElement& element);
using EnumXMLNodesProc = bool (*)(const plat::XmlNode& textNode, void* userData);
// Calls the procedure for every text node below the element, depth first, in order.
void EnumXMLNodes(const XmlElement& element, EnumXMLNodesProc proc, void* userData);

} // namespace qv
