/*
 * Turns a whole database into JSON text and back. Writing makes one JSON object for each database
 * object and puts the finished text in place through AtomicFile. Reading bounds the size and
 * nesting, then a Reader fills a fresh database in stages: it makes the objects, links the
 * hierarchy, checks the references and upgrades older content. A failed check throws, and
 * parseDatabaseFileText turns that into an error code, so callers get a complete database or none.
 * objectJson and makeObject must agree on each key.
 */
#include "host/documentFile.h"

#include "faults.h"
#include "files/AtomicFile.h"
#include "files/base64.h"
#include "files/databaseFile.h"
#include "files/jsonRead.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IFont.h"
#include "host/IFrameItem.h"
#include "host/IGraphicItem.h"
#include "host/IGroupItem.h"
#include "host/IInlineWrapper.h"
#include "host/ILanguage.h"
#include "host/ILanguageList.h"
#include "host/ILink.h"
#include "host/IMultiColumnItem.h"
#include "host/IPage.h"
#include "host/ISplineItem.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "host/IStrokeType.h"
#include "host/IStyle.h"
#include "host/ISwatch.h"
#include "host/ITextModel.h"
#include "host/IUsedFontList.h"
#include "host/IWorkspace.h"
#include "platform/core/utf.h"
#include "text/storyModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sys/stat.h>

namespace host {

namespace {

using json = nlohmann::json;

constexpr const char* kFormat = "qvhost-document";
constexpr int kVersion = 1;

// Indexed by StyleKind on both sides. A changed order would file style lists under the wrong keys,
// and existing documents would no longer read correctly.
const char* const kStyleListKeys[] = {"charStyles", "paraStyles", "tableStyles", "cellStyles",
                                      "objectStyles"};
// Indexed by PathKind when writing; the index found when reading is cast back. The order must
// therefore follow the enum, and the names themselves are part of the file format. The content
// names below work the same way with ContentType.
const char* const kPathNames[] = {"rect", "oval", "line", "polygon"};
const char* const kContentNames[] = {"none", "graphic", "text"};

json rectJson(const PMRect& r) {
    // The order left, top, right, bottom is fixed by Reader::rect, which fills a PMRect from the
    // four numbers by position.
    return json::array({r.left, r.top, r.right, r.bottom});
}

json utf8(const PMString& s) {
    return plat::toUtf8(s.text());
}

json runsJson(const std::vector<TextRun>& runs) {
    json out = json::array();
    for (const TextRun& run : runs) {
        // A run of five characters from the start in style 12 becomes [0,5,12]. Reader::runs takes
        // the three numbers by position.
        out.push_back(json::array({run.start, run.length, run.style}));
    }
    return out;
}

// Only the downward links are written. Parents are worked out again from these lists in
// Reader::checkHierarchy, so a file cannot hold two answers about them.
json childrenJson(const Object& object) {
    return object.hierarchy() == nullptr ? json::array() : json(object.hierarchy()->children());
}

// The first matching cast decides which fields are written. An object that matches none, such as a
// group, is complete with its UID, class, labels and children. A field added here also needs
// reading in Reader::makeObject, and has to be optional there if older files are to stay readable.
json objectJson(const Object& object) {
    json o;
    o["uid"] = object.GetUID();
    o["class"] = object.GetClass();
    // Left out when empty; the reader takes a missing key as no labels.
    if (!object.labels().empty()) {
        json labels = json::object();
        for (const auto& [key, text] : object.labels()) {
            labels[key] = plat::toUtf8(text);
        }
        o["labels"] = labels;
    }
    // Written even when the list is empty: the reader demands this key for objects with a
    // hierarchy and refuses it for others.
    if (object.hierarchy() != nullptr) {
        o["children"] = childrenJson(object);
    }
    if (const auto* doc = dynamic_cast<const IDocument*>(&object)) {
        o["name"] = utf8(doc->GetName());
        o["spreads"] = doc->spreads();
        o["layers"] = doc->layers();
        o["stories"] = doc->stories();
        o["links"] = doc->links();
        o["activeLayer"] = doc->GetActiveLayer();
        o["workspace"] = doc->GetWorkspaceUID();
    } else if (const auto* ws = dynamic_cast<const IWorkspace*>(&object)) {
        for (int32_t k = 0; k < 5; ++k) {
            o[kStyleListKeys[k]] = ws->styles(static_cast<StyleKind>(k));
        }
        o["defaultParaStyle"] = ws->GetDefaultParaStyle();
        o["swatches"] = ws->swatches();
        o["strokeTypes"] = ws->strokeTypes();
        o["languageList"] = ws->GetLanguageListUID();
        o["baselineStart"] = ws->GetBaselineStart();
        o["usedFonts"] = ws->usedFonts();
    } else if (const auto* language = dynamic_cast<const ILanguage*>(&object)) {
        o["name"] = utf8(language->GetName());
    } else if (const auto* languages = dynamic_cast<const ILanguageList*>(&object)) {
        o["languages"] = languages->languages();
    } else if (const auto* font = dynamic_cast<const IFont*>(&object)) {
        o["family"] = font->GetFamily();
        o["style"] = font->GetStyle();
    } else if (const auto* style = dynamic_cast<const IStyle*>(&object)) {
        o["name"] = utf8(style->GetName());
        o["basedOn"] = style->GetBasedOn();
        // Both keys are left out for ordinary styles, and the reader looks for members only when
        // it finds the group key.
        if (style->isGroup()) {
            o["group"] = true;
            o["members"] = style->members();
        }
        const StyleAttributes& a = style->attributes();
        json attrs = json::object();
        // Writes an attribute only when it is set, which keeps "not set here" apart from a real
        // zero: an unset leftIndent leaves no key, while an indent of 0 writes 0.
        const auto put = [&attrs](const char* key, const auto& value) {
            if (value) {
                attrs[key] = *value;
            }
        };
        put("fontFamily", a.fontFamily);
        put("fontStyle", a.fontStyle);
        put("fontSize", a.fontSize);
        put("leading", a.leading);
        put("color", a.color);
        put("alignment", a.alignment);
        put("leftIndent", a.leftIndent);
        put("rightIndent", a.rightIndent);
        put("firstLineIndent", a.firstLineIndent);
        put("spaceBefore", a.spaceBefore);
        put("spaceAfter", a.spaceAfter);
        put("frameFill", a.frameFill);
        put("frameStroke", a.frameStroke);
        put("frameStrokeWeight", a.frameStrokeWeight);
        o["attributes"] = attrs;
    } else if (const auto* swatch = dynamic_cast<const ISwatch*>(&object)) {
        o["name"] = utf8(swatch->GetName());
        o["space"] = swatch->GetColorSpace() == ColorSpace::kRGB ? "rgb" : "cmyk";
        o["components"] = swatch->GetComponents();
        o["stock"] = swatch->GetStockNumber();
    } else if (const auto* strokeType = dynamic_cast<const IStrokeType*>(&object)) {
        o["name"] = utf8(strokeType->GetName());
    } else if (const auto* layer = dynamic_cast<const IDocumentLayer*>(&object)) {
        o["name"] = utf8(layer->GetName());
        o["visible"] = layer->IsVisible();
        o["printable"] = layer->IsPrintable();
        o["locked"] = layer->IsLocked();
        o["pagesLayer"] = layer->IsPagesLayer();
    } else if (const auto* spread = dynamic_cast<const ISpread*>(&object)) {
        o["offset"] =
            json::array({spread->GetPasteboardOffset().x, spread->GetPasteboardOffset().y});
    } else if (const auto* spreadLayer = dynamic_cast<const ISpreadLayer*>(&object)) {
        o["docLayer"] = spreadLayer->GetDocLayerUID();
    } else if (const auto* page = dynamic_cast<const IPage*>(&object)) {
        o["bounds"] = rectJson(page->GetBounds());
        o["margins"] = rectJson(page->GetMargins());
        o["columns"] = page->GetColumns();
    } else if (const auto* spline = dynamic_cast<const ISplineItem*>(&object)) {
        o["path"] = kPathNames[static_cast<int>(spline->GetPathKind())];
        o["bounds"] = rectJson(spline->GetPathBounds());
        o["content"] = kContentNames[static_cast<int>(spline->GetContentType())];
        const GraphicAttributes& a = spline->attributes();
        o["nonPrinting"] = a.nonPrinting;
        o["fill"] = a.fill;
        o["stroke"] = a.stroke;
        o["weight"] = a.strokeWeight;
        o["align"] = static_cast<int>(a.strokeAlignment);
        o["corner"] = a.cornerEffect;
        o["radius"] = a.cornerRadius;
        o["strokeType"] = a.strokeType;
        o["wrap"] = {{"mode", spline->textWrap().mode}, {"offsets", spline->textWrap().offsets}};
        o["objectStyle"] = spline->GetObjectStyle();
    } else if (const auto* holder = dynamic_cast<const IMultiColumnItem*>(&object)) {
        o["columns"] = holder->GetColumnCount();
        o["gutter"] = holder->GetGutter();
        o["inset"] = rectJson(holder->GetInset());
        o["vj"] = static_cast<int>(holder->GetVerticalJustification());
        o["story"] = holder->GetStoryUID();
    } else if (const auto* graphic = dynamic_cast<const IGraphicItem*>(&object)) {
        const PMMatrix& m = graphic->GetContentTransform();
        o["native"] = rectJson(graphic->GetNativeBounds());
        o["xform"] = json::array({m.a, m.b, m.c, m.d, m.tx, m.ty});
        o["link"] = graphic->GetLinkUID();
        o["pdfPage"] = graphic->GetPDFPage();
        o["pdfBox"] = graphic->GetPDFBox();
    } else if (const auto* link = dynamic_cast<const ILink*>(&object)) {
        o["path"] = link->GetResourcePath();
        o["item"] = link->GetItemUID();
        o["mtime"] = link->GetImportTime();
        // The bytes may be arbitrary, while a JSON string must be valid UTF-8, hence the base64
        // form. A link without embedded bytes gets no key.
        if (const std::string* bytes = link->GetEmbeddedBytes()) {
            o["embedded"] = detail::base64Encode(*bytes);
        }
    } else if (const auto* story = dynamic_cast<const ITextModel*>(&object)) {
        o["text"] = plat::toUtf8(story->text());
        o["charRuns"] = runsJson(story->charRuns());
        o["paraRuns"] = runsJson(story->paraRuns());
        json anchors = json::array();
        for (const OwnedItemEntry& entry : story->ownedItems()) {
            anchors.push_back(
                {{"index", entry.index}, {"inline", entry.item}, {"extra", entry.extra}});
        }
        o["anchors"] = anchors;
        o["frames"] = story->textHolders();
    } else if (const auto* wrapper = dynamic_cast<const IInlineWrapper*>(&object)) {
        o["story"] = wrapper->GetStoryUID();
    }
    return o;
}

// ---- reading ----

struct FormatError {};

// Declared as not returning, so functions with a result, such as enumName and makeObject, can end
// in it without a return value.
[[noreturn]] void bad() {
    throw FormatError{};
}

// The reader's way to refuse a file. The exception unwinds to parseDatabaseFileText, and the
// half-filled database is freed on the way, so checks need no clean-up of their own.
void require(bool condition) {
    if (!condition) {
        bad();
    }
}

// Fills one database from one parsed file. The limits, the database and the format name are
// borrowed and must outlive the reader. Its members collect what one stage leaves for a later one,
// so an instance serves a single read. items may be called only after read, because UIDs are
// bounded by the next UID that read sets.
class Reader {
public:
    Reader(const DocumentFileLimits& limits, IDataBase& db, std::string_view format)
        : limits_(limits), db_(db), format_(format) {}

