/*
 * Resolves database pointers and references to root documents, with closed databases and non-root
 * references coming out as null, and deletes single files while leaving folders alone.
 */
#include "document/detail/documentRefs.h"

#include "foundation/pathUtils.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "platform/core/fileSystem.h"

namespace qv::detail {

using host::IDataBase;
using host::IDocument;
using host::UIDRef;

namespace {

bool isFolder(const Text& path) {
    if (!path) {
        return false;
    }
    const auto info = plat::fileInfo(*path, false);
    return info && info->kind == plat::FileKind::kFolder;
}

} // namespace

IDocument* documentOf(IDataBase* db) {
    return db == nullptr || !db->IsValid() ? nullptr : db->document();
}

IDocument* documentOf(const UIDRef& ref) {
    IDocument* doc = documentOf(ref.GetDataBase());
    return doc != nullptr && doc->GetUID() == ref.GetUID() ? doc : nullptr;
}

bool removeFileOnly(const Text& path) {
    // A nil or empty path counts as already removed, so a caller such as saveCopyAs carries on
    // with it.
    if (!path || path->empty()) {
        return true;
    }
    if (isFolder(path)) {
        return false;
    }
    return removeFile(*path);
}

} // namespace qv::detail
