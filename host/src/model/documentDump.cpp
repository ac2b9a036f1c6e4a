/*
 * Writes a whole database as text: a header line, then one line per object and an indented line
 * for each of its labels. An object line starts with UID and class, goes on with parent and
 * children if it has a hierarchy, and ends with the fields of the type that matches. The helpers
 * append their pieces to one shared string, so fields appear in call order, and changing a key or
 * that order changes the dump of every object of the type.
 */
#include "host/documentDump.h"

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IGraphicItem.h"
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
#include "host/IWorkspace.h"
#include "platform/core/utf.h"

#include <charconv>

namespace host {

namespace {

// Without a format argument, to_chars gives the shortest text that reads back as the same double,
// whatever the locale: 12.5 stays 12.5 and 3.0 becomes 3. The buffer has ample room for that form.
void num(std::string& out, double v) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

// Quoted, with every byte outside printable ASCII escaped, so the text is one line.
void quoted(std::string& out, std::string_view utf8) {
    static const char* const kHex = "0123456789abcdef";
    out.push_back('"');
    for (char byte : utf8) {
        // Made unsigned first: where char is signed, bytes from 0x80 up are negative, and the
        // range tests and table lookups below would go wrong.
        const auto c = static_cast<unsigned char>(byte);
        // Both get a backslash, so a quote inside the text cannot be taken for the closing one,
        // nor a typed backslash for the start of an escape.
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c >= 0x7F) {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

// Goes through UTF-8, so a text gets the same escapes whether it was held as UTF-16 or as UTF-8.
void quoted(std::string& out, const std::u16string& text) {
    quoted(out, plat::toUtf8(text));
}

// Prints left, top, right, bottom. Callers also use it for other groups of four numbers, such as
// matrix coefficients.
void rect(std::string& out, const char* key, const PMRect& r) {
    out += ' ';
    out += key;
    out += "=[";
    num(out, r.left);
    out += ',';
    num(out, r.top);
    out += ',';
    num(out, r.right);
    out += ',';
    num(out, r.bottom);
    out += ']';
}

// The order is kept and not sorted, so rearranging the same UIDs shows in the dump. An empty list
// prints as [] and is not left out.
void uids(std::string& out, const char* key, const std::vector<UID>& list) {
    out += ' ';
    out += key;
    out += "=[";
    for (size_t i = 0; i < list.size(); ++i) {
        out += i == 0 ? "" : ",";
        out += std::to_string(list[i]);
    }
    out += ']';
}

// start:length:style per run.
void runs(std::string& out, const char* key, const std::vector<TextRun>& list) {
    out += ' ';
    out += key;
    out += "=[";
    for (size_t i = 0; i < list.size(); ++i) {
        out += i == 0 ? "" : ",";
        // A run that starts at 0 with length 5 and style UID 12 prints as 0:5:12.
        out += std::to_string(list[i].start);
        out += ':';
        out += std::to_string(list[i].length);
        out += ':';
        out += std::to_string(list[i].style);
    }
    out += ']';
}

// UIDs, flags and enum numbers pass through double too. Whole numbers up to 2 to the power 53 stay
// exact, but the shortest form can be an exponent: 100000 prints as 1e+05 here and as 100000 in
// uids().
void field(std::string& out, const char* key, double v) {
    out += ' ';
    out += key;
    out += '=';
    num(out, v);
}

void text(std::string& out, const char* key, const std::u16string& v) {
    out += ' ';
    out += key;
    out += '=';
    quoted(out, v);
}

void dumpObject(std::string& out, const Object& object) {
    out += std::to_string(object.GetUID());
    out += " class=0x";
    char hex[16];
    // Base 16 is written without a prefix, hence the literal 0x above. Sixteen characters hold any
    // unsigned 64-bit value.
    const auto r = std::to_chars(hex, hex + sizeof hex, object.GetClass(), 16);
    out.append(hex, r.ptr);
    if (const IHierarchy* h = object.hierarchy()) {
        field(out, "parent", h->GetParentUID());
        uids(out, "children", h->children());
    }
    // The branches form one chain, so only the first matching type prints its fields, and a class
    // derived from another one in the chain would have to stand before it. A type without a branch
    // still gets its UID, class, hierarchy and labels.
    if (const auto* doc = dynamic_cast<const IDocument*>(&object)) {
        text(out, "name", doc->GetName().text());
        uids(out, "spreads", doc->spreads());
        uids(out, "layers", doc->layers());
        uids(out, "stories", doc->stories());
        uids(out, "links", doc->links());
        field(out, "activeLayer", doc->GetActiveLayer());
        field(out, "workspace", doc->GetWorkspaceUID());
    } else if (const auto* ws = dynamic_cast<const IWorkspace*>(&object)) {
        // The keys are matched to StyleKind by number: entry k names the list that styles()
        // returns for value k. A change to the enum has to be followed here and in the loop bound.
        const char* const keys[] = {"char", "para", "table", "cell", "object"};
        for (int32_t k = 0; k < 5; ++k) {
            uids(out, keys[k], ws->styles(static_cast<StyleKind>(k)));
        }
        field(out, "defaultPara", ws->GetDefaultParaStyle());
        uids(out, "swatches", ws->swatches());
        uids(out, "strokeTypes", ws->strokeTypes());
        field(out, "languageList", ws->GetLanguageListUID());
        field(out, "baselineStart", ws->GetBaselineStart());
    } else if (const auto* language = dynamic_cast<const ILanguage*>(&object)) {
        text(out, "name", language->GetName().text());
    } else if (const auto* languages = dynamic_cast<const ILanguageList*>(&object)) {
        uids(out, "languages", languages->languages());
    } else if (const auto* style = dynamic_cast<const IStyle*>(&object)) {
        text(out, "name", style->GetName().text());
        field(out, "basedOn", style->GetBasedOn());
        // A plain style has no group field at all, while an empty group prints group=[].
        if (style->isGroup()) {
            uids(out, "group", style->members());
        }
        const StyleAttributes& a = style->attributes();
        // Unset attributes are left out, which keeps them apart from a value of zero: a leading of
        // 0 prints leading=0, an unset one prints nothing.
        const auto opt = [&out](const char* key, const std::optional<double>& v) {
            if (v) {
                field(out, key, *v);
            }
        };
        if (a.fontFamily) {
            // Font names are held as UTF-8 but text() takes UTF-16, so they are converted here and
            // back again in quoted().
            text(out, "font", plat::toUtf16(*a.fontFamily));
        }
        if (a.fontStyle) {
            text(out, "fontStyle", plat::toUtf16(*a.fontStyle));
        }
        opt("size", a.fontSize);
        opt("leading", a.leading);
        if (a.color) {
            field(out, "color", *a.color);
        }
        if (a.alignment) {
            field(out, "align", *a.alignment);
        }
        opt("leftIndent", a.leftIndent);
        opt("rightIndent", a.rightIndent);
        opt("firstIndent", a.firstLineIndent);
        opt("spaceBefore", a.spaceBefore);
        opt("spaceAfter", a.spaceAfter);
    } else if (const auto* swatch = dynamic_cast<const ISwatch*>(&object)) {
        text(out, "name", swatch->GetName().text());
        // The key carries the color space, and the list holds as many numbers as the swatch has
        // components.
        out += swatch->GetColorSpace() == ColorSpace::kRGB ? " rgb=[" : " cmyk=[";
        for (size_t i = 0; i < swatch->GetComponents().size(); ++i) {
            out += i == 0 ? "" : ",";
            num(out, swatch->GetComponents()[i]);
        }
        out += ']';
        field(out, "stock", swatch->GetStockNumber());
    } else if (const auto* type = dynamic_cast<const IStrokeType*>(&object)) {
        text(out, "name", type->GetName().text());
    } else if (const auto* layer = dynamic_cast<const IDocumentLayer*>(&object)) {
        text(out, "name", layer->GetName().text());
        // Flags become numbers in field(), so a visible layer prints visible=1 and a hidden one
        // visible=0.
        field(out, "visible", layer->IsVisible());
        field(out, "printable", layer->IsPrintable());
        field(out, "locked", layer->IsLocked());
        field(out, "pagesLayer", layer->IsPagesLayer());
    } else if (const auto* spread = dynamic_cast<const ISpread*>(&object)) {
        field(out, "offsetX", spread->GetPasteboardOffset().x);
        field(out, "offsetY", spread->GetPasteboardOffset().y);
    } else if (const auto* spreadLayer = dynamic_cast<const ISpreadLayer*>(&object)) {
        field(out, "docLayer", spreadLayer->GetDocLayerUID());
    } else if (const auto* page = dynamic_cast<const IPage*>(&object)) {
        rect(out, "bounds", page->GetBounds());
        rect(out, "margins", page->GetMargins());
        out += " columns=[";
        for (size_t i = 0; i < page->GetColumns().size(); ++i) {
            out += i == 0 ? "" : ",";
            num(out, page->GetColumns()[i]);
        }
        out += ']';
    } else if (const auto* spline = dynamic_cast<const ISplineItem*>(&object)) {
        const GraphicAttributes& a = spline->attributes();
        // Enums print as numbers, so renumbering their values changes the dump of an unchanged
        // document.
        field(out, "path", static_cast<int>(spline->GetPathKind()));
        rect(out, "bounds", spline->GetPathBounds());
        field(out, "content", static_cast<int>(spline->GetContentType()));
        field(out, "nonPrinting", a.nonPrinting);
        field(out, "fill", a.fill);
        field(out, "stroke", a.stroke);
        field(out, "weight", a.strokeWeight);
        field(out, "align", static_cast<int>(a.strokeAlignment));
        field(out, "corner", a.cornerEffect);
        field(out, "radius", a.cornerRadius);
        field(out, "strokeType", a.strokeType);
        field(out, "wrap", spline->textWrap().mode);
        const auto& w = spline->textWrap().offsets;
        // The four offsets are put into a rectangle just to share its format; they print in array
        // order, 0 to 3.
        rect(out, "wrapOffsets", {w[0], w[1], w[2], w[3]});
        field(out, "objectStyle", spline->GetObjectStyle());
    } else if (const auto* holder = dynamic_cast<const IMultiColumnItem*>(&object)) {
        field(out, "columns", holder->GetColumnCount());
        field(out, "gutter", holder->GetGutter());
        rect(out, "inset", holder->GetInset());
        field(out, "vj", holder->GetVerticalJustification());
        field(out, "story", holder->GetStoryUID());
    } else if (const auto* graphic = dynamic_cast<const IGraphicItem*>(&object)) {
        const PMMatrix& m = graphic->GetContentTransform();
        rect(out, "native", graphic->GetNativeBounds());
        // The translation follows separately as tx and ty, so an identity matrix reads
        // xformABCD=[1,0,0,1] tx=0 ty=0.
        rect(out, "xformABCD", {m.a, m.b, m.c, m.d});
        field(out, "tx", m.tx);
        field(out, "ty", m.ty);
        field(out, "link", graphic->GetLinkUID());
        field(out, "pdfPage", graphic->GetPDFPage());
        field(out, "pdfBox", graphic->GetPDFBox());
    } else if (const auto* link = dynamic_cast<const ILink*>(&object)) {
        text(out, "path", plat::toUtf16(link->GetResourcePath()));
        field(out, "item", link->GetItemUID());
        // to_string() keeps the digits of the time, where field() would shorten 1700000000 to
        // 1.7e+09.
        out += " mtime=" + std::to_string(link->GetImportTime());
    } else if (const auto* story = dynamic_cast<const ITextModel*>(&object)) {
        text(out, "text", story->text());
        runs(out, "charRuns", story->charRuns());
        runs(out, "paraRuns", story->paraRuns());
        out += " anchors=[";
        for (size_t i = 0; i < story->ownedItems().size(); ++i) {
            const OwnedItemEntry& e = story->ownedItems()[i];
            out += i == 0 ? "" : ",";
            // An anchor at index 4 for item 31 with an extra of 0 prints as 4:31:0.
            out += std::to_string(e.index);
            out += ':';
            out += std::to_string(e.item);
            out += ':';
            out += std::to_string(e.extra);
        }
        out += ']';
        uids(out, "frames", story->textHolders());
    } else if (const auto* wrapper = dynamic_cast<const IInlineWrapper*>(&object)) {
        field(out, "story", wrapper->GetStoryUID());
    }
    out += '\n';
    // Labels stand outside the type chain because any object can have them. Key and value are both
    // quoted, so a line break inside a label cannot break up the dump.
    for (const auto& [key, value] : object.labels()) {
        out += "  label ";
        quoted(out, key);
        out += " = ";
        quoted(out, value);
        out += '\n';
    }
}

} // namespace

std::string dump(const IDataBase* db) {
    // A null or invalid database gives a fixed line, so the result is never empty.
    if (db == nullptr || !db->IsValid()) {
        return "invalid database\n";
    }
    // The header includes nextUID, so two databases with equal objects but different UID counters
    // give different dumps.
    std::string out = "database root=" + std::to_string(db->GetRootUID()) +
                      " nextUID=" + std::to_string(db->GetNextUID()) + "\n";
    for (UID uid : db->allUIDs()) {
        // Each UID that allUIDs() lists has to instantiate, since the result is dereferenced
        // directly.
        dumpObject(out, *db->instantiate(uid));
    }
    return out;
}

} // namespace host
