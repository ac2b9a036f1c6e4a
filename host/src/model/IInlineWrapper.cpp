/*
 * Finds where an inline sits in its story by searching the story's owned items for this object's
 * UID; -1 means no story or no entry.
 */
#include "host/IInlineWrapper.h"

#include "host/IDataBase.h"
#include "host/ITextModel.h"

namespace host {

int32_t IInlineWrapper::GetAnchorIndex() const {
    const IDataBase* db = GetDataBase();
    const auto* story = db == nullptr ? nullptr : db->instantiate<ITextModel>(story_);
    if (story == nullptr) {
        return -1;
    }
    for (const OwnedItemEntry& entry : story->ownedItems()) {
        if (entry.item == GetUID()) {
            return entry.index;
        }
    }
    return -1;
}

} // namespace host