    void read(const json& top);
    // The top-level "items" list: UIDs of the file, each once.
    std::vector<UID> items(const json& top) const {
        std::vector<UID> out = uids(top, "items");
        // A set drops repeats, so a smaller size betrays one: 5, 7, 5 has three entries but a set
        // of two.
        require(std::set<UID>(out.begin(), out.end()).size() == out.size());
        return out;
    }

private:
    // A missing key refuses the file, so optional keys must be tested with contains first. The
    // reference points into the parsed JSON.
    const json& field(const json& o, const char* key) const {
        require(o.is_object());
        const auto it = o.find(key);
        require(it != o.end());
        return *it;
    }
    bool boolean(const json& o, const char* key) const {
        const json& v = field(o, key);
        require(v.is_boolean());
        return v.get<bool>();
    }
    int64_t integer(const json& o, const char* key, int64_t lo, int64_t hi) const {
        return integerValue(field(o, key), lo, hi);
    }
    static int64_t integerValue(const json& v, int64_t lo, int64_t hi) {
        // Numbers written with a fraction, such as 3.0, are not integers here and are refused.
        require(v.is_number_integer());
        if (v.is_number_unsigned()) {
            // Compared while still unsigned, because the cast below would wrap large values.
            // 18446744073709551615 would become -1 and pass for a field that allows negative
            // numbers, such as a link's time. hi must not be negative, or its own cast would make
            // the bound huge.
            require(v.get<uint64_t>() <= static_cast<uint64_t>(hi));
        }
        const int64_t n =
            v.is_number_unsigned() ? static_cast<int64_t>(v.get<uint64_t>()) : v.get<int64_t>();
        require(n >= lo && n <= hi);
        return n;
    }
    static double realValue(const json& v) {
        require(v.is_number());
        const double d = v.get<double>();
        require(std::isfinite(d));
        return d;
    }
    double real(const json& o, const char* key) const { return realValue(field(o, key)); }
    // Bounds the number but does not look the object up, because a file may name objects that come
    // later in its list; checkHierarchy and checkReferences do that afterwards. With a next UID of
    // 10, 9 is accepted and 10 refused. The bound is read from the database, so SetNextUID has to
    // come first.
    UID uidValue(const json& v) const {
        // 0 names nothing; others must lie below the next UID.
        return static_cast<UID>(integerValue(v, 0, static_cast<int64_t>(db_.GetNextUID()) - 1));
    }
    UID uid(const json& o, const char* key) const { return uidValue(field(o, key)); }
    std::string text(const json& o, const char* key) const { return textValue(field(o, key)); }
    std::string textValue(const json& v) const {
        require(v.is_string());
        const auto& s = v.get_ref<const std::string&>();
        // The length is checked in bytes, before the string is copied for the caller.
        require(s.size() <= limits_.maxStringBytes && plat::isValidUtf8(s));
        return s;
    }
    PMString name(const json& o) const { return PMString::fromUtf8(text(o, "name")); }
    const json& list(const json& o, const char* key) const {
        const json& v = field(o, key);
        require(v.is_array() && v.size() <= limits_.maxListLength);
        return v;
    }
    std::vector<UID> uids(const json& o, const char* key) const {
        std::vector<UID> out;
        for (const json& v : list(o, key)) {
            const UID u = uidValue(v);
            // Single fields may use 0 for "none", but a list entry has to name something. Repeats
            // are not noticed here; the later checks look for them where they matter.
            require(u != kInvalidUID);
            out.push_back(u);
        }
        return out;
    }
    std::vector<double> reals(const json& o, const char* key, size_t count) const {
        const json& v = list(o, key);
        // A count of 0 accepts a list of any length and leaves its size to the caller, as for page
        // columns. With another count the caller may index the result without a further check.
        require(count == 0 || v.size() == count);
        std::vector<double> out;
        for (const json& e : v) {
            out.push_back(realValue(e));
        }
        return out;
    }
    std::vector<TextRun> runs(const json& o, const char* key) const {
        std::vector<TextRun> out;
        for (const json& r : list(o, key)) {
            require(r.is_array() && r.size() == 3);
            // Starts may be 0 but lengths begin at 1, so an empty run is refused. Whether the runs
            // suit the text is left to the story's setRuns.
            out.push_back({static_cast<int32_t>(integerValue(r[0], 0, INT32_MAX)),
                           static_cast<int32_t>(integerValue(r[1], 1, INT32_MAX)), uidValue(r[2])});
        }
        return out;
    }
    PMRect rect(const json& o, const char* key) const {
        const auto v = reals(o, key, 4);
        return {v[0], v[1], v[2], v[3]};
    }
    // Finds the name's position in the table, which the caller casts to the matching enum. The
    // array size is deduced, so a longer table is searched in full without a change here. An
    // unknown name refuses the file.
    template <size_t N>
    int32_t enumName(const json& o, const char* key, const char* const (&names)[N]) const {
        const std::string s = text(o, key);
        for (size_t i = 0; i < N; ++i) {
            if (s == names[i]) {
                return static_cast<int32_t>(i);
            }
        }
        bad();
    }

