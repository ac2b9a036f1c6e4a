/*
 * Keeps one database pointer beside an ordered vector of UIDs, so a position can be turned back
 * into a full reference; duplicates are kept.
 */
#pragma once

#include "host/UIDRef.h"

#include <vector>

namespace host {

// UIDs of one database, in order.
class UIDList {
public:
    UIDList() = default;
    explicit UIDList(IDataBase* db) : db_(db) {}
    // A null reference still adds its UID 0, giving length 1, not an empty list.
    explicit UIDList(const UIDRef& ref) : db_(ref.GetDataBase()) { uids_.push_back(ref.GetUID()); }
    UIDList(IDataBase* db, std::vector<UID> uids) : db_(db), uids_(std::move(uids)) {}

    IDataBase* GetDataBase() const { return db_; }
    void Append(UID uid) { uids_.push_back(uid); }
    // Index of the UID, or -1.
    int32_t Location(UID uid) const;
    int32_t Length() const { return static_cast<int32_t>(uids_.size()); }
    size_t size() const { return uids_.size(); }
    bool empty() const { return uids_.empty(); }
    // The database stays set for later appends.
    void clear() { uids_.clear(); }
    // Throws std::out_of_range past the end, also for Location's -1 once converted to size_t.
    UID operator[](size_t index) const { return uids_.at(index); }
    UIDRef GetRef(size_t index) const { return UIDRef(db_, uids_.at(index)); }
    const std::vector<UID>& uids() const { return uids_; }
    // Order and database count: {5, 7} differs from {7, 5}.
    bool operator==(const UIDList&) const = default;

private:
    IDataBase* db_ = nullptr; // not owned
    std::vector<UID> uids_;
};

} // namespace host
