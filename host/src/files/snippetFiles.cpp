/*
 * Moves page items between documents as text. Export copies the items into a temporary document,
 * turns that into text and writes it to the stream. Import goes the other way: it reads the text,
 * rebuilds the temporary database, checks that it has the shape export gives it, and copies the
 * listed items into the spread layer named by the target. Both directions use the same copy
 * routine and take a result of a different length than the input as failure.
 */
#include "host/snippetFiles.h"

#include "files/databaseFile.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IHierarchy.h"
#include "host/ILink.h"
#include "host/IPMStream.h"
#include "host/ISnippetImportTarget.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "model/crossCopy.h"
#include "model/model.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace host {

namespace {

constexpr const char* kSnippetFormat = "qvhost-snippet";

bool isPageItem(const IDataBase* db, UID uid) {
    const ClassID c = db->GetClass(uid);
    return c == kClass::kSplineItem || c == kClass::kGroup;
}

// The spread layer of the first spread that belongs to the document layer; 0 when none.
UID firstSpreadLayer(const IDataBase* db, const IDocument& doc, UID docLayer) {
    const auto* spread =
        doc.spreads().empty() ? nullptr : db->instantiate<ISpread>(doc.spreads().front());
    return spread == nullptr ? kInvalidUID : spread->GetLayerUID(docLayer);
}

// Link paths as the snippet may give them: absolute, or relative below the snippet's folder
// (never up out of it). False for anything else.
bool resolveLinkPath(const std::string& folder, std::string& path) {
    // The path is rewritten only when it is relative: with folder /a/b, img/./x.png becomes
    // /a/b/img/x.png. Any ".." part is refused, even in img/../x.png, which would stay below the
    // folder. A relative path with no folder has nothing to hang on and fails.
    const std::filesystem::path p(path);
    if (p.empty()) {
        return false;
    }
    if (p.is_absolute()) {
        return true;
    }
    if (folder.empty()) {
        return false;
    }
    for (const auto& part : p) {
        if (part == "..") {
            return false;
        }
    }
    path = (std::filesystem::path(folder) / p).lexically_normal().string();
    return true;
}

} // namespace

// Accepts two kinds of reference. The document's root UID stands for its active layer on the first
// spread; any other UID must be a spread layer whose document layer is not the pages layer.
// Everything else gives null, so callers have to test the result.
std::unique_ptr<ISnippetImportTarget> ISnippetImportTarget::query(const UIDRef& ref) {
    IDataBase* db = ref.GetDataBase();
    IDocument* doc = db == nullptr || !db->IsValid() ? nullptr : db->document();
    if (doc == nullptr) {
        return nullptr;
    }
    if (ref.GetUID() == db->GetRootUID()) {
        // The active layer, or the first layer of items when none is active.
        UID layer = doc->GetActiveLayer();
        const auto* active = db->instantiate<IDocumentLayer>(layer);
        if (active == nullptr || active->IsPagesLayer()) {
            // Index 0 is passed over as the pages layer, so a document needs at least two layers
            // for this fallback.
            layer = doc->layers().size() > 1 ? doc->layers()[1] : kInvalidUID;
        }
        const UID spreadLayer = firstSpreadLayer(db, *doc, layer);
        return spreadLayer == kInvalidUID
                   ? nullptr
                   : std::make_unique<ISnippetImportTarget>(Key(), db, spreadLayer);
    }
    const auto* spreadLayer = db->instantiate<ISpreadLayer>(ref.GetUID());
    const auto* docLayer = spreadLayer == nullptr
                               ? nullptr
                               : db->instantiate<IDocumentLayer>(spreadLayer->GetDocLayerUID());
    if (docLayer == nullptr || docLayer->IsPagesLayer()) {
        return nullptr;
    }
    return std::make_unique<ISnippetImportTarget>(Key(), db, ref.GetUID());
}

