/*
 * Stores text ending in a return, so empty text becomes "\r".
 */
#include "host/ITextModel.h"

namespace host {

void ITextModel::SetText(std::u16string text) {
    if (text.empty() || text.back() != u'\r') {
        text.push_back(u'\r');
    }
    text_ = std::move(text);
}

} // namespace host
