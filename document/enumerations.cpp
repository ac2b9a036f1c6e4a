/*
 * Visits open documents and their spreads, items, anchored boxes, stories, links, layers and
 * fonts, as well as libraries and the PDF and print styles, calling a function with the caller's
 * context for what it finds. The walks over document contents copy their list of UIDs up front and
 * check an entry again shortly before its call, since a callback may delete objects or close the
 * document. Vanished entries are skipped, while false from a callback ends the walk and becomes
 * its result. Helpers such as docForPath, closeDocs and layerNames run these walks with small
 * callbacks that write their findings into the context.
 */
#include "document/enumerations.h"

#include "document/MyDoc.h"
#include "document/MyFrame.h"
#include "document/detail/documentRefs.h"
#include "document/detail/walks.h"
#include "document/documents.h"
#include "foundation/hostConversions.h"
#include "foundation/log.h"
#include "foundation/pathUtils.h"
#include "host/Application.h"
#include "host/ExecutionContextSession.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IHierarchy.h"
#include "host/IInlineWrapper.h"
#include "host/ILibrary.h"
#include "host/ILinkManager.h"
#include "host/IUsedFontList.h"
#include "host/InterfacePtr.h"

#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "host/ITextModel.h"
#include "host/Object.h"
#include "host/PDFExportStyle.h"
#include <limits>