    std::unique_ptr<Object> makeObject(ClassID classID, const json& o);
    // Looks up an object that has to exist with the type T. Several callers drop the result,
    // because the call itself is the check.
    template <typename T>
    T* as(UID u) const {
        auto* object = db_.instantiate<T>(u);
        require(object != nullptr);
        return object;
    }
    // Like as, but 0 is accepted as "refers to nothing".
    template <typename T>
    void optionalRef(UID u) const {
        require(u == kInvalidUID || db_.instantiate<T>(u) != nullptr);
    }
    void checkReferences();
    void makeLanguageObjects();
    void checkHierarchy();
    void walk(UID uid, int32_t depth, std::set<UID>& reached);
    // The levels of groups below a style; refuses cycles and groups nested too deeply.
    int32_t styleGroupHeight(const IStyle& style, int32_t depth,
                             std::map<UID, int32_t>& heights) const;
    void checkStory(const ITextModel& story) const;

    const DocumentFileLimits& limits_;
    IDataBase& db_;
    std::string_view format_;
    // The children lists as read, keyed by parent, with an entry for each object that has a
    // hierarchy, even for an empty list. checkHierarchy therefore also uses the keys as the full
    // set of objects that must be reached.
    std::map<UID, std::vector<UID>> children_;
    bool hasFontList_ = false; // written before documents kept one when false
    // Set while the workspace still lacks its language list. checkReferences then skips the list,
    // which makeLanguageObjects creates afterwards from languageNames_.
    bool languagesAsTexts_ = false;
    std::vector<PMString> languageNames_;
};

// Builds one object outside the database from its own fields, checking their types and ranges.
// UIDs are merely bounded here, since their targets may not be read yet. A throw midway frees the
// object through its unique_ptr. An unknown class refuses the whole file, because skipping the
// object could leave others pointing at nothing.
std::unique_ptr<Object> Reader::makeObject(ClassID classID, const json& o) {
    switch (classID) {
    case kClass::kDocument: {
        auto doc = std::make_unique<IDocument>();
        doc->SetName(name(o));
        doc->spreads() = uids(o, "spreads");
        doc->layers() = uids(o, "layers");
        doc->stories() = uids(o, "stories");
        doc->links() = uids(o, "links");
        doc->SetActiveLayer(uid(o, "activeLayer"));
        doc->SetWorkspaceUID(uid(o, "workspace"));
        return doc;
    }
    case kClass::kWorkspace: {
        auto ws = std::make_unique<IWorkspace>();
        for (int32_t k = 0; k < 5; ++k) {
            ws->styles(static_cast<StyleKind>(k)) = uids(o, kStyleListKeys[k]);
        }
        ws->SetDefaultParaStyle(uid(o, "defaultParaStyle"));
        ws->swatches() = uids(o, "swatches");
        ws->strokeTypes() = uids(o, "strokeTypes");
        if (o.contains("languageList")) {
            ws->SetLanguageListUID(uid(o, "languageList"));
        } else {
            // Files written before languages were objects name them as texts; they become
            // objects once everything else is read.
            for (const json& v : list(o, "languages")) {
                languageNames_.push_back(PMString::fromUtf8(textValue(v)));
            }
            languagesAsTexts_ = true;
        }
        ws->SetBaselineStart(real(o, "baselineStart"));
        // Files written before the used-font list get it after reading.
        if (o.contains("usedFonts")) {
            ws->usedFonts() = uids(o, "usedFonts");
            hasFontList_ = true;
        }
        return ws;
    }
    case kClass::kLanguage: {
        auto language = std::make_unique<ILanguage>();
        language->SetName(name(o));
        return language;
    }
    case kClass::kLanguageList: {
        auto languages = std::make_unique<ILanguageList>();
        languages->languages() = uids(o, "languages");
        return languages;
    }
    case kClass::kFont: {
        auto font = std::make_unique<IFont>();
        font->SetFamily(text(o, "family"));
        font->SetStyle(text(o, "style"));
        return font;
    }
    case kClass::kCharStyle:
    case kClass::kParaStyle:
    case kClass::kTableStyle:
    case kClass::kCellStyle:
    case kClass::kObjectStyle: {
        auto kind = StyleKind::kCharacter;
        // Inverts IStyle::classFor by trying the kinds in order. The loop has no other end than a
        // match, so a class added to the case labels above needs a kind that maps to it.
        while (IStyle::classFor(kind) != classID) {
            kind = static_cast<StyleKind>(static_cast<int32_t>(kind) + 1);
        }
        auto style = std::make_unique<IStyle>(kind);
        style->SetName(name(o));
        style->SetBasedOn(uid(o, "basedOn"));
        if (o.contains("group")) {
            style->setGroup(boolean(o, "group"));
            // Only object styles may carry the group key, and once it is present the members list
            // is required too.
            require(kind == StyleKind::kObject);
            style->members() = uids(o, "members");
        }
        const json& attrs = field(o, "attributes");
        require(attrs.is_object());
        StyleAttributes& a = style->attributes();
        // Reads from the attributes object, unlike the member function of the same name. A missing
        // key leaves the optional empty, the counterpart of put in objectJson.
        const auto real = [&](const char* key, std::optional<double>& out) {
            if (attrs.contains(key)) {
                out = realValue(attrs[key]);
            }
        };
        if (attrs.contains("fontFamily")) {
            a.fontFamily = text(attrs, "fontFamily");
        }
        if (attrs.contains("fontStyle")) {
            a.fontStyle = text(attrs, "fontStyle");
        }
        real("fontSize", a.fontSize);
        real("leading", a.leading);
        if (attrs.contains("color")) {
            a.color = uid(attrs, "color");
        }
        if (attrs.contains("alignment")) {
            a.alignment = static_cast<int32_t>(integer(attrs, "alignment", 0, 16));
        }
        real("leftIndent", a.leftIndent);
        real("rightIndent", a.rightIndent);
        real("firstLineIndent", a.firstLineIndent);
        real("spaceBefore", a.spaceBefore);
        real("spaceAfter", a.spaceAfter);
        if (attrs.contains("frameFill")) {
            a.frameFill = uid(attrs, "frameFill");
        }
        if (attrs.contains("frameStroke")) {
            a.frameStroke = uid(attrs, "frameStroke");
        }
        real("frameStrokeWeight", a.frameStrokeWeight);
        return style;
    }
    case kClass::kSwatch: {
        auto swatch = std::make_unique<ISwatch>();
        swatch->SetName(name(o));
        const std::string space = text(o, "space");
        require(space == "rgb" || space == "cmyk");
        const bool rgb = space == "rgb";
        // The colour space fixes the number of components, three for RGB and four for CMYK, so a
        // colour with too few values cannot enter the model.
        swatch->SetColor(rgb ? ColorSpace::kRGB : ColorSpace::kCMYK,
                         reals(o, "components", rgb ? 3 : 4));
        swatch->SetStockNumber(static_cast<int32_t>(integer(o, "stock", -1, 3)));
        return swatch;
    }
    case kClass::kStrokeType: {
        auto type = std::make_unique<IStrokeType>();
        type->SetName(name(o));
        return type;
    }
    case kClass::kDocumentLayer: {
        auto layer = std::make_unique<IDocumentLayer>();
        layer->SetName(name(o));
        layer->SetVisible(boolean(o, "visible"));
        layer->SetPrintable(boolean(o, "printable"));
        layer->SetLocked(boolean(o, "locked"));
        layer->SetPagesLayer(boolean(o, "pagesLayer"));
        return layer;
    }
    case kClass::kSpread: {
        auto spread = std::make_unique<ISpread>();
        const auto offset = reals(o, "offset", 2);
        spread->SetPasteboardOffset({offset[0], offset[1]});
        return spread;
    }
    case kClass::kSpreadLayer: {
        auto layer = std::make_unique<ISpreadLayer>();
        layer->SetDocLayerUID(uid(o, "docLayer"));
        return layer;
    }
    case kClass::kPage: {
        auto page = std::make_unique<IPage>();
        page->SetBounds(rect(o, "bounds"));
        page->SetMargins(rect(o, "margins"));
        auto columns = reals(o, "columns", 0);
        // Column positions come in pairs, so an odd count is damage. Two columns take four
        // numbers, and the limit is doubled to match.
        require(columns.size() % 2 == 0 &&
                columns.size() <= static_cast<size_t>(limits_.maxColumns) * 2);
        page->SetColumns(std::move(columns));
        return page;
    }
    case kClass::kSplineItem: {
        auto spline = std::make_unique<ISplineItem>();
        spline->SetPathKind(static_cast<PathKind>(enumName(o, "path", kPathNames)));
        spline->SetPathBounds(rect(o, "bounds"));
        spline->SetContentType(static_cast<ContentType>(enumName(o, "content", kContentNames)));
        GraphicAttributes& a = spline->attributes();
        a.nonPrinting = boolean(o, "nonPrinting");
        a.fill = uid(o, "fill");
        a.stroke = uid(o, "stroke");
        a.strokeWeight = real(o, "weight");
        require(a.strokeWeight >= 0);
        a.strokeAlignment = static_cast<PMStrokeAlignment>(integer(o, "align", 0, 2));
        a.cornerEffect = static_cast<ClassID>(integer(o, "corner", 0, UINT32_MAX));
        a.cornerRadius = real(o, "radius");
        a.strokeType = uid(o, "strokeType");
        const json& wrap = field(o, "wrap");
        spline->textWrap().mode = static_cast<int32_t>(integer(wrap, "mode", 0, 16));
        // Exactly four numbers are required before the copy, which writes as many elements as it
        // reads into the item's existing offsets.
        const auto offsets = reals(wrap, "offsets", 4);
        std::copy(offsets.begin(), offsets.end(), spline->textWrap().offsets.begin());
        spline->SetObjectStyle(uid(o, "objectStyle"));
        return spline;
    }
    case kClass::kMultiColumnItem: {
        auto holder = std::make_unique<IMultiColumnItem>();
        // At least one column is required. walk later compares this count with the inner frames
        // that are really there.
        holder->SetColumnCount(static_cast<int32_t>(integer(o, "columns", 1, limits_.maxColumns)));
        holder->SetGutter(real(o, "gutter"));
        holder->SetInset(rect(o, "inset"));
        holder->SetVerticalJustification(
            static_cast<Text::VerticalJustification>(integer(o, "vj", 0, 3)));
        holder->SetStoryUID(uid(o, "story"));
        return holder;
    }
    case kClass::kFrameItem:
        return std::make_unique<IFrameItem>();
    case kClass::kGroup:
        return std::make_unique<IGroupItem>();
    case kClass::kImageItem:
    case kClass::kPlacedPDFItem: {
        // Images and placed PDFs share a type and its fields; the class handed to the constructor
        // keeps them apart.
        auto graphic = std::make_unique<IGraphicItem>(classID);
        graphic->SetNativeBounds(rect(o, "native"));
        const auto m = reals(o, "xform", 6);
        graphic->SetContentTransform({m[0], m[1], m[2], m[3], m[4], m[5]});
        graphic->SetLinkUID(uid(o, "link"));
        graphic->SetPDFPage(static_cast<int32_t>(integer(o, "pdfPage", 0, INT32_MAX)));
        graphic->SetPDFBox(static_cast<int32_t>(integer(o, "pdfBox", 0, 16)));
        return graphic;
    }
    case kClass::kLink: {
        auto link = std::make_unique<ILink>();
        link->SetResourcePath(text(o, "path"));
        link->SetItemUID(uid(o, "item"));
        link->SetImportTime(integer(o, "mtime", INT64_MIN, INT64_MAX));
        // A null counts as no embedded bytes, just like a missing key. A string that does not
        // decode refuses the file.
        if (o.contains("embedded") && !o.at("embedded").is_null()) {
            // Base64 text; the string limit bounds the bytes as well.
            auto bytes = detail::base64Decode(text(o, "embedded"));
            require(bytes.has_value());
            link->SetEmbeddedBytes(std::move(bytes));
        }
        return link;
    }
    case kClass::kStory: {
        auto story = std::make_unique<ITextModel>();
        const std::u16string t = plat::toUtf16(text(o, "text"));
        // A story ends with a carriage return, so the shortest one accepted is that single
        // character. The length has to fit 32 bits because runs and anchors count positions in
        // int32_t.
        require(!t.empty() && t.back() == u'\r' &&
                t.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max()));
        // The text goes in before the runs and anchors, which are positions in it. Both setters
        // below can say no, and a refusal there is treated as damage.
        story->SetText(t);
        require(story->setRuns(runs(o, "charRuns"), runs(o, "paraRuns")));
        std::vector<OwnedItemEntry> strand;
        for (const json& a : list(o, "anchors")) {
            strand.push_back({static_cast<int32_t>(integer(a, "index", 0, INT32_MAX)),
                              uid(a, "inline"),
                              static_cast<int32_t>(integer(a, "extra", INT32_MIN, INT32_MAX))});
        }
        require(story->setOwnedItems(std::move(strand)));
        story->textHolders() = uids(o, "frames");
        return story;
    }
    case kClass::kInlineWrapper: {
        auto wrapper = std::make_unique<IInlineWrapper>();
        wrapper->SetStoryUID(uid(o, "story"));
        return wrapper;
    }
    default:
        bad();
    }
}

// Runs the stages in an order they depend on. The next UID comes first, since it bounds the
// others. All objects are inserted before links are followed, so their order in the file does not
// matter. The hierarchy is linked before checkReferences, which reads the children of spreads.
// Upgrades come last, because they add objects to a database already known to be sound.
void Reader::read(const json& top) {
    require(top.is_object());
    require(text(top, "format") == format_);
    require(integer(top, "version", 0, 1000) == kVersion);
    db_.SetNextUID(static_cast<UID>(integer(top, "nextUID", 2, limits_.maxUID)));
    // Merely bounded here; checkHierarchy later demands that it names a document.
    const UID root = uid(top, "root");
    const json& objects = field(top, "objects");
    require(objects.is_array() && objects.size() <= limits_.maxObjects);
    const UID next = db_.GetNextUID();
    for (const json& o : objects) {
        const UID u = uid(o, "uid");
        // A UID used twice would leave it open which object the references mean, so the second one
        // is refused.
        require(u != kInvalidUID && db_.instantiate(u) == nullptr);
        auto object = makeObject(static_cast<ClassID>(integer(o, "class", 0, UINT32_MAX)), o);
        if (o.contains("labels")) {
            const json& labels = field(o, "labels");
            require(labels.is_object() && labels.size() <= limits_.maxListLength);
            Object::Labels read;
            for (const auto& [key, value] : labels.items()) {
                require(key.size() <= limits_.maxStringBytes && plat::isValidUtf8(key));
                read.emplace(key, plat::toUtf16(textValue(value)));
            }
            object->AdoptLabels(std::move(read));
        }
        if (object->hierarchy() != nullptr) {
            // Kept aside and not linked yet, because the children may come later in the file.
            children_[u] = uids(o, "children");
        } else {
            require(!o.contains("children"));
        }
        require(db_.insert(std::move(object), u) != nullptr);
    }
    // Inserting never raises the next UID above what the file claims: every UID is below it.
    require(db_.GetNextUID() == next);
    db_.SetRootUID(root);
    checkHierarchy();
    checkReferences();
    if (languagesAsTexts_) {
        makeLanguageObjects();
    }
    if (!hasFontList_) {
        updateUsedFonts(db_);
    }
}

// Upgrades a file that names its languages as texts: creates the list, then one object per name in
// file order, and enters the list in the workspace. It runs after checkReferences, so the root and
// its workspace are known to exist with the right types.
void Reader::makeLanguageObjects() {
    auto* languages = db_.create<ILanguageList>();
    require(languages != nullptr);
    for (const PMString& languageName : languageNames_) {
        auto* language = db_.create<ILanguage>();
        require(language != nullptr);
        language->SetName(languageName);
        languages->languages().push_back(language->GetUID());
    }
    as<IWorkspace>(as<IDocument>(db_.GetRootUID())->GetWorkspaceUID())
        ->SetLanguageListUID(languages->GetUID());
}

// Links parents and children from the collected lists, then proves that the result is a set of
// trees. The first loop gives each child at most one parent; the walks start from the permitted
// roots and check what may lie below what; the last loop finds whatever no walk came across.
void Reader::checkHierarchy() {
    // Parents follow from children lists; a child listed twice is damage.
    for (const auto& [parent, kids] : children_) {
        for (UID child : kids) {
            Object* c = db_.instantiate(child);
            require(c != nullptr && c->hierarchy() != nullptr);
            // A parent already set means that the child was listed before. If 4 and 6 both list 9,
            // the first sets its parent to 4 and the second is refused. An object listing itself
            // is refused here as well.
            require(c->hierarchy()->GetParentUID() == kInvalidUID && child != parent);
            c->hierarchy()->setParentUID(parent);
            // Added in list order, so the stacking order of the file is kept.
            db_.instantiate(parent)->hierarchy()->insertChild(child);
        }
    }
    const IDocument* doc = db_.instantiate<IDocument>(db_.GetRootUID());
    require(doc != nullptr);
    // Everything in the tree hangs below a spread of the document; anything not reached from
    // there is an orphan or part of a cycle.
    std::set<UID> reached;
    for (UID spread : doc->spreads()) {
        require(db_.GetClass(spread) == kClass::kSpread);
        // A spread starts a tree, so no other object may list it as a child.
        require(db_.instantiate(spread)->hierarchy()->GetParentUID() == kInvalidUID);
        walk(spread, 0, reached);
    }
    // Inline wrappers are roots of their own: their story owns them through its strand.
    for (UID u : db_.allUIDs()) {
        if (db_.GetClass(u) == kClass::kInlineWrapper) {
            require(db_.instantiate(u)->hierarchy()->GetParentUID() == kInvalidUID);
            walk(u, 0, reached);
        }
    }
    for (const auto& entry : children_) {
        // Catches what the parent test cannot. If group 8 lists 9 and 9 lists 8, both have exactly
        // one parent, yet no root leads to them. A spread that the document does not list is found
        // here too.
        require(reached.count(entry.first) != 0);
    }
}

// Visits a tree depth first and checks for each object which classes its children may have and how
// many there must be. Callers guarantee that the UID has a hierarchy: roots by their class,
// children through the test in checkHierarchy.
void Reader::walk(UID uid, int32_t depth, std::set<UID>& reached) {
    // Tested before going deeper, so the limit also bounds the recursion and with it the stack a
    // damaged file can use.
    require(depth <= limits_.maxHierarchyDepth);
    // Meeting a UID again is refused, which also catches a spread that the document lists twice.
    require(reached.insert(uid).second);
    const Object* object = db_.instantiate(uid);
    const auto& kids = object->hierarchy()->children();
    const ClassID c = object->GetClass();
    for (UID child : kids) {
        const ClassID k = db_.GetClass(child);
        switch (c) {
        case kClass::kSpread:
            require(k == kClass::kSpreadLayer);
            break;
        case kClass::kSpreadLayer: {
            // What a spread layer may hold depends on its document layer, so that layer is looked
            // up first. A pages layer takes pages and nothing else; another layer takes splines
            // and groups.
            const auto* layer = db_.instantiate<IDocumentLayer>(
                static_cast<const ISpreadLayer*>(object)->GetDocLayerUID());
            require(layer != nullptr);
            require(layer->IsPagesLayer() ? k == kClass::kPage
                                          : k == kClass::kSplineItem || k == kClass::kGroup);
            break;
        }
        case kClass::kGroup:
            require(k == kClass::kSplineItem || k == kClass::kGroup);
            break;
        case kClass::kSplineItem:
            // The content type decides the child: a text frame holds a multi-column item, other
            // frames an image or a placed PDF.
            require(static_cast<const ISplineItem*>(object)->GetContentType() == ContentType::kText
                        ? k == kClass::kMultiColumnItem
                        : k == kClass::kImageItem || k == kClass::kPlacedPDFItem);
            break;
        case kClass::kMultiColumnItem:
            require(k == kClass::kFrameItem);
            break;
        case kClass::kInlineWrapper:
            require(k == kClass::kSplineItem || k == kClass::kGroup);
            break;
        default:
            bad(); // pages, inner frames and placed content have no children
        }
        walk(child, depth + 1, reached);
    }
    if (c == kClass::kSplineItem) {
        const auto* spline = static_cast<const ISplineItem*>(object);
        // A frame has at most one content. A graphic frame may be empty, but a text frame must
        // have its holder.
        require(kids.size() <= 1);
        require(spline->GetContentType() != ContentType::kText || kids.size() == 1);
    }
    if (c == kClass::kMultiColumnItem) {
        const auto* holder = static_cast<const IMultiColumnItem*>(object);
        // There is one inner frame per column: a holder with three columns needs three children,
        // so the two counts cannot drift apart.
        require(kids.size() == static_cast<size_t>(holder->GetColumnCount()));
    }
    if (c == kClass::kInlineWrapper) {
        require(kids.size() == 1);
    }
}

// Measures how deeply groups are nested below a style and records the answer in heights. A style
// without members has height 0; a group is one higher than its highest member. If A holds B and B
// holds the plain style C, the heights are C 0, B 1 and A 2. The map is shared between calls, so
// each style is worked out once for the whole file.
int32_t Reader::styleGroupHeight(const IStyle& style, int32_t depth,
                                 std::map<UID, int32_t>& heights) const {
    require(depth <= limits_.maxHierarchyDepth);
    // Each style is measured once: groups sharing members would otherwise be walked once per
    // path, which a few dozen styles make astronomically many. -1 marks a style being measured,
    // so meeting it again is a cycle.
    if (const auto known = heights.find(style.GetUID()); known != heights.end()) {
        require(known->second >= 0);
        return known->second;
    }
    heights[style.GetUID()] = -1;
    int32_t height = 0;
    for (UID member : style.members()) {
        const auto* s = as<IStyle>(member);
        // Groups may hold object styles only; a style that names itself is refused at once.
        require(s->kind() == StyleKind::kObject && member != style.GetUID());
        height = std::max(height, styleGroupHeight(*s, depth + 1, heights) + 1);
    }
    // The depth test above sees only the current path, and a member measured earlier returns
    // without descending. With a limit of 3, a new group over a member of known height 3 reaches 4
    // and is refused here.
    require(height <= limits_.maxHierarchyDepth);
    heights[style.GetUID()] = height;
    return height;
}

// Checks a story's links from the story's side: the document lists it, its runs use styles of the
// right kind, and its anchored items and text frames name it in return. checkReferences makes the
// opposite check from the frames and wrappers, so each link has to hold in both directions.
void Reader::checkStory(const ITextModel& story) const {
    const IDocument* doc = as<IDocument>(db_.GetRootUID());
    require(std::find(doc->stories().begin(), doc->stories().end(), story.GetUID()) !=
            doc->stories().end());
    for (const TextRun& run : story.charRuns()) {
        // Style 0 is allowed and means that the run names no style.
        require(run.style == kInvalidUID || db_.GetClass(run.style) == kClass::kCharStyle);
    }
    for (const TextRun& run : story.paraRuns()) {
        require(run.style == kInvalidUID || db_.GetClass(run.style) == kClass::kParaStyle);
    }
    std::set<UID> anchored;
    for (const OwnedItemEntry& entry : story.ownedItems()) {
        // One wrapper cannot stand at two places in the text, so a second entry for it is refused.
        require(anchored.insert(entry.item).second);
        require(as<IInlineWrapper>(entry.item)->GetStoryUID() == story.GetUID());
        // A frame anchored in a story may not show that story, however deep.
        require(!detail::itemShowsStory(&db_, entry.item, story.GetUID()));
    }
    std::set<UID> holders;
    for (UID holder : story.textHolders()) {
        require(holders.insert(holder).second);
        // A frame listed here must show this very story, so a thread cannot take in the frame of
        // another one.
        require(as<IMultiColumnItem>(holder)->GetStoryUID() == story.GetUID());
    }
}

// Checks the links outside the hierarchy in two passes: first the lists of the document and the
// workspace, then each object in the database with whatever it names. It relies on checkHierarchy
// having linked the children and confirmed that the root is a document and its listed spreads are
// spreads.
void Reader::checkReferences() {
    const IDocument* doc = as<IDocument>(db_.GetRootUID());
    const IWorkspace* ws = as<IWorkspace>(doc->GetWorkspaceUID());
    // Shared by the lists below, so a UID is refused when it appears twice in one list and also
    // when it appears in two different ones.
    std::set<UID> seen;
    const auto unique = [&seen](UID u) { require(seen.insert(u).second); };
    // The document's lists name each object once and only objects of their kind.
    const auto& layers = doc->layers();
    require(!layers.empty());
    for (size_t i = 0; i < layers.size(); ++i) {
        unique(layers[i]);
        // The pages layer comes first and is the only one of its kind; a second one further on is
        // refused.
        require(as<IDocumentLayer>(layers[i])->IsPagesLayer() == (i == 0));
    }
    // The active layer may be unset or any layer but the pages layer, which the search skips by
    // starting at the second entry. begin() + 1 is valid because an empty list was refused above.
    require(doc->GetActiveLayer() == kInvalidUID ||
            (std::find(layers.begin() + 1, layers.end(), doc->GetActiveLayer()) != layers.end()));
    require(!doc->spreads().empty());
    for (UID spread : doc->spreads()) {
        unique(spread);
        // One spread layer per document layer.
        const auto& kids = db_.instantiate(spread)->hierarchy()->children();
        // The size and the set are both needed. With layers 3 and 4, spread layers naming 3 and 3
        // have the right number, but their set lacks 4 and the file is refused.
        require(kids.size() == layers.size());
        std::set<UID> docLayers;
        for (UID kid : kids) {
            docLayers.insert(as<ISpreadLayer>(kid)->GetDocLayerUID());
        }
        require(docLayers == std::set<UID>(layers.begin(), layers.end()));
        // A spread needs at least one page, and the upper limit bounds what one spread can hold.
        require(as<ISpread>(spread)->GetNumPages() >= 1 &&
                as<ISpread>(spread)->GetNumPages() <= limits_.maxPagesPerSpread);
    }
    for (UID story : doc->stories()) {
        unique(story);
        as<ITextModel>(story);
    }
    for (UID link : doc->links()) {
        unique(link);
        as<ILink>(link);
    }
    for (int32_t k = 0; k < 5; ++k) {
        for (UID u : ws->styles(static_cast<StyleKind>(k))) {
            unique(u);
            // A style must be in the list of its own kind, so a paragraph style among the
            // character styles is refused.
            require(as<IStyle>(u)->kind() == static_cast<StyleKind>(k));
        }
    }
    // These two styles have to exist under exactly these names in the file; the reader does not
    // add them.
    require(ws->FindStyleByName(StyleKind::kCharacter, u"[No character style]") != kInvalidUID);
    require(ws->FindStyleByName(StyleKind::kParagraph, u"[No paragraph style]") != kInvalidUID);
    require(ws->GetDefaultParaStyle() == kInvalidUID ||
            as<IStyle>(ws->GetDefaultParaStyle())->kind() == StyleKind::kParagraph);
    for (UID u : ws->swatches()) {
        unique(u);
        as<ISwatch>(u);
    }
    for (UID u : ws->strokeTypes()) {
        unique(u);
        as<IStrokeType>(u);
    }
    for (UID u : ws->usedFonts()) {
        unique(u);
        as<IFont>(u);
    }
    // A file with languages as texts has no list object yet, so there is nothing to look up.
    if (!languagesAsTexts_) {
        unique(ws->GetLanguageListUID());
        for (UID u : as<ILanguageList>(ws->GetLanguageListUID())->languages()) {
            unique(u);
            as<ILanguage>(u);
        }
    }
    // Every object belongs somewhere the model knows and names only what exists.
    std::map<UID, int32_t> groupHeights;
    for (UID u : db_.allUIDs()) {
        const Object* object = db_.instantiate(u);
        if (const auto* style = dynamic_cast<const IStyle*>(object)) {
            if (style->GetBasedOn() != kInvalidUID) {
                require(style->GetBasedOn() != u &&
                        as<IStyle>(style->GetBasedOn())->kind() == style->kind());
            }
            // An unset colour and an explicit 0 are treated alike here, as no swatch. Another
            // value must name one.
            optionalRef<ISwatch>(style->attributes().color.value_or(kInvalidUID));
            optionalRef<ISwatch>(style->attributes().frameFill.value_or(kInvalidUID));
            optionalRef<ISwatch>(style->attributes().frameStroke.value_or(kInvalidUID));
            styleGroupHeight(*style, 0, groupHeights);
        } else if (const auto* spline = dynamic_cast<const ISplineItem*>(object)) {
            optionalRef<ISwatch>(spline->attributes().fill);
            optionalRef<ISwatch>(spline->attributes().stroke);
            optionalRef<IStrokeType>(spline->attributes().strokeType);
            if (spline->GetObjectStyle() != kInvalidUID) {
                require(as<IStyle>(spline->GetObjectStyle())->kind() == StyleKind::kObject);
            }
        } else if (const auto* holder = dynamic_cast<const IMultiColumnItem*>(object)) {
            // A text frame needs a story that the document lists; 0 is not accepted here, unlike
            // in the optional references.
            const UID story = holder->GetStoryUID();
            const auto& thread = as<ITextModel>(story)->textHolders();
            require(std::find(doc->stories().begin(), doc->stories().end(), story) !=
                    doc->stories().end());
            // Each text frame is in its story's thread once.
            require(std::count(thread.begin(), thread.end(), u) == 1);
        } else if (const auto* story = dynamic_cast<const ITextModel*>(object)) {
            checkStory(*story);
        } else if (const auto* wrapper = dynamic_cast<const IInlineWrapper*>(object)) {
            // Owned by exactly the one story that anchors it.
            const auto* owner = as<ITextModel>(wrapper->GetStoryUID());
            // The wrapper names its story, and the entry at its anchor position must lead back to
            // this wrapper. A wrapper that merely claims a story is refused.
            require(owner->ownedItemAt(wrapper->GetAnchorIndex()) == u);
        } else if (const auto* graphic = dynamic_cast<const IGraphicItem*>(object)) {
            optionalRef<ILink>(graphic->GetLinkUID());
        } else if (const auto* link = dynamic_cast<const ILink*>(object)) {
            optionalRef<IGraphicItem>(link->GetItemUID());
        }
        if (object->hierarchy() != nullptr) {
            // Hierarchy objects were all reached from a spread.
            require(object->GetClass() == kClass::kSpread ||
                    object->GetClass() == kClass::kInlineWrapper ||
                    object->hierarchy()->GetParentUID() != kInvalidUID);
        }
        if (dynamic_cast<const IDocument*>(object) != nullptr) {
            // A database holds one document, its root; a second document object is refused.
            require(u == db_.GetRootUID());
        }
    }
    for (UID u : db_.allUIDs()) {
        if (db_.GetClass(u) == kClass::kSpread) {
            require(std::find(doc->spreads().begin(), doc->spreads().end(), u) !=
                    doc->spreads().end());
        }
    }
}

} // namespace

