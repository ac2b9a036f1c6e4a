/*
 * Finds PDF and print presets by name and prepares their names for pop-ups. Enumeration feeds
 * collectName, sortedNames filters and orders the result, and fillPopup adds it and sets the
 * selection. Print presets need one more step: the default preset is normally listed under its
 * string-table text, and getPrintStyle turns that text back into the host's name. A change to one
 * side of that translation needs the same change on the other.
 */
#include "document/pdfStyles.h"

#include "document/enumerations.h"
#include "foundation/hostConversions.h"
#include "foundation/strings.h"
#include "foundation/textUtils.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IPDFExportPrefs.h"
#include "host/PDFExportStyle.h"
#include "host/PrintStyleList.h"
#include "platform/core/unicodeText.h"
#include "platform/ui/PopUpButton.h"

#include <algorithm>

namespace qv {

namespace {

// Serves both as the preset's name in the host and as its key in the string table.
constexpr const char* kDefaultPrintStyle = "kPrSt_DefaultName";

// The context must point to a std::vector<std::string>, as the cast is unchecked. A nil name is
// kept as an empty string.
bool collectName(const Text& name, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(name.value_or(""));
    return true;
}

// Drops the excluded names, then sorts; equal names under folding keep their list order.
std::vector<std::string> sortedNames(std::vector<std::string> names,
                                     const std::vector<std::string>& exclusions) {
    std::erase_if(names, [&exclusions](const std::string& name) {
        return std::find(exclusions.begin(), exclusions.end(), name) != exclusions.end();
    });
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return plat::compareCaseInsensitive(a, b) < 0;
    });
    return names;
}

void fillPopup(plat::PopUpButton* popup, const std::vector<std::string>& names,
               const Text& selected, bool showBracketed) {
    if (popup == nullptr) {
        return;
    }
    for (const std::string& name : names) {
        if (!showBracketed && name.starts_with('[')) {
            continue;
        }
        popup->addItemWithTitle(name);
    }
    // Item 0 may be one that was in the pop-up before this call, since names are appended.
    popup->selectItemAtIndex(0);
    // The title is looked up first so that an unknown one leaves item 0 selected. This also covers
    // a selected name such as "[High]" that was left out because of its bracket.
    if (selected && popup->indexOfItemWithTitle(*selected) >= 0) {
        popup->selectItemWithTitle(*selected);
    }
}

// The preset's export preferences; null for a reference without a database or an object that is
// no preset.
const host::IPDFExportPrefs* presetPrefs(const host::UIDRef& style) {
    host::IDataBase* db = style.GetDataBase();
    if (db == nullptr || !db->IsValid()) {
        return nullptr;
    }
    const auto* preset = db->instantiate<host::PDFExportStyle>(style.GetUID());
    return preset == nullptr ? nullptr : &preset->prefs();
}

} // namespace

host::UIDRef getPDFStyle(const Text& name) {
    if (!name) {
        return host::UIDRef::gNull;
    }
    const std::vector<host::UIDRef>* list = host::GetApplication().pdfPresetList();
    if (list == nullptr) {
        return host::UIDRef::gNull;
    }
    // The loop walks a copy, so a change to the host's list while presets are being instantiated
    // cannot invalidate its iterators.
    const std::vector<host::UIDRef> presets = *list;
    for (const host::UIDRef& ref : presets) {
        host::IDataBase* db = ref.GetDataBase();
        const auto* preset = db != nullptr && db->IsValid()
                                 ? db->instantiate<host::PDFExportStyle>(ref.GetUID())
                                 : nullptr;
        if (preset != nullptr && stringWithPMString(preset->GetName()) == *name) {
            return ref;
        }
    }
    return host::UIDRef::gNull;
}

std::vector<std::string> pdfStyles(const std::vector<std::string>& exclusions) {
    std::vector<std::string> names;
    EnumPDFStyles(&collectName, &names);
    return sortedNames(std::move(names), exclusions);
}

void setupPDFStyles(plat::PopUpButton* popup, const Text& selected, bool showBracketed) {
    fillPopup(popup, pdfStyles(), selected, showBracketed);
}

bool pdfStyleIsSpreads(const host::UIDRef& style) {
    const host::IPDFExportPrefs* prefs = presetPrefs(style);
    // Only the value 1 counts as spreads, the same test that MyDoc::saveAsPDF applies.
    return prefs == nullptr || prefs->GetExportSpreads() == 1;
}

bool pdfStyleIsSpreads(const Text& name) {
    const host::UIDRef style = getPDFStyle(name);
    // An unknown name must be caught here, because the overload below answers true for an empty
    // reference.
    if (style.GetDataBase() == nullptr) {
        return false;
    }
    return pdfStyleIsSpreads(style);
}

void setupPDFExportPrefs(host::IPDFExportPrefs* prefs, const host::UIDRef& style) {
    if (prefs == nullptr) {
        return;
    }
    // An object that is no preset also gives null here, so it too ends up with the application's
    // current preferences.
    if (const host::IPDFExportPrefs* preset = presetPrefs(style)) {
        prefs->CopyPrefs(*preset);
        return;
    }
    prefs->CopyPrefs(host::GetApplication().pdfExportSettings().GetCurrentPrefs());
}

std::vector<std::string> printStyles(const std::vector<std::string>& exclusions) {
    std::vector<std::string> names;
    EnumPrintStyles(&collectName, &names);
    names = sortedNames(std::move(names), exclusions);
    // Happens when the untranslated name sorts first, as with kPrSt_DefaultName and Web. It then
    // stays untranslated, and getPrintStyle finds it without conversion.
    if (!names.empty() && names.front() == kDefaultPrintStyle) {
        return names;
    }
    // With Draft and kPrSt_DefaultName the raw name sorts second, so it is removed and its display
    // text goes in front of Draft. The text is inserted even when the host listed no such preset
    // or the exclusions dropped it, so the result is never empty.
    std::erase(names, kDefaultPrintStyle);
    names.insert(names.begin(), stringForKey(kDefaultPrintStyle));
    return names;
}

host::UIDRef getPrintStyle(const Text& name) {
    Text lookup = name;
    // Reverses the translation made by printStyles, since the host's list is searched by its own
    // names.
    if (stringsAreEqual(name, Text(stringForKey(kDefaultPrintStyle)))) {
        lookup = kDefaultPrintStyle;
    }
    const host::PrintStyleList* list = host::GetApplication().printStyleList();
    if (list == nullptr) {
        return host::UIDRef::gNull;
    }
    const int32_t index = list->FindByName(pmString(lookup));
    return index < 0 ? host::UIDRef::gNull : list->GetNthStyleRef(index);
}

void setupPrintStyles(plat::PopUpButton* popup, const Text& selected, bool showBracketed) {
    // The titles come from printStyles, so a chosen one can be passed to getPrintStyle unchanged.
    // The bracket rule is applied to the default preset's display text as well.
    fillPopup(popup, printStyles(), selected, showBracketed);
}

} // namespace qv
