/*
 * Reads image and PDF files into linked graphic items, and keeps those links up to date
 * afterwards. importFile and reread both go through readContent, which sniffs the file and returns
 * its class, native size and page; images pass through a process-wide cache on the way. Placing
 * and fitting are not done here directly: these functions create a command, fill its data and
 * process it. The link functions change the database themselves and mark it modified. A graphic
 * and its link name each other by UID, and the document lists the links.
 */
#include "host/placeUtils.h"

#include "files/fileBytes.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IGraphicItem.h"
#include "host/ILink.h"
#include "host/importFiles.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <sys/stat.h>

namespace host {

namespace {

// What a file shows when placed: its class, native size and (PDF) page.
struct Content {
    ClassID classID = 0;
    PMRect native;
    int32_t pdfPage = 0;
};

// What one image file was read as, while the file stays the same one.
struct ImageSeen {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    PMRect native;
};

// An image is decoded whole on import, so that a damaged one fails there; a merge places the
// same few photos again for every record, and decoding each again was a large part of a
// record's cost. Files read cleanly are remembered by path with their identity, size and
// modification time; a change to any of them reads the file again. Imports run on the main
// thread and the export's thread.
class ImageImportCache {
public:
    std::optional<PMRect> find(const std::string& path, const struct stat& st) {
        const std::lock_guard lock(mutex_);
        const auto it = seen_.find(path);
        // An entry whose file has changed counts as not found; it stays in the map until remember
        // overwrites it.
        if (it == seen_.end() || !same(it->second, st)) {
            return std::nullopt;
        }
        return it->second.native;
    }
    void remember(const std::string& path, const struct stat& st, const PMRect& native) {
        const std::lock_guard lock(mutex_);
        // At 256 entries the whole map is dropped, even when the path is already among them. This
        // costs one more decode per file and needs no record of which entry is oldest.
        if (seen_.size() >= kMaxFiles) {
            seen_.clear();
        }
        seen_[path] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, native};
    }

private:
    // Far more than a template binds; past it the memory starts again.
    static constexpr std::size_t kMaxFiles = 256;

    static bool same(const ImageSeen& seen, const struct stat& st) {
        // Device and inode catch a different file moved to the same path, even one with equal size
        // and time. The nanoseconds tell apart two writes within the same second.
        return seen.device == st.st_dev && seen.inode == st.st_ino && seen.size == st.st_size &&
               seen.modified.tv_sec == st.st_mtim.tv_sec &&
               seen.modified.tv_nsec == st.st_mtim.tv_nsec;
    }

