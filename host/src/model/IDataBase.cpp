/*
 * Stores objects by UID and keeps databases made through create, adopt or Snapshot in one registry
 * for the life of the process. Closing a database empties it and marks it invalid but does not
 * free it, so old pointers to it can still be asked and get null. State is captured and restored
 * by cloning every object.
 */
#include "host/IDataBase.h"

#include "host/IDocument.h"

#include <map>
#include <mutex>

namespace host {

namespace {

// Every database ever made, so a handle can be checked and a stale pointer never dangles.
struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<IDataBase>> all;
    std::map<uintptr_t, IDataBase*> handles;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

IDataBase::IDataBase() = default;
IDataBase::~IDataBase() = default;

IDataBase* IDataBase::create() {
    return adopt(std::make_unique<IDataBase>());
}

IDataBase* IDataBase::adopt(std::unique_ptr<IDataBase> db) {
    auto& r = registry();
    // Guards the registry only; the objects inside a database are not covered by this lock.
    std::lock_guard lock(r.mutex);
    IDataBase* raw = db.get();
    r.handles.emplace(raw->handle(), raw);
    r.all.push_back(std::move(db));
    return raw;
}

IDataBase* databaseFromHandle(uintptr_t handle) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    const auto it = r.handles.find(handle);
    // A closed database keeps its handle entry, so validity is tested as well.
    return it != r.handles.end() && it->second->IsValid() ? it->second : nullptr;
}

IDocument* IDataBase::document() const {
    return instantiate<IDocument>(root_);
}

Object* IDataBase::instantiate(UID uid) const {
    if (!valid_ || uid == kInvalidUID) {
        return nullptr;
    }
    const auto it = objects_.find(uid);
    return it == objects_.end() ? nullptr : it->second.get();
}

ClassID IDataBase::GetClass(UID uid) const {
    const Object* object = instantiate(uid);
    return object == nullptr ? 0 : object->GetClass();
}

std::vector<UID> IDataBase::allUIDs() const {
    std::vector<UID> out;
    out.reserve(objects_.size());
    for (const auto& entry : objects_) {
        out.push_back(entry.first);
    }
    return out;
}

// Takes ownership in every case: when null is returned, the object passed in is destroyed.
Object* IDataBase::insert(std::unique_ptr<Object> object, UID uid) {
    if (!valid_ || object == nullptr || uid == kInvalidUID || objects_.count(uid) != 0) {
        return nullptr;
    }
    if (uid >= next_) {
        if (uid == UINT32_MAX) {
            return nullptr; // no UID left to hand out after this one
        }
        // Keeps next_ above every UID inserted: with next_ at 12, inserting 40 moves it to 41.
        // UINT32_MAX is refused because adding one would wrap to 0.
        next_ = uid + 1;
    }
    object->db_ = this;
    object->uid_ = uid;
    Object* raw = object.get();
    objects_.emplace(uid, std::move(object));
    return raw;
}

void IDataBase::remove(UID uid) {
    ++removals_;
    objects_.erase(uid);
}

std::unique_ptr<IDataBase::State> IDataBase::captureState() const {
    auto state = std::make_unique<State>();
    for (const auto& [uid, object] : objects_) {
        state->objects.emplace(uid, object->clone());
    }
    state->next = next_;
    state->root = root_;
    return state;
}

void IDataBase::restoreState(const State& state) {
    if (!valid_) {
        return;
    }
    ++removals_;
    objects_.clear();
    for (const auto& [uid, object] : state.objects) {
        // Cloned again rather than moved, so the same state can be restored repeatedly. Each clone
        // needs its database and UID set anew.
        auto copy = object->clone();
        copy->db_ = this;
        copy->uid_ = uid;
        objects_.emplace(uid, std::move(copy));
    }
    next_ = state.next;
    root_ = state.root;
}

IDataBase* IDataBase::Snapshot() const {
    auto copy = std::make_unique<IDataBase>();
    copy->restoreState(*captureState());
    copy->modified_ = modified_;
    copy->sysFile_ = sysFile_;
    copy->originalFile_ = originalFile_;
    // Set after the restore, since restoreState does nothing on an invalid database.
    copy->valid_ = valid_;
    if (!valid_) {
        copy->objects_.clear();
    }
    return adopt(std::move(copy));
}

void IDataBase::close() {
    ++removals_;
    objects_.clear();
    valid_ = false;
    root_ = kInvalidUID;
}

} // namespace host
