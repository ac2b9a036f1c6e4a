#pragma once

#include "host/Object.h"

#include <cstdint>
#include <string>

namespace host {

// A placed file: where it lives, the item showing it and the file time recorded when it was
// read.
class ILink : public Object {
public:
    ILink() : Object(kClass::kLink) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<ILink>(*this); }

    const std::string& GetResourcePath() const { return path_; }
    void SetResourcePath(std::string path) { path_ = std::move(path); }
    UID GetItemUID() const { return item_; }
    void SetItemUID(UID item) { item_ = item; }
    int64_t GetImportTime() const { return importTime_; }
    void SetImportTime(int64_t seconds) { importTime_ = seconds; }

private:
    std::string path_;
    UID item_ = kInvalidUID;
    int64_t importTime_ = 0;
};

} // namespace host
