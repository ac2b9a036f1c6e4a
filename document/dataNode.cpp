/*
 * Keeps named entries in one XML element, stored as the text of a single label on a document or
 * page item. A read parses the label afresh through loadNode; a write loads the element, changes
 * it and stores the whole text again. Nothing is cached, so an element held while another write
 * happens would undo that write when stored. For text entries that are missing, the document
 * getters with fixed keys answer nil and the frame getters an empty string.
 */
#include "document/dataNode.h"

#include "document/labelStore.h"

namespace qv {

namespace {

// These names become part of the stored labels: after a change, entries saved under the old name
// read as missing.
constexpr std::string_view kFrameNum = "frameNum";
constexpr std::string_view kOmr = "omr";
constexpr std::string_view kColName = "colName";
constexpr std::string_view kPath = "path";
constexpr std::string_view kSheet = "sheet";
constexpr std::string_view kMode = "mode";
constexpr std::string_view kPDFStyle = "pdfStyle";

// Sets the entry unless it holds an equal text already; true when the node changed.
bool changeEntry(const XmlElement& node, std::string_view key, const Text& value) {
    // Callers store the node only on true, so setting an equal value leaves the label alone. The
    // node is const but acts as a handle: the write below reaches the element that the caller then
    // stores.
    if (stringsAreEqual(value, stringForKey(node, key, std::nullopt))) {
        return false;
    }
    setStringForKey(node, key, value);
    return true;
}

XmlElement loadNode(const host::UIDRef& object) {
    const Text stored = stringForKey(object, kDataNodeKey, std::nullopt);
    XmlElement node = stored ? nodeWithLabelText(*stored) : XmlElement();
    // A missing label and a text that yields no element both become a new empty element, so
    // callers can set entries without a null check. The new element is not written to the object
    // here.
    return node.isNull() ? XmlElement::makeElement(kDataNodeKey) : node;
}

} // namespace

XmlElement nodeWithLabelText(std::string_view text, const DataNodeLimits& limits) {
    // The root's name plays no part: whatever single element the text holds is the node.
    return plat::parseXmlText(text, nullptr, limits.xml, plat::XmlText::kExact).rootElement();
}

XmlElement nodeForFrame(const host::UIDRef& item) {
    return loadNode(item);
}

XmlElement nodeForDoc(const host::UIDRef& doc) {
    return loadNode(doc);
}

void setNodeForDoc(const host::UIDRef& doc, const XmlElement& node) {
    // A null node is stored as an empty element, while setNodeForFrame stores an empty text for
    // it. This function also writes without comparing, so the test for a change is left to callers
    // such as setStringForDoc.
    const XmlElement stored = node.isNull() ? XmlElement::makeElement(kDataNodeKey) : node;
    setStringForKey(doc, kDataNodeKey, Text(stored.toString()));
}

void setNodeForFrame(const host::UIDRef& item, const XmlElement& node) {
    const std::string text = node.isNull() ? std::string() : node.toString();
    // Nothing stored reads as nil, which differs from every text, the empty one too.
    const Text stored = stringForKey(item, kDataNodeKey, std::nullopt);
    if (!stored || *stored != text) {
        setStringForKey(item, kDataNodeKey, Text(text));
    }
}

bool docHasData(const host::UIDRef& doc) {
    // Only child elements count. An unlabelled document gets a fresh element without children from
    // loadNode, so the answer is false.
    return !nodeForDoc(doc).childElements().empty();
}

Text stringForDoc(const host::UIDRef& doc, std::string_view key, Text def) {
    return stringForKey(nodeForDoc(doc), key, std::move(def));
}

void setStringForDoc(const host::UIDRef& doc, std::string_view key, const Text& value) {
    const XmlElement node = nodeForDoc(doc);
    if (changeEntry(node, key, value)) {
        setNodeForDoc(doc, node);
    }
}

void setStringForDoc(const host::UIDRef& doc, std::string_view key, const char* value) {
    // A string must not be built from a null pointer, so null is turned into nil first.
    setStringForDoc(doc, key, value == nullptr ? Text() : Text(value));
}

std::int64_t integerForDoc(const host::UIDRef& doc, std::string_view key, std::int64_t def) {
    return integerForKey(nodeForDoc(doc), key, def);
}

void setIntegerForDoc(const host::UIDRef& doc, std::string_view key, std::int64_t value) {
    // Going through the text setter brings its test for a change: with "2" stored, setting 2
    // writes nothing.
    setStringForDoc(doc, key, Text(stringWithInteger(value)));
}

Text dataPathForDoc(const host::UIDRef& doc) {
    return stringForDoc(doc, kPath, std::nullopt);
}

void setDataPathForDoc(const host::UIDRef& doc, const Text& path) {
    setStringForDoc(doc, kPath, path);
}

Text sheetForDoc(const host::UIDRef& doc) {
    return stringForDoc(doc, kSheet, std::nullopt);
}

void setSheetForDoc(const host::UIDRef& doc, const Text& sheet) {
    setStringForDoc(doc, kSheet, sheet);
}

std::int64_t modeForDoc(const host::UIDRef& doc) {
    return integerForDoc(doc, kMode, 0);
}

void setModeForDoc(const host::UIDRef& doc, std::int64_t mode) {
    setIntegerForDoc(doc, kMode, mode);
}

Text pdfStyleForDoc(const host::UIDRef& doc) {
    return stringForDoc(doc, kPDFStyle, std::nullopt);
}

void setPDFStyleForDoc(const host::UIDRef& doc, const Text& style) {
    setStringForDoc(doc, kPDFStyle, style);
}

std::int64_t integerForNode(const host::UIDRef& item, std::string_view key, std::int64_t def) {
    return integerForKey(nodeForFrame(item), key, def);
}

void setIntegerForNode(const host::UIDRef& item, std::string_view key, std::int64_t value) {
    const XmlElement node = nodeForFrame(item);
    setIntegerForKey(node, key, value);
    // Stored without a test here, because setNodeForFrame compares the whole text with the label
    // and skips an equal one.
    setNodeForFrame(item, node);
}

std::string stringForFrameKey(const host::UIDRef& item, std::string_view key) {
    // The lookup returns an optional even with a default, hence the value_or. Callers cannot tell
    // a missing entry from an empty one.
    return stringForKey(nodeForFrame(item), key, std::string()).value_or(std::string());
}

void setStringForFrameKey(const host::UIDRef& item, std::string_view key, const Text& value) {
    const XmlElement node = nodeForFrame(item);
    if (changeEntry(node, key, value)) {
        setNodeForFrame(item, node);
    }
}

std::int64_t frameNumberForFrame(const host::UIDRef& item) {
    return integerForNode(item, kFrameNum, 0);
}

void setFrameNumberForFrame(const host::UIDRef& item, std::int64_t number) {
    setIntegerForNode(item, kFrameNum, number);
}

std::int64_t omrNumberForFrame(const host::UIDRef& item) {
    return integerForNode(item, kOmr, 0);
}

void setOmrNumberForFrame(const host::UIDRef& item, std::int64_t number) {
    setIntegerForNode(item, kOmr, number);
}

bool isOMRFrame(const host::UIDRef& item) {
    // A missing entry reads as 0, so a frame that was never given a number is not an OMR frame.
    return omrNumberForFrame(item) > 0;
}

std::string colNameForFrame(const host::UIDRef& item) {
    return stringForFrameKey(item, kColName);
}

void setColNameForFrame(const host::UIDRef& item, const Text& column) {
    setStringForFrameKey(item, kColName, column);
}

std::string dataPathForFrame(const host::UIDRef& item) {
    return stringForFrameKey(item, kPath);
}

void setDataPathForFrame(const host::UIDRef& item, const Text& path) {
    setStringForFrameKey(item, kPath, path);
}

std::string sheetForFrame(const host::UIDRef& item) {
    return stringForFrameKey(item, kSheet);
}

void setSheetForFrame(const host::UIDRef& item, const Text& sheet) {
    setStringForFrameKey(item, kSheet, sheet);
}

void setFrameNumberForFrame2(const host::UIDRef& item, std::int64_t number) {
    const XmlElement node = nodeForFrame(item);
    setIntegerForKey(node, kFrameNum, number);
    // Unlike setFrameNumberForFrame, this keeps a positive OMR number in step within the same load
    // and store. With frameNum 3 and omr 3, number 5 makes both 5; with omr 0 or missing, only
    // frameNum changes. Number 0 sets a positive omr to 0 too, after which isOMRFrame is false.
    if (integerForKey(node, kOmr, 0) > 0) {
        setIntegerForKey(node, kOmr, number);
    }
    setNodeForFrame(item, node);
}

} // namespace qv
