/*
 * Stores text labels on an object by key. A write always marks the database modified, while a
 * removal does so only when a label was really erased.
 */
#include "host/Object.h"

#include "faults.h"
#include "host/IDataBase.h"

namespace host {

std::u16string Object::GetLabel(std::string_view key) const {
    // A missing key and a stored empty text look the same here; HasLabel() tells them apart.
    const auto it = labels_.find(key);
    return it == labels_.end() ? std::u16string() : it->second;
}

bool Object::HasLabel(std::string_view key) const {
    return labels_.find(key) != labels_.end();
}

void Object::SetLabel(std::string_view key, std::u16string text) {
    // Has to come before the next statement, which moves the text away.
    detail::noteLabelWrite(db_, uid_, key, text);
    labels_.insert_or_assign(std::string(key), std::move(text));
    // The label is saved with the document, so the document has changed.
    if (db_ != nullptr) {
        db_->SetModified(true);
    }
}

void Object::RemoveLabel(std::string_view key) {
    const auto it = labels_.find(key);
    if (it != labels_.end()) {
        labels_.erase(it);
        if (db_ != nullptr) {
            db_->SetModified(true);
        }
    }
}

} // namespace host
