/*
 * A reference exists when its database can instantiate its UID; without a database it does not.
 */
#include "host/UIDRef.h"

#include "host/IDataBase.h"

namespace host {

const UIDRef UIDRef::gNull;

bool UIDRef::ExistsInDB() const {
    return db_ != nullptr && db_->instantiate(uid_) != nullptr;
}

} // namespace host
