/*
 * Parses XML, queries it by XPath, reads and writes child elements and attributes as named values,
 * and prints or walks the tree. Nodes behave as handles: a setter changes the tree through a local
 * copy of the node, which is why const element parameters can still be written to. The typed
 * readers and writers reduce to a few text primitives, with numbers converted to decimal text on
 * the way in and parsed on the way out. XPath helpers all go through nodesForXPath, so query
 * errors are logged in one place. No call order is needed, since no state is kept between calls.
 */
#include "foundation/xmlRecords.h"

#include "foundation/alerts.h"
#include "foundation/detail/numberText.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "platform/core/format.h"
#include "platform/core/xml.h"

#include <algorithm>
#include <limits>

namespace qv {

namespace {

plat::XmlNode elementOf(plat::XmlNode doc) {
    // A free-standing copy, as an element made from text has no parent.
    return doc.isNull() ? plat::XmlNode() : doc.rootElement().deepCopy();
}

// Appends one element to out, recursing once per element level, so the caller must bound the depth
// first. The same indent string is shared by all levels and must be back at its entry length on
// return. For a holding b with text x, the output is the line <a>, then a tab and <b>x</b>, then
// </a>.
void printElement(const plat::XmlNode& e, std::string& indent, std::string& out) {
    const std::vector<plat::XmlNode> children = e.children();
    const std::string name = e.name();
    // Only a sole text or CDATA child stays on the tag's line. CDATA is written as escaped text,
    // so its section markers do not survive printing. An element without children falls through
    // and gets its opening and closing tags on two lines.
    if (children.size() == 1 && (children[0].kind() == plat::XmlNode::Kind::kText ||
                                 children[0].kind() == plat::XmlNode::Kind::kCData)) {
        out += plat::formatString("%@<%@>%@</%@>\n", indent, name,
                                  plat::escapeXml(children[0].text()), name);
        return;
    }
    out += plat::formatString("%@<%@>\n", indent, name);
    indent += '\t';
    // Children of other kinds, such as comments, match neither branch and are left out of the
    // output.
    for (const plat::XmlNode& c : children) {
        if (c.isElement()) {
            printElement(c, indent, out);
        } else if (c.kind() == plat::XmlNode::Kind::kText ||
                   c.kind() == plat::XmlNode::Kind::kCData) {
            out += indent + plat::escapeXml(c.text()) + "\n"; // mixed content: its own line
        }
    }
    // Undoes the tab added above, so the closing tag lines up with the opening one and the next
    // sibling starts at the right level.
    indent.pop_back();
    out += plat::formatString("%@</%@>\n", indent, name);
}

constexpr const char* kXmlHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Deeper trees than this are printed no further by the own printer (recursion).
constexpr int kPrintDepth = 512;

// Counts element levels with the starting element as 1, using an explicit stack because it guards
// a recursive printer and must not recurse itself. Text nodes are not counted, as the printer does
// not recurse into them.
int depthOf(const plat::XmlNode& e, int limit) {
    int deepest = 0;
    std::vector<std::pair<plat::XmlNode, int>> todo{{e, 1}};
    while (!todo.empty()) {
        auto [n, d] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, d);
        // Stops at the first level past the limit, so the result is exact only up to the limit:
        // with 512, a tree of 9000 levels yields 513.
        if (deepest > limit) {
            return deepest;
        }
        for (const plat::XmlNode& c : n.childElements()) {
            todo.emplace_back(c, d + 1);
        }
    }
    return deepest;
}

} // namespace

plat::XmlNode xmlDocWithString(std::string_view text, int) {
    std::string error;
    plat::XmlNode doc = plat::parseXmlText(text, &error);
    if (doc.isNull()) {
        logError(error);
    }
    return doc;
}

plat::XmlNode xmlDocWithPath(std::string_view path, int) {
    std::string error;
    plat::XmlNode doc = plat::parseXmlFile(std::string(path), &error);
    if (doc.isNull()) {
        logError(error);
    }
    return doc;
}

plat::XmlNode xmlDocWithResource(std::string_view name, std::string_view extension, int options) {
    // A resource that is not found gives the null node before any parsing, so no parser error is
    // logged for it.
    const std::optional<std::string> path = pathForResource(name, extension);
    return path ? xmlDocWithPath(*path, options) : plat::XmlNode();
}

// Three outcomes are kept apart: nullopt without a log line for a null node, nullopt with the
// error logged for a failed query, and an empty vector for a valid query that matches nothing.
std::optional<std::vector<plat::XmlNode>> nodesForXPath(const plat::XmlNode& node,
                                                        std::string_view xpath) {
    if (node.isNull()) {
        return std::nullopt;
    }
    std::string error;
    auto found = node.select(xpath, &error);
    if (!found) {
        logError(error);
    }
    return found;
}

