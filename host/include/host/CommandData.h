#pragma once

#include "host/Geometry.h"
#include "host/IDFile.h"
#include "host/IPDFExportPrefs.h"
#include "host/PMString.h"
#include "host/UIDList.h"

#include <vector>

// The typed data blocks that commands carry. A command answers null for blocks it has not.
namespace host {

class Command;
class LayoutView;

// The document a command works on or copies into.
struct TargetDocData {
    UIDRef doc;
    void Set(const UIDRef& target) { doc = target; }
};

// Duplicate page items: where the copies go.
struct CopyCmdData {
    UIDRef target; // a spread layer
    int32_t option = 0;
    // Sets the command's item list as well.
    void Set(Command* cmd, const UIDList& items, const UIDRef& targetLayer, int32_t opt);
};

struct BoolCmdData {
    bool value = false;
    void Set(bool v) { value = v; }
};

// Move or resize: either new bounds or a displacement, in pasteboard coordinates.
struct GeometryCmdData {
    PMRect bounds;
    PMPoint delta;
    // The bounds given include the stroke (the path is inset by the stroke's outer extent).
    bool boundsIncludeStroke = false;
};

struct INewPageItemCmdData {
    enum GraphicAttrType : int32_t {
        kDefaultGraphicAttributes = 0, // black 1 pt stroke, no fill
        kNoGraphicAttributes = 1,      // neither fill nor stroke
        kDefaultTextAttributes = 2     // as a new text frame: no fill, no stroke
    };
    UIDRef parent;               // the spread layer that receives the item
    std::vector<PMPoint> points; // two opposite corners, pasteboard coordinates
    PathKind pathKind = PathKind::kRect;
    ContentType content = ContentType::kUnassigned;
    GraphicAttrType attrType = kDefaultGraphicAttributes;
    void Set(const UIDRef& parentLayer, std::vector<PMPoint> corners,
             GraphicAttrType type = kDefaultGraphicAttributes) {
        parent = parentLayer;
        points = std::move(corners);
        attrType = type;
    }
};

struct NewSpreadCmdData {
    UIDRef doc;
    int32_t position = -1; // index in the spread list; -1 appends
    int32_t pageCount = 1;
    PMReal pageWidth = 612;
    PMReal pageHeight = 792;
};

// A further block of the new-spread command: how many spreads it adds, and a reference and a
// flag the caller hands on, which the command keeps.
struct SpreadRefCmdData {
    int32_t spreadCount = 1;
    UIDRef reference;
    int32_t flag = 0;
};

struct NewLayerCmdData {
    UIDRef doc;
    PMString name;
    bool visible = true;
    bool locked = false;
    bool printable = true;
    int32_t position = -1; // index in the layer list (from 1); -1 appends
    // Values the SDK hands over and this host keeps without reading.
    int32_t kept[6] = {};
    // In the SDK's order: visible, locked, five kept values; printable and the last kept value
    // are set on their own.
    void Set(const UIDRef& document, PMString layerName, bool isVisible, bool isLocked, int32_t v1,
             int32_t v2, int32_t v3, int32_t v4, int32_t v5) {
        doc = document;
        name = std::move(layerName);
        visible = isVisible;
        locked = isLocked;
        kept[0] = v1;
        kept[1] = v2;
        kept[2] = v3;
        kept[3] = v4;
        kept[4] = v5;
    }
    void SetPrintable(bool isPrintable) { printable = isPrintable; }
    void SetNextValue(int32_t value) { kept[5] = value; }
};

struct ActiveLayerCmdData {
    UIDRef doc;
    LayoutView* view = nullptr; // not owned; may be null
    void Set(const UIDRef& document, LayoutView* layoutView) {
        doc = document;
        view = layoutView;
    }
};

struct OpenFileCmdData {
    IDFile file;
    K2::UIFlags uiFlags = K2::kSuppressUI;
    int32_t openFlags = 0;
    bool withWindow = false;
    bool forceOpen = false; // kept; no effect in this host
    void Set(const IDFile& f, K2::UIFlags ui, int32_t flags, int32_t window, int32_t force) {
        file = f;
        uiFlags = ui;
        openFlags = flags;
        withWindow = window != 0;
        forceOpen = force != 0;
    }
};

struct GraphicAttrCmdData {
    enum class Attribute : int32_t {
        kFill,
        kStroke,
        kStrokeWeight,
        kStrokeAlignment,
        kCorner,
        kStrokeType
    };
    Attribute attribute = Attribute::kFill;
    UID uid = kInvalidUID; // kFill, kStroke, kStrokeType
    PMReal value = 0;      // kStrokeWeight, kCorner radius
    PMStrokeAlignment alignment = PMStrokeAlignment::kStrokeAlignCenter;
    ClassID corner = 0;
};

// Apply object style: the style (an object style of the items' document).
struct ObjectStyleCmdData {
    UID style = kInvalidUID;
};

// Import: which database receives the item and the file's URI; the options are kept as given
// (the second one loads the place gun for import-with-place-gun).
struct ImportCmdData {
    IDataBase* db = nullptr;
    std::string uri; // "file://" URL or POSIX path
    int32_t uiFlags = 0;
    int32_t usePlaceGun = 0;
    int32_t option3 = 0;
    int32_t option4 = 0;
    int32_t option5 = 0;
    void Set(IDataBase* target, std::string fileURI, int32_t ui = 0, int32_t gun = 0,
             int32_t o3 = 0, int32_t o4 = 0, int32_t o5 = 0) {
        db = target;
        uri = std::move(fileURI);
        uiFlags = ui;
        usePlaceGun = gun;
        option3 = o3;
        option4 = o4;
        option5 = o5;
    }
};

// Import-and-place: the spread layer and one point (top-left, native size) or two corners, in
// pasteboard coordinates.
struct PlaceCmdData {
    UIDRef layer;
    std::vector<PMPoint> points;
    int32_t option = 0;
    int32_t fit = 0;
    void Set(const UIDRef& spreadLayer, std::vector<PMPoint> at, int32_t opt, int32_t f) {
        layer = spreadLayer;
        points = std::move(at);
        option = opt;
        fit = f;
    }
};

// Place into a frame: the item (imported, unparented) goes into the frame.
struct PlaceInFrameCmdData {
    UID item = kInvalidUID;
    UID frame = kInvalidUID;
    int32_t position = -1;
};

// The fitting operations of graphic frames.
enum class FitKind : int32_t {
    kContentToFrame = 0,        // scale non-proportionally: the content bounds become the frame's
    kContentProportionally = 1, // scale to fit inside the frame, centred
    kFillProportionally = 2,    // scale to cover the frame, centred
    kCenterContent = 3,         // keep the scale, centre in the frame
    kFrameToContent = 4         // the frame's bounds become the content's
};

struct FitCmdData {
    FitKind kind = FitKind::kContentToFrame;
};

struct OutputFileCmdData {
    IDFile file;
    void Set(const IDFile& f) { file = f; }
};

// The pages or spreads one export draws, and the name the output carries.
struct PDFOutputPages {
    UIDList pages;
    bool spreads = false;
    PMString name;
    void Clear() { *this = PDFOutputPages{}; }
    void InitializeFrom(const UIDList& pageList, bool asSpreads) {
        pages = pageList;
        spreads = asSpreads;
    }
    void SetName(const PMString& n) { name = n; }
};

// Columns and inset of text frames.
struct TextFrameCmdData {
    int32_t columns = 1;
    PMReal gutter = 12;
    PMRect inset; // left, top, right, bottom insets from the frame's path bounds
};

// Create paragraph style: the name, the style it is based on (0 none), and a flag and a value
// that the SDK hands over and this host keeps.
struct StyleCmdData {
    PMString name;
    UID basedOn = kInvalidUID;
    int32_t flag = 0;
    int32_t value = 0;
    void Set(PMString styleName, UID based, int32_t f, int32_t v) {
        name = std::move(styleName);
        basedOn = based;
        flag = f;
        value = v;
    }
};

// Add language: the language to copy into the document (an application language).
struct LanguageCmdData {
    UIDRef language;
    void Set(const UIDRef& lang) { language = lang; }
};

// Snippet preparation: the document that will take a snippet and a value, both kept.
struct SnippetPrepCmdData {
    UIDRef doc;
    int32_t value = 0;
    void Set(const UIDRef& document, int32_t v) {
        doc = document;
        value = v;
    }
};

} // namespace host