ErrorCode exportPageItemsToStream(IPMStream* stream, const UIDList& items) {
    const IDataBase* source = items.GetDataBase();
    // The set drops repeats, so a list such as 5, 5 has set size 1 against list size 2 and is
    // refused. An empty list is refused too.
    if (source == nullptr || !source->IsValid() || source->document() == nullptr || items.empty() ||
        std::set<UID>(items.uids().begin(), items.uids().end()).size() != items.size()) {
        return kInvalidItem;
    }
    for (UID uid : items.uids()) {
        if (!isPageItem(source, uid)) {
            return kInvalidItem;
        }
    }
    // Checked after the items, so a bad list is reported as kInvalidItem even when the stream is
    // also unusable.
    if (stream == nullptr || !stream->IsWriting()) {
        return kFileWriteErr;
    }
    // The items go through the same copy as a paste into a container document of their own,
    // which brings the styles and swatches they use along.
    IDataBase container;
    IDocument* doc = detail::buildNewDocument(&container, PMString(u"Snippet"));
    const UID layer = doc == nullptr || doc->layers().size() < 2
                          ? kInvalidUID
                          : firstSpreadLayer(&container, *doc, doc->layers()[1]);
    if (layer == kInvalidUID) {
        return kFailure;
    }
    const UIDList copied = detail::copyItemsToDatabase(items, &container, layer);
    // A copy that lost items is given up here, before anything has reached the stream.
    if (copied.size() != items.size()) {
        return kFailure;
    }
    std::string text;
    try {
        // The copied UIDs go along so the text lists which items were exported; parseSnippetText
        // gets the same list back and checks the layer against it.
        text = detail::databaseFileText(container, kSnippetFormat, &copied.uids());
    } catch (const std::exception&) {
        return kFailure;
    }
    return stream->Write(text) ? kSuccess : kFileWriteErr;
}

ErrorCode parseSnippetText(const std::string& text, const std::string& folder,
                           const DocumentFileLimits& limits, std::unique_ptr<IDataBase>& out,
                           UIDList& items) {
    // Both results are emptied first and filled only at the very end, so a failed parse never
    // leaves the caller with half a snippet.
    out.reset();
    items = UIDList();
    std::unique_ptr<IDataBase> db;
    std::vector<UID> listed;
    if (detail::parseDatabaseFileText(text, limits, kSnippetFormat, db, &listed) != kSuccess) {
        return kBadFileFormat;
    }
    // The container: one spread, the pages layer and one layer of items that holds exactly the
    // listed items, in order.
    const IDocument* doc = db->document();
    if (doc == nullptr || doc->spreads().size() != 1 || doc->layers().size() != 2 ||
        listed.empty()) {
        return kBadFileFormat;
    }
    const UID layer = firstSpreadLayer(db.get(), *doc, doc->layers()[1]);
    const auto* spreadLayer = db->instantiate<ISpreadLayer>(layer);
    // Vector comparison covers count and order: children 7, 9 against a list of 9, 7 is refused. A
    // missing spread layer also ends here, since instantiate gives null for an invalid UID.
    if (spreadLayer == nullptr || spreadLayer->hierarchy()->children() != listed) {
        return kBadFileFormat;
    }
    for (UID uid : listed) {
        if (!isPageItem(db.get(), uid)) {
            return kBadFileFormat;
        }
    }
    // One link that cannot be resolved fails the whole snippet. The new paths are set on the
    // parsed database, before its items are copied anywhere.
    for (UID uid : doc->links()) {
        auto* link = db->instantiate<ILink>(uid);
        std::string path = link->GetResourcePath();
        if (!resolveLinkPath(folder, path)) {
            return kBadFileFormat;
        }
        link->SetResourcePath(path);
    }
    // This must come before the move below, which leaves db null. The list only points at the
    // database that out then owns, so the caller has to keep out alive while using items.
    items = UIDList(db.get(), std::move(listed));
    out = std::move(db);
    return kSuccess;
}

ErrorCode importStreamIntoTarget(IPMStream* stream, const ISnippetImportTarget& target,
                                 int32_t /*v1*/, int32_t /*v2*/, int32_t /*v3*/, UIDList* made,
                                 const DocumentFileLimits& limits) {
    // The target holds plain references, so its database may have been closed or its layer removed
    // since query made it; both are looked up again.
    IDataBase* db = target.GetDataBase();
    if (db == nullptr || !db->IsValid() ||
        db->instantiate<ISpreadLayer>(target.GetSpreadLayerUID()) == nullptr) {
        return kInvalidItem;
    }
    if (stream == nullptr || stream->IsWriting()) {
        return kFileNotFound;
    }
    std::string text;
    if (stream->ReadAll(limits.maxFileBytes, text) != kSuccess) {
        return kBadFileFormat;
    }
    std::unique_ptr<IDataBase> snippet;
    UIDList items;
    std::error_code ec;
    // Relative links count from the folder of the stream's own file, made absolute so that the
    // result does not depend on the working directory later.
    const std::string folder =
        std::filesystem::absolute(stream->GetFile().path(), ec).parent_path().string();
    if (parseSnippetText(text, folder, limits, snippet, items) != kSuccess) {
        return kBadFileFormat;
    }
    // The local snippet database owns the source items and lives until this function returns,
    // which covers the copy.
    const UIDList copied = detail::copyItemsToDatabase(items, db, target.GetSpreadLayerUID());
    if (copied.size() != items.size()) {
        return kFailure;
    }
    db->SetModified(true);
    // Written on success only; callers that don't need the new UIDs pass null.
    if (made != nullptr) {
        *made = copied;
    }
    return kSuccess;
}

} // namespace host