// Folds failure and no match into the null node; callers that must tell them apart need
// nodesForXPath.
plat::XmlNode nodeForXPath(const plat::XmlNode& node, std::string_view xpath) {
    auto found = nodesForXPath(node, xpath);
    return found && !found->empty() ? found->front() : plat::XmlNode();
}

// Always yields an array, empty on failure as well as on no match. Each matched node adds one
// entry, duplicates included.
plat::Value stringsForXPath(const plat::XmlNode& node, std::string_view xpath) {
    plat::Value out = plat::Value::array();
    if (auto found = nodesForXPath(node, xpath)) {
        for (const plat::XmlNode& n : *found) {
            out.append(plat::Value(n.text()));
        }
    }
    return out;
}

std::optional<std::string> stringForXPath(const XmlElement& element, std::string_view xpath) {
    const plat::XmlNode n = nodeForXPath(element, xpath);
    return n.isNull() ? std::nullopt : std::optional<std::string>(n.text());
}

XmlElement xmlElementForName(const XmlElement& element, std::string_view name) {
    return element.firstChildElement(name);
}

// Since nameless nodes are skipped, the result can be shorter than the input and its indexes need
// not match: names a, none, b give [a, b].
plat::Value namesForNodes(const std::vector<plat::XmlNode>& nodes) {
    plat::Value out = plat::Value::array();
    for (const plat::XmlNode& n : nodes) {
        std::string name = n.name();
        if (!name.empty()) {
            out.append(plat::Value(std::move(name)));
        }
    }
    return out;
}

XmlElement nodeWithName(std::string_view name, const std::optional<std::string>& text,
                        const plat::Value& attributes) {
    XmlElement e = plat::XmlNode::makeElement(name);
    if (text) {
        e.setText(*text);
    }
    setNodeAttributes(e, attributes);
    return e;
}

void setNodeAttributes(const XmlElement& element, const plat::Value& attributes) {
    for (const auto& [key, value] : attributes.entries()) {
        setNodeAttribute(element, key, detail::valueText(value));
    }
}

XmlElement addStringNode(const XmlElement& parent, const std::optional<std::string>& name,
                         const std::optional<std::string>& text) {
    // This guard is what makes the record writers ignore a null element, because they create
    // missing children through here. An empty name is not nil and is passed on.
    if (!name || !parent.isElement()) {
        return {};
    }
    XmlElement child = parent.appendElement(*name);
    if (text) {
        child.setText(*text);
    }
    return child;
}

XmlElement addIntegerNode(const XmlElement& parent, std::string_view name, std::int64_t value) {
    return addStringNode(parent, std::string(name), std::to_string(value));
}

XmlElement addNode(const XmlElement& parent, std::string_view name) {
    return addStringNode(parent, std::string(name), std::nullopt);
}

XmlElement nodeWithCDATA(std::string_view, std::string_view text, const plat::Value& attributes) {
    XmlElement e = plat::XmlNode::makeElement("story");
    e.appendCData(text);
    setNodeAttributes(e, attributes);
    return e;
}

// The fallback is parsed only when the text is nil or yields no element. Parse errors are not
// logged here, unlike in xmlDocWithString. The result is detached from the parsed document, so it
// can be changed independently.
XmlElement nodeWithXMLString(const std::optional<std::string>& text,
                             const std::optional<std::string>& fallback) {
    if (text) {
        XmlElement e = elementOf(plat::parseXmlText(*text));
        if (!e.isNull()) {
            return e;
        }
    }
    return fallback ? elementOf(plat::parseXmlText(*fallback)) : XmlElement();
}

std::optional<std::string> stringForKey(const XmlElement& element, std::string_view key,
                                        std::optional<std::string> def) {
    const XmlElement child = element.firstChildElement(key);
    return child.isNull() ? def : std::optional<std::string>(child.text());
}

// The default stands in for a missing child only; a child that exists is parsed whatever its text
// holds.
std::int64_t integerForKey(const XmlElement& element, std::string_view key, std::int64_t def) {
    const XmlElement child = element.firstChildElement(key);
    return child.isNull() ? def : detail::readDecimalInteger(child.text());
}

