/*
 * Turns XML text, bytes or files into a node tree with pugixml, and escapes text for writing back.
 * The public parse functions differ in encoding and options but meet in one helper, which checks
 * the byte count, loads the buffer, requires a root element and then measures the finished tree. A
 * failure at any of these steps gives the null node, with the reason stored if the caller passed a
 * string for it.
 */
#include "platform/core/xml.h"

#include "platform/core/detail/XmlTree.h"
#include "platform/core/fileSystem.h"

#include <memory>

namespace plat {

namespace {

// Comments, processing instructions and the declaration are kept so documents print back as
// they were read; the DOCTYPE is skipped (no parse_doctype), and with it any internal subset.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration;
// Attribute values need nothing more: the printer writes their CR, LF and tab as references.
constexpr unsigned kExactParseOptions = (kParseOptions | pugi::parse_ws_pcdata) & ~pugi::parse_eol;

// Returns false so that a check can record its reason and fail in one statement.
bool setError(std::string* error, std::string why) {
    if (error != nullptr) {
        *error = std::move(why);
    }
    return false;
}

// Walks the tree in document order with a loop instead of recursion, so a deeply nested input
// cannot exhaust the call stack here. Top-level nodes have depth 0: in <a><b/></a>, b is at depth
// 1. Text and comments count as nodes too.
bool withinLimits(const pugi::xml_document& doc, const XmlLimits& limits, std::string* error) {
    std::size_t depth = 0;
    std::size_t count = 0;
    pugi::xml_node n = doc.first_child();
    while (n) {
        if (++count > limits.maxNodes) {
            return setError(error, "XML document has too many nodes");
        }
        if (n.first_child()) {
            n = n.first_child();
            if (++depth > limits.maxDepth) {
                return setError(error, "XML document is nested too deeply");
            }
            continue;
        }
        while (n && !n.next_sibling()) {
            n = n.parent();
            // Leaving before the decrement keeps the unsigned depth from wrapping below zero,
            // since top-level nodes were never counted as a descent.
            if (n == doc) {
                return true;
            }
            --depth;
        }
        if (n) {
            n = n.next_sibling();
        }
    }
    return true;
}

XmlNode parse(std::string_view bytes, pugi::xml_encoding encoding, std::string* error,
              const XmlLimits& limits, unsigned options = kParseOptions) {
    if (bytes.size() > limits.maxBytes) {
        setError(error, "XML document is too large");
        return {};
    }
    auto tree = std::make_shared<detail::XmlTree>();
    const pugi::xml_parse_result result =
        tree->doc.load_buffer(bytes.data(), bytes.size(), options, encoding);
    if (!result) {
        setError(error,
                 std::string(result.description()) + " at offset " + std::to_string(result.offset));
        return {};
    }
    if (!tree->doc.document_element()) {
        setError(error, "XML document has no root element");
        return {};
    }
    if (!withinLimits(tree->doc, limits, error)) {
        return {};
    }
    return XmlNode::documentOf(std::move(tree));
}

} // namespace

XmlNode parseXmlText(std::string_view text, std::string* error, const XmlLimits& limits,
                     XmlText textMode) {
    return parse(text, pugi::encoding_utf8, error, limits,
                 textMode == XmlText::kExact ? kExactParseOptions : kParseOptions);
}

XmlNode parseXmlBytes(std::string_view bytes, std::string* error, const XmlLimits& limits) {
    return parse(bytes, pugi::encoding_auto, error, limits);
}

XmlNode parseXmlFile(const std::filesystem::path& path, std::string* error,
                     const XmlLimits& limits) {
    std::string why;
    // The byte limit goes to the reader as well, so that it applies before parsing starts.
    const auto bytes = readFile(path.string(), &why, limits.maxBytes);
    if (!bytes) {
        setError(error, "cannot read " + why);
        return {};
    }
    return parseXmlBytes(*bytes, error, limits);
}

std::string escapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is fine for UTF-8, whose multi-byte sequences contain no ASCII values.
    // Text that is already escaped gets escaped again.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace plat