// Writes the objects in the order of allUIDs and relies on each UID listed there having an object.
// nlohmann::json keeps object keys sorted, so the order of the assignments here does not show in
// the text. The items key appears only when a list is given, even if that list is empty.
std::string detail::databaseFileText(const IDataBase& db, std::string_view format,
                                     const std::vector<UID>* items) {
    json top;
    top["format"] = format;
    if (items != nullptr) {
        top["items"] = *items;
    }
    top["version"] = kVersion;
    top["nextUID"] = db.GetNextUID();
    top["root"] = db.GetRootUID();
    json objects = json::array();
    for (UID u : db.allUIDs()) {
        objects.push_back(objectJson(*db.instantiate(u)));
    }
    top["objects"] = std::move(objects);
    return top.dump(1) + "\n";
}

std::string documentFileText(const IDataBase& db) {
    return detail::databaseFileText(db, kFormat, nullptr);
}

// Builds the whole text before it opens the file, so a database that cannot be written as JSON
// leaves the disk untouched. The failures all give kFileWriteErr.
ErrorCode writeDocumentFile(const IDataBase& db, const std::string& path) {
    if (!db.IsValid() || path.empty()) {
        return kFileWriteErr;
    }
    std::string text;
    // The JSON library throws when a string is not valid UTF-8, which a font name or a path in the
    // model could be.
    try {
        text = documentFileText(db);
    } catch (const std::exception&) {
        return kFileWriteErr;
    }
    detail::AtomicFile file;
    // The fault switch is tested after the write and before Commit, so a test meets the state in
    // which a temporary file exists but the old file is still in place.
    if (!file.Open(path) || !file.Write(text) || testing::faults().failFileWrite) {
        return kFileWriteErr; // the temporary file goes with `file`
    }
    return file.Commit() ? kSuccess : kFileWriteErr;
}

