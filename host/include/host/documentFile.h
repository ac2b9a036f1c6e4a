#pragma once

#include "host/IDataBase.h"

#include <memory>
#include <string>

// Document files: our JSON format ("qvhost-document", version 1), written atomically and read
// with strict checks, so that a damaged file is refused whole.
namespace host {

// Caps on what a document file may hold; each guards memory or time against a hostile file.
struct DocumentFileLimits {
    size_t maxFileBytes = 256u << 20;  // larger files are refused before reading
    size_t maxObjects = 2'000'000;     // objects in one document
    size_t maxStringBytes = 16u << 20; // one label, name or story text
    size_t maxListLength = 1'000'000;  // one array (children, spreads, runs)
    int32_t maxJsonDepth = 32;         // nesting of the JSON text itself
    int32_t maxHierarchyDepth = 64;    // spread down to the deepest nested group member
    int32_t maxColumns = 40;           // columns of one text frame
    int32_t maxPagesPerSpread = 10;
    UID maxUID = 0x7FFFFFFF; // the highest next UID accepted
};

// Writes through a temporary in path's folder (unnamed where the file system allows it), syncs
// it and renames it over path. kFileWriteErr when any step fails; an existing file at path is
// then untouched.
ErrorCode writeDocumentFile(const IDataBase& db, const std::string& path);

// The JSON text of a database (deterministic: objects in UID order, keys sorted).
std::string documentFileText(const IDataBase& db);

// Reads into a new database that is not registered. kFileNotFound, kBadFileFormat.
ErrorCode readDocumentFile(const std::string& path, const DocumentFileLimits& limits,
                           std::unique_ptr<IDataBase>& out);
ErrorCode parseDocumentFileText(const std::string& text, const DocumentFileLimits& limits,
                                std::unique_ptr<IDataBase>& out);

} // namespace host