std::int32_t intForKey(const XmlElement& element, std::string_view key, std::int32_t def) {
    // Out-of-range values are pinned to the nearest limit instead of wrapping in the cast: a
    // stored 3000000000 reads as 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        integerForKey(element, key, def), std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

double floatForKey(const XmlElement& element, std::string_view key, double def) {
    const XmlElement child = element.firstChildElement(key);
    return child.isNull() ? def : static_cast<double>(detail::readLenientFloat(child.text()));
}

// Nil text is stored as empty text and does not remove the child, so after such a write the key
// counts as present and readers no longer return their default.
void setStringForKey(const XmlElement& element, std::string_view key,
                     const std::optional<std::string>& text) {
    XmlElement child = element.firstChildElement(key);
    if (child.isNull()) {
        addStringNode(element, std::string(key), text.value_or(""));
        return;
    }
    child.setText(text.value_or(""));
}

void setIntegerForKey(const XmlElement& element, std::string_view key, std::int64_t value) {
    setStringForKey(element, key, std::to_string(value));
}

// A lookup that may modify the tree: once it has appended the empty child, later reads of that key
// find it instead of using the default.
XmlElement nodeForKey(const XmlElement& element, std::string_view key) {
    XmlElement child = element.firstChildElement(key);
    return child.isNull() ? addNode(element, key) : child;
}

std::optional<std::string> stringForAttribute(const XmlElement& element, std::string_view name,
                                              std::optional<std::string> def) {
    std::optional<std::string> value = element.attribute(name);
    return value ? value : def;
}

std::int64_t integerForAttribute(const XmlElement& element, std::string_view name,
                                 std::int64_t def) {
    // The dereference is valid because a default is always supplied, so the optional is never
    // empty. The default makes a round trip through decimal text, giving missing and present
    // attributes one parsing path.
    return detail::readDecimalInteger(*stringForAttribute(element, name, std::to_string(def)));
}

float floatForAttribute(const XmlElement& element, std::string_view name, float def) {
    return detail::readLenientFloat(
        *stringForAttribute(element, name, plat::shortestDecimal(static_cast<double>(def))));
}

void setNodeAttribute(const XmlElement& element, const std::optional<std::string>& name,
                      const std::optional<std::string>& text) {
    if (name && text && element.isElement()) {
        element.setAttribute(*name, *text);
    }
}

void setNodeAttribute(const XmlElement& element, std::string_view name, double value) {
    setNodeAttribute(element, std::string(name), plat::shortestDecimal(value));
}

void setNodeAttribute(const plat::XmlNode& node, std::string_view xpath, std::string_view name,
                      const std::optional<std::string>& text) {
    if (auto found = nodesForXPath(node, xpath)) {
        for (const plat::XmlNode& n : *found) {
            // An XPath can also select attributes or text, which cannot carry an attribute; these
            // are passed over until the first element, and later elements stay unchanged.
            if (n.isElement()) {
                setNodeAttribute(n, std::string(name), text);
                return;
            }
        }
    }
}

void setNodeAttribute(const plat::XmlNode& node, std::string_view xpath, std::string_view name,
                      double value) {
    setNodeAttribute(node, xpath, name, std::optional<std::string>(plat::shortestDecimal(value)));
}

std::string xmlString(const plat::XmlNode& node) {
    return node.toString(plat::XmlNode::PrintStyle::kPretty);
}

std::string xmlString2(const XmlElement& element) {
    std::string out = kXmlHeader;
    if (!element.isElement()) {
        return out;
    }
    try {
        // Measured before printing starts, so an overly deep tree never enters the recursion. A
        // depth of exactly 512 is still printed; 513 throws to the handler below.
        if (depthOf(element, kPrintDepth) > kPrintDepth) {
            throw std::length_error("XML element nested too deeply to print");
        }
        std::string indent;
        printElement(element, indent, out);
        return out;
    } catch (const std::exception& e) {
        msgBox(e);
        // On failure the partial text is dropped and the header alone is returned, the same result
        // as for a node that is not an element.
        return kXmlHeader;
    }
}

void EnumXMLNodes(const XmlElement& element, EnumXMLNodesProc proc, void* userData) {
    if (proc == nullptr || element.isNull()) {
        return;
    }
    // Depth first, in document order, without recursion.
    std::vector<plat::XmlNode> todo{element};
    while (!todo.empty()) {
        const plat::XmlNode n = todo.back();
        todo.pop_back();
        const auto k = n.kind();
        if (k == plat::XmlNode::Kind::kText || k == plat::XmlNode::Kind::kCData) {
            proc(n, userData); // its answer does not stop the walk
            continue;
        }
        std::vector<plat::XmlNode> children = n.children();
        // Pushed in reverse because the stack pops from the back: for children 1, b, 3 the pushes
        // are 3, b, 1, so 1 is visited first and everything inside b comes before 3.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            todo.push_back(*it);
        }
    }
}

} // namespace qv