ErrorCode parseDocumentFileText(const std::string& text, const DocumentFileLimits& limits,
                                std::unique_ptr<IDataBase>& out) {
    return detail::parseDatabaseFileText(text, limits, kFormat, out, nullptr);
}

// The result is either a complete database in out or null with kBadFileFormat. The database is
// moved to out as the last step, after the items have been read as well, so an error in the items
// list also discards it.
ErrorCode detail::parseDatabaseFileText(const std::string& text, const DocumentFileLimits& limits,
                                        std::string_view format, std::unique_ptr<IDataBase>& out,
                                        std::vector<UID>* items) {
    out.reset();
    if (text.size() > limits.maxFileBytes) {
        return kBadFileFormat;
    }
    // FormatError is not a std::exception and so needs its own handler below; the second one takes
    // what the JSON parser and memory allocation throw. Both lead to the same error code.
    try {
        // The nesting limit applies during parsing, before the reader's own depth checks have a
        // tree to look at.
        const json top = detail::parseJsonWithDepthLimit(text, limits.maxJsonDepth);
        auto db = std::make_unique<IDataBase>();
        Reader reader(limits, *db, format);
        reader.read(top);
        if (items != nullptr) {
            *items = reader.items(top);
        }
        // Filling and upgrading the database is not an edit by the user, so it starts out
        // unmodified.
        db->SetModified(false);
        out = std::move(db);
        return kSuccess;
    } catch (const FormatError&) {
    } catch (const std::exception&) {
    }
    return kBadFileFormat;
}

// Looks at the file before opening it, so a folder is refused and the size is known to be within
// the limit before memory is taken. A path that cannot be examined or opened gives kFileNotFound;
// what is there but unsuitable gives kBadFileFormat.
ErrorCode readDocumentFile(const std::string& path, const DocumentFileLimits& limits,
                           std::unique_ptr<IDataBase>& out) {
    out.reset();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return kFileNotFound;
    }
    if (!S_ISREG(st.st_mode) || static_cast<uintmax_t>(st.st_size) > limits.maxFileBytes) {
        return kBadFileFormat;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return kFileNotFound;
    }
    std::string text(static_cast<size_t>(st.st_size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // If the file shrank after its size was taken, fewer bytes arrive. Cutting the text to that
    // number keeps the zero bytes of the buffer out of the parser.
    text.resize(static_cast<size_t>(in.gcount()));
    return parseDocumentFileText(text, limits, out);
}

} // namespace host
