#pragma once

#include "document/enumCallbacks.h"
#include "foundation/textUtils.h"
#include "host/Geometry.h"
#include "host/Types.h"
#include "host/UIDList.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace host {
class IDFile;
class IDataBase;
class IDocument;
class IDocumentLayer;
class ISpread;
} // namespace host

namespace qv {

// A host document as a plain value: the document and its database, both borrowed, and the path
// it was opened from. The document pointer is used only while the database is open, so a
// MyDoc outliving its document answers like an empty one.
class MyDoc {
public:
    MyDoc() = default;
    explicit MyDoc(const host::UIDRef& ref);
    // Null means the front document; with none either the MyDoc stays empty.
    explicit MyDoc(host::IDocument* d);
    MyDoc(const MyDoc&) = default;
    MyDoc& operator=(const MyDoc&) = default;
    ~MyDoc() = default;

    void init();

    // The front document; with none and `create`, a new document with a window.
    static std::unique_ptr<MyDoc> frontDoc(bool create);
    // The second argument is not read.
    static std::unique_ptr<MyDoc> docWithPath(const Text& path, unsigned int);
    // Opens the file with a window; the host's code.
    int16_t open(const Text& path);

    // Null once the document's database is closed.
    host::IDocument* doc() const;
    host::IDataBase* db() const;
    host::UIDRef ref() const;
    // The path stored at opening (nil when none); getPath asks the document.
    const Text& path() const { return path_; }

    Text getPath(bool folderOnly) const;
    Text getName(bool withExtension) const;
    int getNumPages() const;
    int getNumSpreads() const;
    int16_t save();
    int16_t saveAs(const Text& path);
    // Removes the file at the path first, whatever the handler then does.
    int16_t saveACopy(const Text& path);
    void close();
    void redraw();
    void setModified(bool flag);

    // Walks.
    bool enumSpreads(SpreadCallback callback, void* context) const;
    bool enumSpread(host::ISpread* spread, BoxCallback callback, void* context) const;
    bool enumBoxes(BoxCallback callback, void* context) const;
    bool enumVisibleBoxes(BoxCallback callback, void* context) const;
    bool enumSpreads(host::IDocumentLayer* layer, BoxCallback callback, void* context) const;
    bool enumSpreads(const host::UIDRef& layer, BoxCallback callback, void* context) const;
    bool enumDocLayer(const Text& layerName, BoxCallback callback, void* context) const;
    bool enumStories(StoryCallback callback, void* context) const;
    bool enumLinks(BoxCallback callback, void* context) const;
    bool enumPages(PageCallback callback, void* context) const;
    bool enumDocLayers(DocLayerCallback callback, void* context) const;
    bool enumSpreadLayers(int spreadIndex, SpreadLayerCallback callback, void* context) const;
    host::UIDList spreadList() const;
    std::vector<std::string> picturePaths() const;

    // Pages and spreads.
    host::UIDRef getSpreadRef(int index) const;
    host::UIDRef getPageRef(int index, host::UIDRef* spread, int* indexInSpread) const;
    // Pages first..last counted from 1, inclusive, clamped to the document.
    host::UIDList pageRange(int first, int last) const;
    host::PMRect getSpreadBounds(int index, int* pageCount) const;

    // Layers.
    host::UID docLayerByName(const Text& name, bool create) const;
    host::UIDRef getLayer(const Text& name) const;
    host::UID createDocLayer(const Text& name, bool a, bool b, bool c) const;
    void removeLayer(const Text& name) const;
    // The layer's spread layer on the first spread; empty (and logged) for an unknown name.
    host::UIDRef getSpreadLayer(const Text& name) const;
    // Copies the source layer's page items of the first spread onto the target layer; -1 when
    // either is missing, else the host's code.
    int duplicateLayer(const Text& source, const Text& target) const;
    // Shows the layer when hidden and makes it the active one; failures beep.
    void activateLayer(const Text& name) const;

    // Styles and swatches of the document's workspace.
    host::UID getParaStyle(const Text& name) const;
    host::UID getCharStyle(const Text& name) const;
    // The language's UID in the document, copied there from the application's languages when
    // only they have it; nil means "Neutral". 0 when neither has it.
    host::UID getLanguage(const Text& name) const;
    // The stock swatch numbered which (0 None, 1 Paper, 2 Black, 3 Registration); 0 when missing.
    host::UID stockColorUID(int which) const;
    // PDF export through the host's export command (UI plug-in only): the pages (all when null)
    // under the preset's preferences (the current ones when it names none), spreads when
    // spreads is non-zero, else as the preferences say; an extra other than -1 goes into the
    // preferences' extra "extra". The file at path is removed first. The command's code, -1
    // when it cannot start.
    int16_t saveAsPDF(const Text& path, const host::UIDRef& style, const host::UIDList* pages,
                      int spreads, int extra) const;
    // The one page at the 0-based page-list index.
    int16_t saveAsPDF(const Text& path, const host::UIDRef& style, int pageIndex, int spreads,
                      int extra) const;
    // -1 when no preset has the name.
    int16_t saveAsPDF(const Text& path, const Text& styleName, int pageIndex, int spreads,
                      int extra) const;
    void notifyResponders(host::ServiceID service, const host::IDFile& file, const Text& formatName,
                          host::K2::UIFlags flags) const;

private:
    host::IDocument* doc_ = nullptr; // borrowed
    host::IDataBase* db_ = nullptr;  // borrowed; databases outlive every reference to them
    Text path_;
};

} // namespace qv
