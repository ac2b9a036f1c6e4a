// Fuzz target for the snippet reader: the bytes are a snippet file's text. What the reader takes
// must copy whole into a fresh document and write out as a snippet it reads again.

#include "files/databaseFile.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ISpread.h"
#include "host/snippetFiles.h"
#include "model/crossCopy.h"
#include "model/model.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    host::DocumentFileLimits limits;
    limits.maxFileBytes = 1 << 20;
    limits.maxObjects = 5000;
    limits.maxListLength = 2000;
    limits.maxStringBytes = 1 << 16;
    std::unique_ptr<host::IDataBase> snippet;
    host::UIDList items;
    if (host::parseSnippetText(text, "/nonexistent/snippets", limits, snippet, items) !=
        host::kSuccess) {
        check(snippet == nullptr);
        return 0;
    }
    check(snippet != nullptr && !items.empty());

    host::IDataBase target;
    host::IDocument* doc = host::detail::buildNewDocument(&target, host::PMString(u"Target"));
    check(doc != nullptr);
    const auto* spread = target.instantiate<host::ISpread>(doc->spreads().at(0));
    const host::UIDList copied =
        host::detail::copyItemsToDatabase(items, &target, spread->GetLayerUID(doc->layers().at(1)));
    check(copied.size() == items.size());

    // What was read writes out as a snippet that reads again.
    const std::string again =
        host::detail::databaseFileText(*snippet, "qvhost-snippet", &items.uids());
    std::unique_ptr<host::IDataBase> reread;
    host::UIDList rereadItems;
    check(host::parseSnippetText(again, "/nonexistent/snippets", limits, reread, rereadItems) ==
          host::kSuccess);
    check(rereadItems.uids() == items.uids());
    return 0;
}
