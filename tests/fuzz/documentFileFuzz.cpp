// Fuzz target for the host's document file reader: the JSON text of a layout document. What
// reads must write again, and what it writes must read back.

#include "host/IDataBase.h"
#include "host/documentFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::DocumentFileLimits limits;
    limits.maxFileBytes = 1 << 20;
    limits.maxObjects = 20000;
    limits.maxStringBytes = 1 << 16;
    limits.maxListLength = 10000;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<host::IDataBase> db;
    if (host::parseDocumentFileText(text, limits, db) != host::kSuccess) {
        return 0;
    }
    const std::string written = host::documentFileText(*db);
    std::unique_ptr<host::IDataBase> again;
    if (host::parseDocumentFileText(written, host::DocumentFileLimits{}, again) != host::kSuccess ||
        host::documentFileText(*again) != written) {
        __builtin_trap();
    }
    return 0;
}
