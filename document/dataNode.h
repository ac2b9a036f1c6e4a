#pragma once

#include "foundation/textUtils.h"
#include "foundation/xmlRecords.h"
#include "host/UIDRef.h"
#include "platform/core/xml.h"

#include <cstdint>
#include <string_view>

// The data node: one XML element stored as the label text of a document or page item, one
// child element per entry (name = key, text = value, numbers in decimal). Of two children with
// one name only the first is read or changed; a missing entry is appended last. Nothing is
// cached: every read parses the label again and every store prints the whole node.
namespace qv {

// The label key the node is stored under, and the root element's name.
inline constexpr char kDataNodeKey[] = "Quorvane";

// A node is a few dozen short entries; these bound what a damaged document can make us read.
struct DataNodeLimits {
    plat::XmlLimits xml{.maxBytes = std::size_t{16} << 20, .maxDepth = 64, .maxNodes = 1'000'000};
};

// The element a label text holds, read with every text exactly as written and without DTDs or
// entities; null when the text is not one element or exceeds the limits.
XmlElement nodeWithLabelText(std::string_view text, const DataNodeLimits& limits = {});

// The stored node, or a new empty "Quorvane" element when nothing is stored or the text does not
// parse (the stored text then stays until the next store replaces it). The caller owns the
// result: changing it changes the document only when it is stored.
XmlElement nodeForFrame(const host::UIDRef& item);
XmlElement nodeForDoc(const host::UIDRef& doc);
// Always stores; a null node stores an empty "Quorvane" element (clearing the settings).
void setNodeForDoc(const host::UIDRef& doc, const XmlElement& node);
// Stores only when the printed node differs from the stored text; a null node stores the empty
// text, which erases the node.
void setNodeForFrame(const host::UIDRef& item, const XmlElement& node);
// The document's node has at least one entry.
bool docHasData(const host::UIDRef& doc);

// Document entries. A set compares first (canonically equivalent texts are equal) and stores
// nothing when the value is unchanged; a nil value gives an empty entry.
Text stringForDoc(const host::UIDRef& doc, std::string_view key, Text def);
void setStringForDoc(const host::UIDRef& doc, std::string_view key, const Text& value);
void setStringForDoc(const host::UIDRef& doc, std::string_view key, const char* value);
std::int64_t integerForDoc(const host::UIDRef& doc, std::string_view key, std::int64_t def);
void setIntegerForDoc(const host::UIDRef& doc, std::string_view key, std::int64_t value);

Text dataPathForDoc(const host::UIDRef& doc); // "path", nil when absent
void setDataPathForDoc(const host::UIDRef& doc, const Text& path);
Text sheetForDoc(const host::UIDRef& doc); // "sheet", nil when absent
void setSheetForDoc(const host::UIDRef& doc, const Text& sheet);
std::int64_t modeForDoc(const host::UIDRef& doc); // "mode": 0 document mode, 1 text-frame mode
void setModeForDoc(const host::UIDRef& doc, std::int64_t mode);
Text pdfStyleForDoc(const host::UIDRef& doc); // "pdfStyle", nil when absent
void setPDFStyleForDoc(const host::UIDRef& doc, const Text& style);

// Page-item entries; stores go through setNodeForFrame, so an unchanged node writes nothing.
std::int64_t integerForNode(const host::UIDRef& item, std::string_view key, std::int64_t def);
void setIntegerForNode(const host::UIDRef& item, std::string_view key, std::int64_t value);
std::string stringForFrameKey(const host::UIDRef& item, std::string_view key); // "" when absent
void setStringForFrameKey(const host::UIDRef& item, std::string_view key, const Text& value);

std::int64_t frameNumberForFrame(const host::UIDRef& item); // "frameNum", 0: a static frame
void setFrameNumberForFrame(const host::UIDRef& item, std::int64_t number);
std::int64_t omrNumberForFrame(const host::UIDRef& item); // "omr"
void setOmrNumberForFrame(const host::UIDRef& item, std::int64_t number);
bool isOMRFrame(const host::UIDRef& item);             // "omr" above 0
std::string colNameForFrame(const host::UIDRef& item); // "colName"
void setColNameForFrame(const host::UIDRef& item, const Text& column);
std::string dataPathForFrame(const host::UIDRef& item); // "path"
void setDataPathForFrame(const host::UIDRef& item, const Text& path);
std::string sheetForFrame(const host::UIDRef& item); // "sheet"
void setSheetForFrame(const host::UIDRef& item, const Text& sheet);
// Sets "frameNum" and, on an OMR frame, "omr" to the same number, in one store.
void setFrameNumberForFrame2(const host::UIDRef& item, std::int64_t number);

} // namespace qv
