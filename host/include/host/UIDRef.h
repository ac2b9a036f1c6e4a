#pragma once

#include "host/Types.h"

namespace host {

class IDataBase;

// Names one persistent object: its database and UID. A null database names nothing.
class UIDRef {
public:
    UIDRef() = default;
    UIDRef(IDataBase* db, UID uid) : db_(db), uid_(uid) {}

    static const UIDRef gNull;

    IDataBase* GetDataBase() const { return db_; }
    UID GetUID() const { return uid_; }
    // True when the database is open and holds an object with this UID.
    bool ExistsInDB() const;
    bool operator==(const UIDRef&) const = default;

private:
    IDataBase* db_ = nullptr; // not owned; databases live for the whole process
    UID uid_ = kInvalidUID;
};

} // namespace host