    // Guards seen_; find and remember each hold it for the lookup or the store only, so decoding
    // in readImage runs without the lock.
    std::mutex mutex_;
    std::unordered_map<std::string, ImageSeen> seen_;
};

ImageImportCache& imageImportCache() {
    // One cache for the process, built on first use; the language makes that initialization happen
    // once even when two threads arrive together.
    static ImageImportCache cache;
    return cache;
}

ErrorCode readImage(const std::string& path, PMRect& native, std::string& why) {
    // The file's state is taken before the read. If the file changes during the decode, the stored
    // stamp is the older one, so the next import finds a mismatch and reads again.
    struct stat before {};
    // A failed stat or something other than a regular file only bypasses the cache;
    // readRasterImage still runs and reports its own error.
    const bool known = ::stat(path.c_str(), &before) == 0 && S_ISREG(before.st_mode);
    if (known) {
        if (const auto seen = imageImportCache().find(path, before)) {
            native = *seen;
            return kSuccess;
        }
    }
    RasterImage image;
    // Failures are not remembered, so a damaged file is decoded and reported anew on each import.
    if (const ErrorCode err = readRasterImage(path, image, why); err != kSuccess) {
        return err;
    }
    native = image.nativeBounds();
    if (known) {
        imageImportCache().remember(path, before, native);
    }
    return kSuccess;
}

// `pdfPage` 0 takes the workspace's page to place.
ErrorCode readContent(const std::string& path, Content& out, std::string& why,
                      int32_t pdfPage = 0) {
    ImportFileKind kind = ImportFileKind::kUnknown;
    if (const ErrorCode err = sniffFile(path, kind, why); err != kSuccess) {
        return err;
    }
    switch (kind) {
    case ImportFileKind::kPNG:
    case ImportFileKind::kJPEG: {
        PMRect native;
        if (const ErrorCode err = readImage(path, native, why); err != kSuccess) {
            return err;
        }
        out = {kClass::kImageItem, native, 0};
        return kSuccess;
    }
    case ImportFileKind::kPDF: {
        PDFFileInfo info;
        if (const ErrorCode err = readPDFFile(path, info, why); err != kSuccess) {
            return err;
        }
        // The list must not be empty, because std::clamp below needs an upper bound of at least 1.
        if (info.pageCount < 1 || info.pages.empty()) {
            why = "the PDF has no pages";
            return kBadFileFormat;
        }
        const WorkspacePrefs* prefs = GetApplication().workspacePrefs();
        // The caller's page comes first, then the workspace preference, and page 1 when there are
        // no preferences.
        const int32_t wanted = pdfPage > 0 ? pdfPage : prefs == nullptr ? 1 : prefs->pdfPlacePage;
        // A page past the end becomes the last one: wanted 7 in a file of 3 pages gives page 3,
        // which is index 2. The clamped number is what gets stored on the item.
        const int32_t page = std::clamp(wanted, 1, static_cast<int32_t>(info.pages.size()));
        const auto& p = info.pages[static_cast<size_t>(page - 1)];
        out = {kClass::kPlacedPDFItem, PMRect{0, 0, p.width, p.height}, page};
        return kSuccess;
    }
    default:
        why = "not an image or PDF file";
        return kBadFileFormat;
    }
}

// Runs one command on one target. setUp is called after the item list is set and before
// processing, so it can fill the data struct that Do will read.
ErrorCode processOne(ClassID cmdClass, const UIDRef& target,
                     const std::function<void(Command&)>& setUp = {}) {
    auto cmd = createCommand(cmdClass);
    if (cmd == nullptr) {
        return kFailure;
    }
    cmd->SetItemList(UIDList(target));
    if (setUp) {
        setUp(*cmd);
    }
    return CmdUtils::ProcessCommand(cmd.get());
}

} // namespace

