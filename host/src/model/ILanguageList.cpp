/*
 * Looks up a language by exact name in list order, passing over UIDs that do not instantiate as a
 * language; the first match wins.
 */
#include "host/ILanguageList.h"

#include "host/IDataBase.h"
#include "host/ILanguage.h"

namespace host {

UID ILanguageList::FindLanguage(std::u16string_view name) const {
    const IDataBase* db = GetDataBase();
    if (db == nullptr) {
        return kInvalidUID;
    }
    for (UID uid : languages_) {
        const auto* language = db->instantiate<ILanguage>(uid);
        if (language != nullptr && language->GetName().text() == name) {
            return uid;
        }
    }
    return kInvalidUID;
}

} // namespace host
