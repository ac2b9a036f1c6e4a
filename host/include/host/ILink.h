#pragma once

#include "host/Object.h"

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// A placed file: where it lives, the item showing it and the file time recorded when it was
// read.
class ILink : public Object {
public:
    // Whether the file is there.
    enum ResourceState : int32_t { kAvailable = 0, kMissing = 1 };
    // Whether the file changed since it was read; 0 is "modified", as the system compares it.
    enum ResourceModificationState : int32_t {
        kResourceModified = 0,
        kResourceUnmodified = 1,
        kResourceMissing = 2
    };

    ILink() : Object(kClass::kLink) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<ILink>(*this); }

    const std::string& GetResourcePath() const { return path_; }
    void SetResourcePath(std::string path) { path_ = std::move(path); }
    UID GetItemUID() const { return item_; }
    void SetItemUID(UID item) { item_ = item; }
    int64_t GetImportTime() const { return importTime_; }
    void SetImportTime(int64_t seconds) { importTime_ = seconds; }

    // The file's bytes once the link is embedded: the document keeps them and draws from them,
    // and the link reads available and unmodified whatever happens to the file.
    bool IsEmbedded() const { return embedded_.has_value(); }
    const std::string* GetEmbeddedBytes() const { return embedded_ ? &*embedded_ : nullptr; }
    void SetEmbeddedBytes(std::optional<std::string> bytes) { embedded_ = std::move(bytes); }

    // Asked of the file system each time (unless embedded).
    ResourceState GetResourceState() const;
    ResourceModificationState GetResourceModificationState() const;
    // A file's modification time in whole seconds; false when it cannot be read.
    static bool FileTime(const std::string& path, int64_t& seconds);

private:
    std::string path_;
    UID item_ = kInvalidUID;
    int64_t importTime_ = 0;
    std::optional<std::string> embedded_;
};

} // namespace host
