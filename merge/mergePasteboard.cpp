/*
 * Passes a run's dictionary one way and its reports the other way over one named pasteboard.
 * Putting a dictionary clears the board, old reports included, so a report found afterwards was
 * written since then. Taking it clears the board again, which is why that has to come before the
 * first report.
 */
#include "merge/mergePasteboard.h"

#include "platform/core/Pasteboard.h"

#include <charconv>
#include <string>

namespace qv {

std::shared_ptr<plat::Pasteboard> mergePasteboard() {
    return plat::Pasteboard::withName(kMergePasteboardName);
}

void putMergeDictionary(const plat::Value& dict) {
    const auto board = mergePasteboard();
    board->clearContents();
    board->setPropertyList(dict, kMergeDictionaryType);
}

plat::Value takeMergeDictionary() {
    const auto board = mergePasteboard();
    // Read before the clear below, which would remove it.
    const std::optional<plat::Value> plist = board->propertyList(kMergeDictionaryType);
    board->clearContents();
    if (!plist || !plist->isDictionary()) {
        return plat::Value();
    }
    // The pasteboard hands each reader a fresh mutable tree: it is the plug-in's own already.
    plat::Value dict = *plist;
    for (const char* key : {kDataBaseKey, kLinksKey, kSrcStoryKey, kDstStoryKey}) {
        dict.remove(key);
    }
    return dict;
}

void writeMergeReport(std::string_view kind, std::int64_t page) {
    const auto board = mergePasteboard();
    if (board->string(kind)) {
        return;
    }
    board->setString(std::to_string(page), kind);
}

std::optional<std::int64_t> mergeReport(std::string_view kind) {
    const std::optional<std::string> text = mergePasteboard()->string(kind);
    if (!text) {
        return std::nullopt;
    }
    std::int64_t page = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, page);
    // "3x" parses as 3 but leaves ptr short of the end, so it counts as no number.
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return page;
}

} // namespace qv
