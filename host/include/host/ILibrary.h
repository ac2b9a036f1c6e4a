#pragma once

#include "host/IPMUnknown.h"
#include "host/PMString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

namespace kIID {
constexpr PMIID kLibraryService = 0x9801;
} // namespace kIID

// An open library file; its name is the file name.
class ILibrary {
public:
    explicit ILibrary(std::string path);
    const PMString& GetName() const { return name_; }
    const std::string& GetPath() const { return path_; }

private:
    std::string path_;
    PMString name_;
};

// The application's open libraries, in opening order: the interface of the library service's
// provider (service kService::kLibrary).
class ILibraryService : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kLibraryService;
    virtual int32_t GetLibraryCount() const = 0;
    // Null outside the list; borrowed until the library is closed.
    virtual ILibrary* GetNthLibrary(int32_t index) const = 0;
    // The library of a file that is open already, else a new one. kFileNotFound when there is
    // no regular file at the path.
    virtual ErrorCode OpenLibrary(const std::string& path, ILibrary** out) = 0;
    // kInvalidItem for a library that is not open.
    virtual ErrorCode CloseLibrary(const ILibrary* library) = 0;
};

} // namespace host
