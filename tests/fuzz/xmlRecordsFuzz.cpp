// Fuzz target for XML records: a document parsed from text, its root element read as a record
// of named text values (fields, numbers, paths), and the XPath queries of the family on it.

#include "foundation/xmlRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const plat::XmlNode doc = qv::xmlDocWithString(text);
    if (doc.isNull()) {
        return 0;
    }
    const qv::XmlElement root = doc.rootElement();
    for (const char* key : {"name", "a", "a.b", "", "#", "x/y"}) {
        qv::stringForKey(root, key, std::nullopt);
        qv::integerForKey(root, key, 0);
        qv::floatForKey(root, key, 0);
    }
    qv::stringsForXPath(root, "//*");
    qv::nodesForXPath(root, "*/@*");
    if (const auto nodes = qv::nodesForXPath(doc, "//*")) {
        qv::namesForNodes(*nodes);
    }
    return 0;
}