namespace qv {

using host::IDataBase;
using host::IDocument;
using host::UID;
using host::UIDRef;

bool EnumDocs(DocCallback callback, void* context) {
    // The list is copied before the first call, so a document opened by a callback is not visited
    // in this walk.
    const std::vector<IDataBase*> docs = host::GetApplication().documents();
    for (IDataBase* db : docs) {
        IDocument* doc = detail::documentOf(db);
        if (doc == nullptr) {
            continue;
        }
        // The path is nil for a document never saved, so a callback has to test it before use.
        if (!callback(doc, pathForDoc(db), context)) {
            return false;
        }
    }
    return true;
}

bool EnumSpreads(const UIDRef& doc, SpreadCallback callback, void* context) {
    IDocument* d = detail::documentOf(doc);
    // A reference that is not an open root document counts as a completed walk; true therefore
    // does not prove that anything was visited.
    if (d == nullptr) {
        return true;
    }
    IDataBase* db = doc.GetDataBase();
    const std::vector<UID> spreads = d->spreads();
    for (UID uid : spreads) {
        auto* spread = db->IsValid() ? db->instantiate<host::ISpread>(uid) : nullptr;
        if (spread == nullptr) {
            continue;
        }
        if (!callback(spread, context)) {
            return false;
        }
    }
    return true;
}

bool EnumSpreads(IDocument* doc, SpreadCallback callback, void* context) {
    return doc == nullptr || EnumSpreads(doc->GetRef(), callback, context);
}

bool EnumHierarchy(host::IHierarchy* node, BoxCallback callback, void* context) {
    // Unlike the document walks, a null node gives false, so the result alone does not tell a
    // missing node from a callback that stopped.
    if (node == nullptr) {
        return false;
    }
    const UIDRef ref = node->GetRef();
    return detail::walkChildrenOf(ref.GetDataBase(), ref.GetUID(), false, callback, context);
}

bool EnumHierarchy(host::Object* node, BoxCallback callback, void* context) {
    return node != nullptr &&
           detail::walkChildrenOf(node->GetDataBase(), node->GetUID(), false, callback, context);
}

bool EnumHierarchy(IDataBase* db, UID node, BoxCallback callback, void* context) {
    return detail::walkChildrenOf(db, node, false, callback, context);
}

// Differs from EnumHierarchy only in the true passed on: groups are opened, and their members are
// reported in place of the group.
bool EnumHierarchy2(host::IHierarchy* node, BoxCallback callback, void* context) {
    if (node == nullptr) {
        return false;
    }
    const UIDRef ref = node->GetRef();
    return detail::walkChildrenOf(ref.GetDataBase(), ref.GetUID(), true, callback, context);
}

bool EnumHierarchy2(host::Object* node, BoxCallback callback, void* context) {
    return node != nullptr &&
           detail::walkChildrenOf(node->GetDataBase(), node->GetUID(), true, callback, context);
}

bool EnumHierarchy2(IDataBase* db, UID node, BoxCallback callback, void* context) {
    return detail::walkChildrenOf(db, node, true, callback, context);
}

// Groups are reported as single items and layers that do not print are included. EnumSpread2 opens
// the groups instead, and EnumSpreadPrintable leaves out the layers that do not print.
bool EnumSpread(host::ISpread* spread, BoxCallback callback, void* context) {
    return detail::walkSpreadOfOwnDocument(spread, detail::LayerFilter::kAll, false, callback,
                                           context);
}

bool EnumSpread(const UIDRef& spread, BoxCallback callback, void* context) {
    IDataBase* db = spread.GetDataBase();
    auto* s = db == nullptr || !db->IsValid() || spread.GetUID() == host::kInvalidUID
                  ? nullptr
                  : db->instantiate<host::ISpread>(spread.GetUID());
    // A reference that does not lead to a spread gives false here, although the pointer overload
    // answers true for a null spread.
    return s != nullptr && EnumSpread(s, callback, context);
}

bool EnumSpread2(host::ISpread* spread, BoxCallback callback, void* context) {
    return detail::walkSpreadOfOwnDocument(spread, detail::LayerFilter::kAll, true, callback,
                                           context);
}

bool EnumSpreadPrintable(host::ISpread* spread, BoxCallback callback, void* context) {
    return detail::walkSpreadOfOwnDocument(spread, detail::LayerFilter::kPrintable, false, callback,
                                           context);
}

bool EnumBoxes(IDocument* doc, BoxCallback callback, void* context) {
    const MyDoc myDoc(doc);
    // The test is on the document MyDoc ended up with, not on the argument, which may be null when
    // it comes from the overloads below.
    return myDoc.doc() == nullptr || myDoc.enumBoxes(callback, context);
}

bool EnumBoxes(const UIDRef& doc, BoxCallback callback, void* context) {
    return EnumBoxes(detail::documentOf(doc), callback, context);
}

bool EnumBoxes(IDataBase* db, BoxCallback callback, void* context) {
    return EnumBoxes(detail::documentOf(db), callback, context);
}

bool EnumBoxes(const UIDRef& doc, int spreadNumber, BoxCallback callback, void* context) {
    const IDocument* d = detail::documentOf(doc);
    // Spread numbers count from 1: with three spreads, 1 to 3 select indices 0 to 2, while 0 or 4
    // returns true without a call.
    if (d == nullptr || spreadNumber < 1 || spreadNumber > static_cast<int>(d->spreads().size())) {
        return true;
    }
    IDataBase* db = doc.GetDataBase();
    auto* spread =
        db->instantiate<host::ISpread>(d->spreads()[static_cast<size_t>(spreadNumber - 1)]);
    return spread == nullptr || EnumSpread(spread, callback, context);
}

// The list is taken flat: a group in it is passed on unopened, and a UID that occurs twice in the
// copy is passed twice. EnumLinks relies on this function for its own walk.
bool EnumBoxes(const host::UIDList& items, BoxCallback callback, void* context) {
    IDataBase* db = items.GetDataBase();
    const std::vector<UID> uids = items.uids();
    for (UID uid : uids) {
        if (db == nullptr || !db->IsValid() || db->instantiate(uid) == nullptr) {
            continue;
        }
        const UIDRef item(db, uid);
        if (!callback(item, context)) {
            return false;
        }
    }
    return true;
}

bool EnumAnchoredBoxes(host::ITextModel* story, AnchoredBoxCallback callback, int start, int end,
                       void* context) {
    if (story == nullptr) {
        return true;
    }
    IDataBase* db = story->GetDataBase();
    // Database and reference are read before the first call, so the loop does not touch the story
    // pointer after a callback may have deleted the story.
    const UIDRef storyRef = story->GetRef();
    // An end of -1 stands for the last character: a story of length 120 gives 119. For an empty
    // story the value stays -1.
    if (end == -1) {
        end = story->TotalLength() - 1;
    }
    const std::vector<host::OwnedItemEntry> entries = story->ownedItems(start, end);
    for (const host::OwnedItemEntry& entry : entries) {
        if (db == nullptr || !db->IsValid()) {
            continue;
        }
        // The owned item is only a wrapper around the box, which is its first child. Entries that
        // yield no wrapper, or one without children, are skipped.
        const auto* wrapper = db->instantiate<host::IInlineWrapper>(entry.item);
        if (wrapper == nullptr || wrapper->hierarchy() == nullptr ||
            wrapper->hierarchy()->GetChildCount() == 0) {
            continue;
        }
        const UID child = wrapper->hierarchy()->GetChildUID(0);
        if (db->instantiate(child) == nullptr) {
            continue;
        }
        const UIDRef box(db, child);
        // The index is the one recorded when the entries were gathered; text that an earlier
        // callback inserted or deleted does not shift it.
        if (!callback(box, storyRef, entry.index, context)) {
            return false;
        }
    }
    return true;
}

bool EnumAnchoredBoxes(const UIDRef& story, AnchoredBoxCallback callback, int start, int end,
                       void* context) {
    IDataBase* db = story.GetDataBase();
    auto* model = db == nullptr || !db->IsValid() || story.GetUID() == host::kInvalidUID
                      ? nullptr
                      : db->instantiate<host::ITextModel>(story.GetUID());
    // A reference that does not lead to a story gives true, in line with the null case of the
    // pointer overload.
    return model == nullptr || EnumAnchoredBoxes(model, callback, start, end, context);
}

bool EnumAnchoredBoxes(const UIDRef& story, AnchoredBoxCallback callback, void* context) {
    // The range 0 to -1 covers the whole story, because the pointer overload replaces -1 with the
    // last position.
    return EnumAnchoredBoxes(story, callback, 0, -1, context);
}

bool EnumStories(IDocument* doc, StoryCallback callback, void* context) {
    if (doc == nullptr) {
        return true;
    }
    IDataBase* db = doc->GetDataBase();
    const std::vector<UID> stories = doc->stories();
    for (UID uid : stories) {
        auto* model =
            db != nullptr && db->IsValid() ? db->instantiate<host::ITextModel>(uid) : nullptr;
        if (model == nullptr) {
            continue;
        }
        if (!callback(model, context)) {
            return false;
        }
    }
    return true;
}

bool EnumStories(const UIDRef& doc, StoryCallback callback, void* context) {
    return EnumStories(detail::documentOf(doc), callback, context);
}

bool EnumLinks(IDataBase* db, BoxCallback callback, void* context) {
    const auto manager = host::QueryLinkManager(db);
    // Without a link manager there is nothing to visit, and the walk counts as complete.
    if (manager == nullptr) {
        return true;
    }
    host::UIDList links;
    manager->QueryLinks(host::LinkQuery{}, links);
    // The UID list goes through the box walk, which also skips links that vanish on the way. The
    // callback gets references to links here, not to page items.
    return EnumBoxes(links, callback, context);
}

bool EnumLinks(IDocument* doc, BoxCallback callback, void* context) {
    // A missing document gives false, whereas a missing link manager in an existing document gives
    // true.
    return doc != nullptr && EnumLinks(doc->GetDataBase(), callback, context);
}

bool EnumLinks(const UIDRef& doc, BoxCallback callback, void* context) {
    IDocument* d = detail::documentOf(doc);
    return d != nullptr && EnumLinks(d, callback, context);
}

bool EnumDocLayers(const UIDRef& doc, DocLayerCallback callback, void* context) {
    const IDocument* d = detail::documentOf(doc);
    if (d == nullptr) {
        return true;
    }
    IDataBase* db = doc.GetDataBase();
    const std::vector<UID> layers = d->layers();
    // Index 0 is left out, as in walkSpread, so a document with three layers leads to at most two
    // calls.
    for (size_t j = 1; j < layers.size(); ++j) {
        auto* layer = db->IsValid() ? db->instantiate<host::IDocumentLayer>(layers[j]) : nullptr;
        if (layer == nullptr) {
            continue;
        }
        if (!callback(layer, stringWithPMString(layer->GetName()), context)) {
            return false;
        }
    }
    return true;
}

bool EnumDocLayers(IDocument* doc, DocLayerCallback callback, void* context) {
    return doc == nullptr || EnumDocLayers(doc->GetRef(), callback, context);
}

bool EnumFonts(IDocument* doc, FontCallback callback, void* context) {
    const auto list = host::QueryUsedFontList(doc);
    if (list == nullptr) {
        return true;
    }
    IDataBase* db = doc->GetDataBase();
    // The count is capped at 32767, the largest int16_t: of 40000 used fonts, the last 7233 would
    // not be visited.
    const int32_t count =
        std::min<int32_t>(list->GetNumUsedFonts(), std::numeric_limits<int16_t>::max());
    // The UIDs are gathered before the first call, because a callback that changes the fonts in
    // use could shift the positions GetNthUsedFontUID counts by.
    std::vector<UID> fonts;
    for (int32_t i = 0; i < count; ++i) {
        fonts.push_back(list->GetNthUsedFontUID(i));
    }
    for (UID font : fonts) {
        // The database is tested first, so the font list is no longer asked once a callback has
        // closed the document.
        if (!db->IsValid() || list->GetFont(font) == nullptr) {
            continue;
        }
        if (!callback(db, list.get(), font, context)) {
            return false;
        }
    }
    return true;
}

bool EnumLibraries(LibraryCallback callback, void* context) {
    // The session is checked before the service registry is reached; without one the walk counts
    // as complete, with no library visited.
    if (host::GetExecutionContextSession() == nullptr) {
        return true;
    }
    // Only the provider at index 0 is asked, so libraries offered by a further provider would not
    // be visited.
    const host::InterfacePtr<host::IPMUnknown> provider(
        host::GetApplication().serviceRegistry().QueryNthServiceProvider(host::kService::kLibrary,
                                                                         0));
    if (!provider) {
        return true;
    }
    const host::InterfacePtr<host::ILibraryService> service(provider.get(),
                                                            host::kIID::kLibraryService);
    if (!service) {
        return true;
    }
    const int32_t count = service->GetLibraryCount();
    MyLog("libs: %d", count);
    std::vector<host::ILibrary*> libraries;
    for (int32_t i = 0; i < count; ++i) {
        libraries.push_back(service->GetNthLibrary(i));
    }
    // Compares addresses only and does not dereference the library, because the pointer may belong
    // to one that has been closed. The count is read afresh on each step, as the service's list
    // can be shorter than the copy made above.
    const auto stillOpen = [&service](const host::ILibrary* library) {
        for (int32_t i = 0; i < service->GetLibraryCount(); ++i) {
            if (service->GetNthLibrary(i) == library) {
                return true;
            }
        }
        return false;
    };
    for (host::ILibrary* library : libraries) {
        // A callback may have closed it.
        if (library == nullptr || !stillOpen(library)) {
            continue;
        }
        // Only the last path component of the name is handed over, so two libraries in different
        // folders can arrive under the same name; the pointer tells them apart.
        const std::string name = lastPathComponent(stringWithPMString(library->GetName()), false);
        if (!callback(library, name, context)) {
            return false;
        }
    }
    return true;
}

bool EnumPDFStyles(StyleNameCallback callback, void* context) {
    const host::Application& app = host::GetApplication();
    const std::vector<UIDRef>* list = app.pdfPresetList();
    // A missing preset list gives false, just like a callback that stops, while an empty list
    // gives true.
    if (list == nullptr) {
        return false;
    }
    // The walk runs over a copy, since the pointer leads to the application's own list, which a
    // callback may change by adding or deleting presets.
    const std::vector<UIDRef> presets = *list;
    for (const UIDRef& ref : presets) {
        IDataBase* db = ref.GetDataBase();
        const auto* style = db != nullptr && db->IsValid()
                                ? db->instantiate<host::PDFExportStyle>(ref.GetUID())
                                : nullptr;
        if (style == nullptr) {
            continue;
        }
        if (!callback(stringWithPMString(style->GetName()), context)) {
            return false;
        }
    }
    return true;
}

bool EnumPrintStyles(StyleNameCallback callback, void* context) {
    const host::PrintStyleList* list = host::GetExecutionContextSession() == nullptr
                                           ? nullptr
                                           : host::GetApplication().printStyleList();
    if (list == nullptr) {
        return false;
    }
    // The copied entries are not looked up again before their call, so a print style that a
    // callback removes is still reported, unlike a deleted PDF preset.
    const std::vector<host::PrintStyleList::Entry> entries = list->entries();
    for (const auto& entry : entries) {
        if (!callback(stringWithPMString(host::PMString(entry.name)), context)) {
            return false;
        }
    }
    return true;
}

namespace {

// Carries the wanted path into EnumDocs and the match back out. The path is borrowed from the
// caller and has to outlive the walk; found stays null when no document matches.
struct PathSearch {
    const Text* path;
    IDocument* found = nullptr;
};

bool matchPath(IDocument* doc, const Text& path, void* context) {
    auto* search = static_cast<PathSearch*>(context);
    // A document never saved has a nil path and is passed over before the comparison.
    if (path && stringsAreEqual(path, *search->path)) {
        search->found = doc;
        // False ends the walk at the first match. docForPath therefore ignores the result of
        // EnumDocs and reads found instead.
        return false;
    }
    return true;
}

bool countDoc(IDocument*, const Text&, void* context) {
    ++*static_cast<int*>(context);
    return true;
}

bool collectDoc(IDocument* doc, const Text&, void* context) {
    // References are stored rather than document pointers, because closeDocs uses them after the
    // walk, while documents are being closed one after another.
    static_cast<std::vector<UIDRef>*>(context)->push_back(doc->GetRef());
    return true;
}

bool redrawOne(IDocument* doc, const Text&, void*) {
    host::GetApplication().invalidateViews(doc->GetRef());
    return true;
}

bool collectName(host::IDocumentLayer*, const Text& name, void* context) {
    // A nil name becomes an empty string, so the result keeps one entry for each layer reported.
    static_cast<std::vector<std::string>*>(context)->push_back(name.value_or(""));
    return true;
}

} // namespace

bool docIsOpen(const Text& path) {
    return docForPath(path) != nullptr;
}

IDocument* docForPath(const Text& path) {
    // Nil finds nothing, even when an unsaved document, whose own path is nil too, is open.
    if (!path) {
        return nullptr;
    }
    PathSearch search{&path};
    EnumDocs(matchPath, &search);
    return search.found;
}

UIDRef docRefForPath(const Text& path) {
    const IDocument* doc = docForPath(path);
    return doc == nullptr ? UIDRef::gNull : doc->GetRef();
}

int getNumberOfDocs() {
    int count = 0;
    EnumDocs(countDoc, &count);
    return count;
}

void closeDocIfOpen(const Text& path, bool deleteFile) {
    if (IDocument* doc = docForPath(path)) {
        // The document is closed with deleteFile false, since the removal below works from the
        // given path and covers the case where no document was open.
        closeDoc2(doc->GetRef(), false);
    }
    // Removal comes after the close, so the document is not open on a file that has just been
    // deleted. A folder at the path stays, and the outcome is not reported.
    if (deleteFile) {
        detail::removeFileOnly(path);
    }
}

void closeDocs() {
    std::vector<UIDRef> docs;
    // Closing starts only when the walk has ended, so no database is closed while EnumDocs still
    // holds pointers it has yet to visit.
    EnumDocs(collectDoc, &docs);
    for (const UIDRef& doc : docs) {
        closeDoc2(doc, false);
    }
}

void redrawDocs() {
    EnumDocs(redrawOne, nullptr);
}

std::vector<std::string> layerNames(const UIDRef& doc) {
    std::vector<std::string> names;
    // Names follow the document's layer order from index 1: when each layer resolves, names[0]
    // belongs to layers()[1]. A reference that is not an open root document gives an empty vector.
    EnumDocLayers(doc, collectName, &names);
    return names;
}

} // namespace qv
