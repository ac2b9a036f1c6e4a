// A shared object that reaches the named pasteboards on its own, built twice so a test can
// load two of them side by side as the two plug-ins are loaded.
#include "platform/core/Pasteboard.h"

#include <string>

extern "C" __attribute__((visibility("default"))) bool
qvtestPasteboardWrite(const char* board, const char* type, const char* text) {
    auto pb = plat::Pasteboard::withName(board);
    pb->clearContents();
    auto dict = plat::Value::dictionary();
    dict.set("text", plat::Value(text));
    return pb->setString(text, type) && pb->setPropertyList(dict, "plist");
}

// Copies the string of `type` into `out` (at most size - 1 bytes); false when there is none.
extern "C" __attribute__((visibility("default"))) bool
qvtestPasteboardRead(const char* board, const char* type, char* out, unsigned long size) {
    const auto pb = plat::Pasteboard::withName(board);
    const auto text = pb->string(type);
    const auto plist = pb->propertyList("plist");
    if (!text || !plist || plist->get("text") != plat::Value(*text) || size == 0) {
        return false;
    }
    const auto n = text->copy(out, size - 1);
    out[n] = '\0';
    return true;
}
