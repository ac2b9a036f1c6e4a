#pragma once

#include "host/IDFile.h"
#include "host/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace host {

class IDocument;

// One document's objects. UIDs are handed out in rising order and never reused; the next UID is
// saved with the document. Databases live for the whole process: closing one empties it and
// makes it answer invalid, so a stale pointer or handle is checkable, never dangling.
class IDataBase {
public:
    // The saved objects of a database, for undo and snapshots.
    struct State {
        std::map<UID, std::unique_ptr<Object>> objects;
        UID next = 1;
        UID root = kInvalidUID;
    };

    IDataBase();
    ~IDataBase();
    IDataBase(const IDataBase&) = delete;
    IDataBase& operator=(const IDataBase&) = delete;

    // A new, empty, registered database (owned by the registry).
    static IDataBase* create();
    // Registers a database built apart, for example by the document reader once it is whole.
    static IDataBase* adopt(std::unique_ptr<IDataBase> db);

    bool IsValid() const { return valid_; }
    // Rises with every removal, restore and the close: while it stands still, every object
    // instantiated before is still there (walks check it instead of looking each object up).
    uint64_t GetRemovalCount() const { return removals_; }
    UID GetRootUID() const { return root_; }
    void SetRootUID(UID uid) { root_ = uid; }
    IDocument* document() const;

    // Null for UID 0, unknown UIDs and closed databases.
    Object* instantiate(UID uid) const;
    template <typename T>
    T* instantiate(UID uid) const {
        return dynamic_cast<T*>(instantiate(uid));
    }
    // 0 when there is no such object.
    ClassID GetClass(UID uid) const;

    const IDFile& GetSysFile() const { return sysFile_; }
    void SetSysFile(IDFile file) { sysFile_ = std::move(file); }
    // The source of a document opened as an untitled copy.
    const IDFile& GetOriginalSysFile() const { return originalFile_; }
    void SetOriginalSysFile(IDFile file) { originalFile_ = std::move(file); }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    UID GetNextUID() const { return next_; }
    // Used only by the document reader, which checks the value against the saved UIDs.
    void SetNextUID(UID next) { next_ = next; }
    size_t objectCount() const { return objects_.size(); }
    // Every UID in rising order.
    std::vector<UID> allUIDs() const;

    // Creates an object under a fresh UID. Null on a closed database or when UIDs ran out.
    template <typename T, typename... Args>
    T* create(Args&&... args) {
        return static_cast<T*>(insert(std::make_unique<T>(std::forward<Args>(args)...), next_));
    }
    // Puts an object under a chosen unused UID below the next UID (the reader) or a fresh one.
    Object* insert(std::unique_ptr<Object> object, UID uid);
    // Removes one object; its hierarchy links are the caller's business.
    void remove(UID uid);

    // The value a frame's data node records as "dataBase".
    uintptr_t handle() const { return reinterpret_cast<uintptr_t>(this); }

    // A registered deep copy (same UIDs, labels and files) that later changes do not touch.
    IDataBase* Snapshot() const;
    std::unique_ptr<State> captureState() const;
    void restoreState(const State& state);

    // Frees every object and answers invalid from now on.
    void close();

private:
    std::map<UID, std::unique_ptr<Object>> objects_;
    UID root_ = kInvalidUID;
    UID next_ = 1;
    bool valid_ = true;
    bool modified_ = false;
    uint64_t removals_ = 0;
    IDFile sysFile_;
    IDFile originalFile_;
};

// The database behind a handle; null for unknown and closed ones.
IDataBase* databaseFromHandle(uintptr_t handle);

} // namespace host
