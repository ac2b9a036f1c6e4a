/*
 * Writes a <<name>> marker into a story and reads such markers back out of text. The document
 * check walks the stories with a callback, scans the text of each one for keys by hand and
 * compares them, turned to UTF-8, with the column names. One context struct carries the columns in
 * and the unmatched names out, and its list is moved to the caller after the walk.
 */
#include "merge/placeholderInsertion.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/enumerations.h"
#include "merge/MyTextModel.h"
#include "merge/placeholderFill.h"
#include "platform/core/utf.h"

#include <algorithm>

namespace qv {

namespace {

bool isLineTerminator(char16_t c) {
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\u0085' ||
           c == u'\u2028' || c == u'\u2029';
}

std::u16string_view trimBlanks(std::u16string_view text) {
    // A text of blanks alone gives npos here and must leave before the length is computed from it.
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

} // namespace

void insertPlaceholder(TextSelection& selection, std::string_view name, bool addSpace) {
    MyTextModel model(selection.story);
    std::u16string text = u"<<" + plat::toUtf16(name);
    if (addSpace) {
        text += u' ';
    }
    text += u">>";
    model.insertTextAt(selection.end, text, std::nullopt);
    // A null frame or one that already has a number is left alone, and then nothing is redrawn
    // here.
    if (selection.frame.GetDataBase() != nullptr && frameNumberForFrame(selection.frame) == 0) {
        setFrameNumberForFrame(selection.frame, 1);
        redrawDoc(frontDoc());
    }
}

std::vector<std::u16string> placeHolderKeys(std::u16string_view text) {
    std::vector<std::u16string> keys;
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t open = text.find(u"<<", offset);
        if (open == std::u16string_view::npos) {
            break;
        }
        // The first ">>" after the opening one on the same line; none means no match here,
        // and the search goes on one character later, as a regular expression's would.
        std::size_t close = std::u16string_view::npos;
        // A lone '>' does not close: "<<a>b>>" runs on to the final pair and gives the key "a>b".
        for (std::size_t i = open + 2; i < text.size() && !isLineTerminator(text[i]); ++i) {
            if (text[i] == u'>' && i + 1 < text.size() && text[i + 1] == u'>') {
                close = i;
                break;
            }
        }
        if (close == std::u16string_view::npos) {
            offset = open + 1;
            continue;
        }
        // "<<>>" has close == open + 2 and gives no key, while "<< >>" passes with one blank
        // inside and gives an empty key.
        if (close > open + 2) {
            keys.emplace_back(trimBlanks(text.substr(open + 2, close - open - 2)));
        }
        offset = close + 2;
    }
    return keys;
}

bool collectMissingPlaceHolders(host::ITextModel* story, void* context) {
    auto* collected = static_cast<MissingPlaceHoldersContext*>(context);
    const std::optional<std::u16string> text = stringForStory(story);
    if (!text || collected == nullptr || collected->columns == nullptr) {
        return true;
    }
    for (const std::u16string& key : placeHolderKeys(*text)) {
        std::string name = plat::toUtf8(key);
        // The match is exact, case included; the key has lost its outer blanks, the column name is
        // taken as it stands.
        if (std::find(collected->columns->begin(), collected->columns->end(), name) ==
            collected->columns->end()) {
            collected->missing.push_back(std::move(name));
        }
    }
    return true;
}

std::vector<std::string> missingPlaceHolders(const host::UIDRef& doc,
                                             const std::vector<std::string>& columns) {
    MissingPlaceHoldersContext context{.columns = &columns, .missing = {}};
    EnumStories(doc, collectMissingPlaceHolders, &context);
    return std::move(context.missing);
}

} // namespace qv
