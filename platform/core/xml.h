#pragma once

#include "platform/core/XmlNode.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Reading XML documents. The parser never reads a DTD, never expands an entity other than the
// five predefined ones and character references (so an entity defined in an internal subset
// stays as written), and never touches the network.
namespace plat {

struct XmlLimits {
    std::size_t maxBytes = std::size_t{256} << 20; // larger inputs are refused unread
    std::size_t maxDepth = 512;                    // element nesting; deeper trees are refused
    std::size_t maxNodes = 20'000'000;             // bounds memory on hostile input
};

// How text content comes back. kNormalised, as XML processors read: line ends become LF and text
// made only of white space is dropped. kExact: every text as written, so stored values (a CR, a
// blank) survive a print and a parse unchanged.
enum class XmlText { kNormalised, kExact };

// Each gives the document node, or the null node with the reason in `error`.
// Text is UTF-8; bytes may be in any encoding the XML declaration or a byte-order mark names.
XmlNode parseXmlText(std::string_view text, std::string* error = nullptr,
                     const XmlLimits& limits = {}, XmlText textMode = XmlText::kNormalised);
XmlNode parseXmlBytes(std::string_view bytes, std::string* error = nullptr,
                      const XmlLimits& limits = {});
XmlNode parseXmlFile(const std::filesystem::path& path, std::string* error = nullptr,
                     const XmlLimits& limits = {});

// Text with the five XML special characters replaced by their entities.
std::string escapeXml(std::string_view text);

} // namespace plat
