#pragma once

#include "host/UIDRef.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace host {

class IHierarchy;

// A persistent object of a database: its UID, class and string labels. Objects belong to their
// database, which creates, copies and destroys them.
class Object {
public:
    virtual ~Object() = default;
    Object& operator=(const Object&) = delete;

    IDataBase* GetDataBase() const { return db_; }
    UID GetUID() const { return uid_; }
    ClassID GetClass() const { return classID_; }
    UIDRef GetRef() const { return UIDRef(db_, uid_); }

    // Labels are read and written outside any command: no undo step, no history entry.
    // An empty text when nothing is stored under the key.
    std::u16string GetLabel(std::string_view key) const;
    bool HasLabel(std::string_view key) const;
    void SetLabel(std::string_view key, std::u16string text);
    void RemoveLabel(std::string_view key);
    using Labels = std::map<std::string, std::u16string, std::less<>>;
    const Labels& labels() const { return labels_; }
    // Replaces every label at once, as the document reader restores them; not a label write.
    void AdoptLabels(Labels labels) { labels_ = std::move(labels); }

    // Objects with a place in the layout tree answer their hierarchy; others answer null.
    virtual IHierarchy* hierarchy() { return nullptr; }
    const IHierarchy* hierarchy() const { return const_cast<Object*>(this)->hierarchy(); }

    // A copy with the same UID and class, not yet in any database.
    virtual std::unique_ptr<Object> clone() const = 0;

protected:
    explicit Object(ClassID classID) : classID_(classID) {}
    Object(const Object&) = default;

private:
    friend class IDataBase;
    IDataBase* db_ = nullptr; // the owning database
    UID uid_ = kInvalidUID;
    ClassID classID_;
    Labels labels_;
};

} // namespace host