std::string URIFromIDFile(const IDFile& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char ch : file.path()) {
        // The cast matters for bytes from 0x80 up: as a negative char, the shift below would index
        // before kHex.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                           c == '~';
        if (plain) {
            uri += ch;
        } else {
            // Each byte is escaped on its own: a space (0x20) becomes %20, and a two-byte UTF-8
            // character such as C3 A9 becomes %C3%A9. The slash stays plain, so the path keeps its
            // parts.
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// Creates an unplaced graphic item and its link for a file URI. On failure item is kInvalidUID and
// why holds the reason. The file is read before anything is created, so an unreadable one leaves
// the document as it was.
ErrorCode importFile(IDataBase* db, std::string_view uri, UID& item, std::string& why) {
    item = kInvalidUID;
    IDocument* doc = db == nullptr || !db->IsValid() ? nullptr : db->document();
    if (doc == nullptr) {
        why = "no document to import into";
        return kInvalidItem;
    }
    const auto file = FileUtils::FileURLToSysFile(uri);
    if (!file) {
        why = "not a file URI: " + std::string(uri);
        return kFileNotFound;
    }
    Content content;
    if (const ErrorCode err = readContent(file->path(), content, why); err != kSuccess) {
        return err;
    }
    int64_t mtime = 0;
    ILink::FileTime(file->path(), mtime);
    auto* graphic = db->create<IGraphicItem>(content.classID);
    auto* link = graphic == nullptr ? nullptr : db->create<ILink>();
    // Covers both failures: without a graphic no link is tried, and without a link the graphic
    // just made is removed again.
    if (link == nullptr) {
        if (graphic != nullptr) {
            db->remove(graphic->GetUID());
        }
        why = "the document has no room for more objects";
        return kFailure;
    }
    // The two objects are tied in both directions: reread goes from the link to the graphic, and
    // deleteLink compares the graphic's link with its own before clearing it.
    graphic->SetNativeBounds(content.native);
    graphic->SetPDFPage(content.pdfPage);
    graphic->SetLinkUID(link->GetUID());
    link->SetResourcePath(file->path());
    link->SetItemUID(graphic->GetUID());
    link->SetImportTime(mtime);
    // queryLinks answers from this list, so a link that is not added here would not be reported.
    doc->links().push_back(link->GetUID());
    item = graphic->GetUID();
    return kSuccess;
}

ErrorCode PlaceItemInGraphicFrame(IDataBase* db, UID item, UID frame, int32_t position) {
    // The frame is passed twice: as the target, from which the command takes its database, and in
    // the data, from which it takes the frame to fill.
    return processOne(kCmd::kPlaceInFrame, UIDRef(db, frame), [&](Command& cmd) {
        *cmd.placeInFrameData() = {item, frame, position};
    });
}

ErrorCode fitContent(const UIDRef& frameOrContent, FitKind kind) {
    return processOne(kCmd::kFitContent, frameOrContent,
                      [kind](Command& cmd) { cmd.fitData()->kind = kind; });
}

ErrorCode fitContentToFrame(const UIDRef& ref) {
    return fitContent(ref, FitKind::kContentToFrame);
}
ErrorCode fitContentProportionally(const UIDRef& ref) {
    return fitContent(ref, FitKind::kContentProportionally);
}
ErrorCode fillFrameProportionally(const UIDRef& ref) {
    return fitContent(ref, FitKind::kFillProportionally);
}
ErrorCode centerContentInFrame(const UIDRef& ref) {
    return fitContent(ref, FitKind::kCenterContent);
}
ErrorCode fitFrameToContent(const UIDRef& ref) {
    return fitContent(ref, FitKind::kFrameToContent);
}

// Imports a file and places it in a new frame on the layer. One point places it at native size,
// two give the frame's corners.
UIDRef importAndPlace(const UIDRef& spreadLayer, const IDFile& file,
                      const std::vector<PMPoint>& points, bool fitFrame, ErrorCode& err) {
    auto cmd = createCommand(kCmd::kImportAndPlace);
    if (cmd == nullptr) {
        err = kFailure;
        return UIDRef::gNull;
    }
    cmd->placeData()->Set(spreadLayer, points, 0, 1);
    // The path goes through a URI because importFile accepts only that; the database must be the
    // layer's, or the command refuses.
    cmd->importData()->Set(spreadLayer.GetDataBase(), URIFromIDFile(file));
    err = CmdUtils::ProcessCommand(cmd.get());
    if (err != kSuccess || cmd->GetItemList().empty()) {
        return UIDRef::gNull;
    }
    const UIDRef frame = cmd->GetItemList().GetRef(0);
    // The frame is already made by now, so a failed fit is reported in err while the frame is
    // still returned.
    if (fitFrame) {
        err = fitFrameToContent(frame);
    }
    return frame;
}

UIDList queryLinks(const UIDRef& doc) {
    IDataBase* db = doc.GetDataBase();
    const IDocument* d = db == nullptr || !db->IsValid() ? nullptr : db->document();
    // The reference must name the document object itself; any other object of the same database
    // gets an empty list.
    if (d == nullptr || d->GetUID() != doc.GetUID()) {
        return UIDList(db);
    }
    return UIDList(db, d->links());
}

namespace {

// Points a link at a file and refreshes its graphic. Every check comes before the first change, so
// after an error link and graphic are as they were.
ErrorCode reread(const UIDRef& link, const IDFile& file, bool keepPage) {
    IDataBase* db = link.GetDataBase();
    auto* l = db == nullptr ? nullptr : db->instantiate<ILink>(link.GetUID());
    auto* graphic = l == nullptr ? nullptr : db->instantiate<IGraphicItem>(l->GetItemUID());
    if (graphic == nullptr) {
        return kInvalidItem;
    }
    Content content;
    std::string why;
    // An update keeps the page the item shows, clamped if the file now has fewer pages; a relink
    // passes 0 and so takes the workspace's page.
    const int32_t page = keepPage ? graphic->GetPDFPage() : 0;
    if (const ErrorCode err = readContent(file.path(), content, why, page); err != kSuccess) {
        return err;
    }
    if (content.classID != graphic->GetClass()) {
        return kBadFileFormat; // an image stays an image, a PDF a PDF
    }
    int64_t mtime = 0;
    ILink::FileTime(file.path(), mtime);
    l->SetResourcePath(file.path());
    l->SetImportTime(mtime);
    l->SetEmbeddedBytes(std::nullopt); // the file it names now is what it shows
    graphic->SetNativeBounds(content.native);
    graphic->SetPDFPage(content.pdfPage);
    db->SetModified(true);
    return kSuccess;
}

} // namespace

ErrorCode relinkLink(const UIDRef& link, const IDFile& file) {
    return reread(link, file, false);
}

ErrorCode updateLink(const UIDRef& link) {
    IDataBase* db = link.GetDataBase();
    const auto* l = db == nullptr ? nullptr : db->instantiate<ILink>(link.GetUID());
    if (l == nullptr) {
        return kInvalidItem;
    }
    if (l->IsEmbedded()) {
        return kSuccess; // the document holds the bytes; the file no longer matters
    }
    return reread(link, IDFile(l->GetResourcePath()), true);
}

ErrorCode embedLink(const UIDRef& link, const ImportLimits& limits) {
    IDataBase* db = link.GetDataBase();
    auto* l = db == nullptr || !db->IsValid() ? nullptr : db->instantiate<ILink>(link.GetUID());
    if (l == nullptr) {
        return kInvalidItem;
    }
    if (l->IsEmbedded()) {
        return kSuccess;
    }
    std::string bytes;
    std::string why;
    // The condition treats any nonzero code as failure, so it relies on kSuccess being zero. The
    // bytes are read completely before the link is touched.
    if (const ErrorCode err =
            detail::readFileBytes(l->GetResourcePath(), limits.maxFileBytes, bytes, why)) {
        return err;
    }
    l->SetEmbeddedBytes(std::move(bytes));
    db->SetModified(true);
    return kSuccess;
}

ErrorCode deleteLink(const UIDRef& link) {
    IDataBase* db = link.GetDataBase();
    const auto* l =
        db == nullptr || !db->IsValid() ? nullptr : db->instantiate<ILink>(link.GetUID());
    if (l == nullptr) {
        return kInvalidItem;
    }
    // The graphic is only detached when it still names this link; if it has since been given
    // another one, that stays.
    if (auto* graphic = db->instantiate<IGraphicItem>(l->GetItemUID());
        graphic != nullptr && graphic->GetLinkUID() == link.GetUID()) {
        graphic->SetLinkUID(kInvalidUID);
    }
    if (IDocument* doc = db->document()) {
        // The UID leaves the document's list before the object is removed, so the list does not
        // keep a UID that leads nowhere.
        std::erase(doc->links(), link.GetUID());
    }
    db->remove(link.GetUID());
    db->SetModified(true);
    return kSuccess;
}

ErrorCode loadPlaceGun(const UIDList& items, int32_t /*flag*/) {
    IDataBase* db = items.GetDataBase();
    if (db == nullptr || !db->IsValid() || db->document() == nullptr || items.empty()) {
        return kInvalidItem;
    }
    // Every item must exist before the gun is touched; one missing item leaves its earlier load in
    // place.
    for (UID uid : items.uids()) {
        if (db->instantiate(uid) == nullptr) {
            return kInvalidItem;
        }
    }
    GetApplication().placeGun() = items;
    return kSuccess;
}

} // namespace host
