/*
 * Wraps one host document: opens, saves and closes it, answers questions about its pages and
 * spreads, and walks its contents with callbacks. The object holds raw pointers to the document
 * and its database, plus a path when one is known. Most methods start from doc(), which gives null
 * once the database is no longer valid, so a closed document mostly behaves like an empty one. The
 * walks share a convention: a callback returns false to stop, the walk then returns false, and
 * having nothing to walk counts as finished. Callbacks may change the document, so several walks
 * copy their UID lists and look each object up again.
 */
#include "document/MyDoc.h"

#include "document/detail/documentRefs.h"
#include "document/detail/walks.h"
#include "document/documents.h"
#include "document/enumerations.h"
#include "document/frameLibrary.h"
#include "document/pageItems.h"
#include "document/pagesAndSpreads.h"
#include "foundation/hostConversions.h"
#include "foundation/log.h"
#include "foundation/pathUtils.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IPage.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"

#include <algorithm>

namespace qv {

using host::IDataBase;
using host::IDocument;
using host::PMRect;
using host::UID;
using host::UIDList;
using host::UIDRef;

namespace {

// An inch is 25.4 mm or 72 points, so 72 points become 25.4 mm.
constexpr double kMMPerPoint = 25.4 / 72.0;

// "/a/b" gives "/a", "/b" gives "/" and "b" gives "". The root needs its own case, since cutting
// at the slash would leave nothing.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return "";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// The path is looked up once and remembered here, while the constructor from a document pointer
// leaves it unset and getPath() asks the host each time.
MyDoc::MyDoc(const UIDRef& ref)
    : doc_(detail::documentOf(ref)), db_(ref.GetDataBase()), path_(pathForDoc(ref.GetDataBase())) {}

MyDoc::MyDoc(IDocument* d) {
    // Null stands for the front document. With none open, the object stays empty and doc() gives
    // null. The qualified name is needed because the static member frontDoc() hides the free
    // function.
    if (d == nullptr) {
        d = qv::frontDoc();
    }
    if (d != nullptr) {
        doc_ = d;
        db_ = d->GetDataBase();
    }
}

// Only forgets the document; it is neither saved nor closed.
void MyDoc::init() {
    doc_ = nullptr;
    db_ = nullptr;
    path_.reset();
}

std::unique_ptr<MyDoc> MyDoc::frontDoc(bool create) {
    if (IDocument* front = qv::frontDoc()) {
        return std::make_unique<MyDoc>(front);
    }
    if (!create) {
        return nullptr;
    }
    UIDRef made;
    if (host::GetApplication().documentCommands().New(made, 0, 0, 0) != host::kSuccess) {
        return nullptr;
    }
    // The document made above still needs a layout window, which this command opens for it.
    const auto cmd = host::createCommand(host::kCmd::kOpenLayoutWindow);
    if (cmd == nullptr) {
        return nullptr;
    }
    cmd->SetItemList(UIDList(made));
    if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess) {
        return nullptr;
    }
    // Asked again instead of wrapping `made`, so the result is whatever document is in front now.
    IDocument* front = qv::frontDoc();
    return front == nullptr ? nullptr : std::make_unique<MyDoc>(front);
}

std::unique_ptr<MyDoc> MyDoc::docWithPath(const Text& path, unsigned int) {
    auto doc = std::make_unique<MyDoc>();
    if (doc->open(path) != 0) {
        return nullptr;
    }
    return doc;
}

// Gives 0 on success, -1 when the host has no usable command, and otherwise the host's error code.
// The members are written only after the command has succeeded, so a failed call leaves the object
// on its former document.
int16_t MyDoc::open(const Text& path) {
    const host::IDFile file = IDFileWithPath(path);
    const auto cmd = host::createCommand(host::kCmd::kOpenFile);
    if (cmd == nullptr || cmd->openFileData() == nullptr) {
        return -1;
    }
    cmd->openFileData()->Set(file, host::K2::kSuppressUI, 0, 1, 1);
    MyLog("MyDoc::open: %@", path);
    const host::ErrorCode err = host::CmdUtils::ProcessCommand(cmd.get());
    if (err != host::kSuccess) {
        return static_cast<int16_t>(err);
    }
    // An empty item list becomes the null reference, which keeps GetRef(0) from reading past the
    // end.
    const UIDRef opened = cmd->GetItemList().empty() ? UIDRef::gNull : cmd->GetItemList().GetRef(0);
    IDocument* front = qv::frontDoc();
    // A mismatch is only logged: the front document is the one this object takes over.
    if (front == nullptr || front->GetRef() != opened) {
        MyLog("####\tMyDoc::open: docRef != docRef2");
    }
    doc_ = front;
    db_ = front == nullptr ? nullptr : front->GetDataBase();
    path_ = path;
    return 0;
}

// The database is asked before the pointer is handed out, because doc_ itself cannot tell that its
// document has been closed.
IDocument* MyDoc::doc() const {
    return db_ != nullptr && db_->IsValid() ? doc_ : nullptr;
}

// Unlike doc(), gives the database without asking whether it is still valid.
IDataBase* MyDoc::db() const {
    return db_;
}

UIDRef MyDoc::ref() const {
    const IDocument* d = doc();
    return d == nullptr ? UIDRef::gNull : d->GetRef();
}

// A remembered path wins, even when the document has since been closed. Without one the host is
// asked, and a document without a path gives nullopt, also for folderOnly.
Text MyDoc::getPath(bool folderOnly) const {
    Text path = path_ ? path_ : pathForDoc(doc());
    if (folderOnly && path) {
        path = folderOf(*path);
    }
    return path;
}

Text MyDoc::getName(bool withExtension) const {
    const Text path = getPath(false);
    return path ? Text(lastPathComponent(*path, withExtension)) : std::nullopt;
}

int MyDoc::getNumPages() const {
    const IDocument* d = doc();
    return d == nullptr ? 0 : static_cast<int>(d->pages().size());
}

int MyDoc::getNumSpreads() const {
    const IDocument* d = doc();
    return d == nullptr ? 0 : static_cast<int>(d->spreads().size());
}

int16_t MyDoc::save() {
    return saveDoc(ref());
}

int16_t MyDoc::saveAs(const Text& path) {
    return saveDocAs(ref(), path);
}

int16_t MyDoc::saveACopy(const Text& path) {
    const UIDRef r = ref();
    host::DocFileHandler* handler = host::GetApplication().docFileHandler(r);
    if (handler == nullptr) {
        return -1;
    }
    // The result is read from the global code at the end, so an error left by earlier work must
    // not remain in it.
    host::ClearGlobalErrorCode();
    // Removed first, also when the handler then refuses; a folder is never removed.
    if (!detail::removeFileOnly(path)) {
        // Set globally as well as returned, so host code that looks at the global code sees the
        // failure too.
        host::SetGlobalErrorCode(host::kFileWriteErr);
        return static_cast<int16_t>(host::GetGlobalErrorCode());
    }
    if (handler->CanSaveACopy(r)) {
        const host::IDFile file = IDFileWithPath(path);
        handler->SaveACopy(r, &file, host::K2::kFullUI, 0, 0);
    }
    return static_cast<int16_t>(host::GetGlobalErrorCode());
}

void MyDoc::close() {
    // A closed document gives the null reference here, so a second call does nothing.
    const UIDRef r = ref();
    if (r.GetDataBase() != nullptr && r.GetUID() != host::kInvalidUID) {
        closeDoc(r);
    }
}

void MyDoc::redraw() {
    redrawDoc(doc());
}

void MyDoc::setModified(bool flag) {
    if (db_ != nullptr && db_->IsValid()) {
        db_->SetModified(flag);
    }
}

bool MyDoc::enumSpreads(SpreadCallback callback, void* context) const {
    return EnumSpreads(ref(), callback, context);
}

bool MyDoc::enumSpread(host::ISpread* spread, BoxCallback callback, void* context) const {
    const IDocument* d = doc();
    if (spread == nullptr || d == nullptr) {
        return true;
    }
    // A copy, so the walk keeps its layer list even if the callback adds or removes layers.
    const std::vector<UID> layers = d->layers();
    return detail::walkSpread(spread->GetDataBase(), spread->GetUID(), layers,
                              detail::LayerFilter::kAll, false, callback, context);
}

bool MyDoc::enumBoxes(BoxCallback callback, void* context) const {
    const IDocument* d = doc();
    if (d == nullptr) {
        return true;
    }
    const std::vector<UID> spreads = d->spreads();
    const std::vector<UID> layers = d->layers();
    for (UID uid : spreads) {
        // Checked for each spread, since the callback may have closed the document or deleted a
        // spread that is still in the copied list. Such a spread is skipped, and `d` is not used
        // again.
        if (!db_->IsValid() || db_->instantiate<host::ISpread>(uid) == nullptr) {
            continue;
        }
        if (!detail::walkSpread(db_, uid, layers, detail::LayerFilter::kAll, false, callback,
                                context)) {
            return false;
        }
    }
    return true;
}

// The same walk as enumBoxes(), with no visibility test of its own.
bool MyDoc::enumVisibleBoxes(BoxCallback callback, void* context) const {
    return enumBoxes(callback, context);
}

bool MyDoc::enumSpreads(host::IDocumentLayer* layer, BoxCallback callback, void* context) const {
    const IDocument* d = doc();
    if (d == nullptr || layer == nullptr) {
        return true;
    }
    const UID layerUID = layer->GetUID();
    const std::vector<UID> spreads = d->spreads();
    for (UID uid : spreads) {
        const auto* spread = db_->IsValid() ? db_->instantiate<host::ISpread>(uid) : nullptr;
        if (spread == nullptr) {
            continue;
        }
        // A document layer has its own counterpart on each spread, so the layer's UID is
        // translated for every spread before its children are walked.
        if (!detail::walkChildrenOf(db_, spread->GetLayerUID(layerUID, false), false, callback,
                                    context)) {
            return false;
        }
    }
    return true;
}

bool MyDoc::enumSpreads(const UIDRef& layer, BoxCallback callback, void* context) const {
    IDataBase* db = layer.GetDataBase();
    auto* l = db == nullptr || !db->IsValid()
                  ? nullptr
                  : db->instantiate<host::IDocumentLayer>(layer.GetUID());
    // False has a second meaning here: the reference names no layer that can be loaded. The
    // overload taking a pointer returns true for a null layer.
    return l != nullptr && enumSpreads(l, callback, context);
}

// Covers the first spread only, and the first layer whose name matches. The callback receives the
// first child of each item lying directly on that layer, not the item itself; items without a
// child are passed over.
bool MyDoc::enumDocLayer(const Text& layerName, BoxCallback callback, void* context) const {
    const IDocument* d = doc();
    if (d == nullptr || d->spreads().empty() || !layerName) {
        return true;
    }
    const auto* spread = db_->instantiate<host::ISpread>(d->spreads().front());
    if (spread == nullptr) {
        return true;
    }
    const host::PMString name = pmString(layerName);
    UID layerUID = host::kInvalidUID;
    for (UID uid : d->layers()) {
        const auto* layer = db_->instantiate<host::IDocumentLayer>(uid);
        if (layer != nullptr && layer->GetName() == name) {
            layerUID = uid;
            break;
        }
    }
    const auto* spreadLayer =
        layerUID == host::kInvalidUID
            ? nullptr
            : db_->instantiate<host::ISpreadLayer>(spread->GetLayerUID(layerUID, false));
    if (spreadLayer == nullptr) {
        return true;
    }
    // Copied before the callbacks run, as they may change the layer's children. An item deleted in
    // the meantime no longer loads and is skipped.
    const std::vector<UID> children = spreadLayer->hierarchy()->children();
    for (UID child : children) {
        const host::Object* object = db_->IsValid() ? db_->instantiate(child) : nullptr;
        if (object == nullptr || object->hierarchy() == nullptr) {
            continue;
        }
        const UIDRef first = getChildRef(UIDRef(db_, child));
        if (first == UIDRef::gNull) {
            continue;
        }
        if (!callback(first, context)) {
            return false;
        }
    }
    return true;
}

bool MyDoc::enumStories(StoryCallback callback, void* context) const {
    return EnumStories(doc(), callback, context);
}

bool MyDoc::enumLinks(BoxCallback callback, void* context) const {
    return EnumLinks(doc(), callback, context);
}

bool MyDoc::enumPages(PageCallback callback, void* context) const {
    const IDocument* d = doc();
    if (d == nullptr) {
        return true;
    }
    const std::vector<UID> pages = d->pages();
    for (UID uid : pages) {
        const auto* page = db_->IsValid() ? db_->instantiate<host::IPage>(uid) : nullptr;
        if (page == nullptr) {
            continue;
        }
        // Bounds are in points on the pasteboard; each edge is scaled by itself, so the callback
        // gets the same rectangle in millimetres: an edge at 144 points arrives as 50.8.
        const PMRect r = page->GetPasteboardBounds();
        const PMRect mm{r.left * kMMPerPoint, r.top * kMMPerPoint, r.right * kMMPerPoint,
                        r.bottom * kMMPerPoint};
        if (!callback(mm, context)) {
            return false;
        }
    }
    return true;
}

bool MyDoc::enumDocLayers(DocLayerCallback callback, void* context) const {
    return EnumDocLayers(ref(), callback, context);
}

// The index counts from 0, and one outside the document ends the walk at once with true. The first
// entry of the layer list is left out, so a document with three layers gives at most two calls.
bool MyDoc::enumSpreadLayers(int spreadIndex, SpreadLayerCallback callback, void* context) const {
    const IDocument* d = doc();
    if (d == nullptr || spreadIndex < 0 ||
        static_cast<size_t>(spreadIndex) >= d->spreads().size()) {
        return true;
    }
    const UID spreadUID = d->spreads()[static_cast<size_t>(spreadIndex)];
    const std::vector<UID> layers = d->layers();
    for (size_t j = 1; j < layers.size(); ++j) {
        // Loaded anew for each layer, because the callback may have deleted the spread. Nothing is
        // left to visit then, and the walk ends as finished.
        auto* spread = db_->IsValid() ? db_->instantiate<host::ISpread>(spreadUID) : nullptr;
        if (spread == nullptr) {
            return true;
        }
        const auto* layer = db_->instantiate<host::IDocumentLayer>(layers[j]);
        if (layer == nullptr) {
            continue;
        }
        // Passed on unchecked, so the callback has to expect null for a layer this spread lacks.
        auto* spreadLayer = spread->QueryLayer(layers[j], false);
        if (!callback(spread, spreadLayer, stringWithPMString(layer->GetName()), context)) {
            return false;
        }
    }
    return true;
}

namespace {

// The context must be a UIDList that already has its database, since only the UID is added.
bool appendSpread(host::ISpread* spread, void* context) {
    static_cast<UIDList*>(context)->Append(spread->GetUID());
    return true;
}

// The context must be a vector of strings. A link without a path adds nothing, so the result can
// be shorter than the number of links.
bool appendPath(const UIDRef& link, void* context) {
    if (Text path = pathForLink(link, nullptr, false)) {
        static_cast<std::vector<std::string>*>(context)->push_back(std::move(*path));
    }
    return true;
}

} // namespace

UIDList MyDoc::spreadList() const {
    UIDList list(db_);
    enumSpreads(appendSpread, &list);
    return list;
}

std::vector<std::string> MyDoc::picturePaths() const {
    std::vector<std::string> paths;
    if (doc() != nullptr) {
        enumLinks(appendPath, &paths);
    }
    return paths;
}

UIDRef MyDoc::getSpreadRef(int index) const {
    return spreadRefForDoc(doc(), index);
}

UIDRef MyDoc::getPageRef(int index, UIDRef* spread, int* indexInSpread) const {
    IDocument* d = doc();
    if (d == nullptr) {
        return UIDRef::gNull;
    }
    const std::vector<UID> pages = d->pages();
    if (index < 0 || static_cast<size_t>(index) >= pages.size()) {
        return UIDRef::gNull;
    }
    const UIDRef page(db_, pages[static_cast<size_t>(index)]);
    // The spread is the parent of the page's parent. indexInSpread is filled in only when `spread`
    // is asked for too. With a first spread of one page and a second of two, index 2 is the last
    // page and indexInSpread becomes 1; a page its spread does not list gives -1.
    if (spread != nullptr) {
        *spread = getParentRef(getParentRef(page));
        if (indexInSpread != nullptr && spread->GetDataBase() != nullptr) {
            const auto* s = db_->instantiate<host::ISpread>(spread->GetUID());
            if (s != nullptr) {
                const std::vector<UID> own = s->pages();
                const auto it = std::find(own.begin(), own.end(), page.GetUID());
                *indexInSpread = it == own.end() ? -1 : static_cast<int>(it - own.begin());
            }
        }
    }
    return page;
}

UIDList MyDoc::pageRange(int first, int last) const {
    const IDocument* d = doc();
    if (d == nullptr) {
        return UIDList();
    }
    UIDList list(db_);
    const std::vector<UID> pages = d->pages();
    // Page numbers count from 1 and both ends are included. With five pages, 0 to 9 is cut to 1 to
    // 5, while 4 to 2 gives an empty list.
    first = std::max(first, 1);
    last = std::min(last, static_cast<int>(pages.size()));
    for (int n = first; n <= last; ++n) {
        list.Append(pages[static_cast<size_t>(n - 1)]);
    }
    return list;
}

PMRect MyDoc::getSpreadBounds(int index, int* pageCount) const {
    const UIDRef ref = getSpreadRef(index);
    auto* spread = ref.GetDataBase() == nullptr
                       ? nullptr
                       : ref.GetDataBase()->instantiate<host::ISpread>(ref.GetUID());
    // Without such a spread the result is a default rectangle and `pageCount` is not written, so
    // the caller has to set it beforehand.
    if (spread == nullptr) {
        return {};
    }
    if (pageCount != nullptr) {
        *pageCount = spread->GetNumPages();
    }
    return getPagesBounds(spread);
}

} // namespace qv
