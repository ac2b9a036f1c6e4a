/*
 * Turns a slash-separated path into pop-up items and back, and moves text and numbers between
 * tagged controls and plain C types. The path functions share one layout: item 0 is the last
 * component and its ancestors follow, so reading a path back means walking from the highest index
 * down to the chosen item. No state is kept here; the items and selection in the pop-up are the
 * only record. The tag functions look a control up inside a view, then let its dynamic type decide
 * how it is read or set.
 */
#include "foundation/popupMenus.h"

#include "foundation/detail/numberText.h"
#include "platform/core/fileSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TabViewItem.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// Texts of this many bytes or more do not go into a caller's buffer.
constexpr std::size_t kTextBufferBytes = 255;

// Empty parts are kept, so n slashes give n + 1 parts: "/a/b" gives "", "a", "b", and an empty
// path gives one empty part.
std::vector<std::string> splitAtSlash(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            parts.push_back(path.substr(start));
            return parts;
        }
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

// The path from the last item down to `first`, each usable title one more component.
std::string pathDownTo(const plat::PopUpButton& popup, long first) {
    // With items f.txt, b, a and first = 1, the text grows from "/" to "/a" to "/a/b".
    std::string path = "/";
    for (long i = popup.numberOfItems() - 1; i >= first; --i) {
        const plat::MenuItem* item = popup.itemAtIndex(i);
        if (item == nullptr || item->tag() != 0 || item->title().empty()) {
            continue;
        }
        // The initial "/" already separates the first component; a second one here would give
        // "//a".
        if (path.back() != '/') {
            path += '/';
        }
        path += item->title();
    }
    return path;
}

} // namespace

void setupPopupWithPath(plat::PopUpButton* popup, const std::string& path) {
    if (popup == nullptr) {
        return;
    }
    popup->removeAllItems();
    // The loop below stops at part 1, so the text before the first slash never becomes an item.
    // "/a/b/f.txt" gives f.txt, b, a; a path without a slash gives no items.
    const auto parts = splitAtSlash(path);
    // Through the menu, which keeps repeated titles (/a/b/a/f.txt has two items "a").
    for (std::size_t i = parts.size(); i-- > 1;) {
        popup->menu()->addItemWithTitle(parts[i], "", "");
    }
    popup->selectItemAtIndex(0);
}

std::string pathFromPopup(const plat::PopUpButton* popup, long index) {
    if (popup == nullptr) {
        return "/";
    }
    // With nothing selected the index stays negative and is caught by the range check that
    // follows.
    if (index == -1) {
        index = popup->indexOfSelectedItem();
    }
    // No selection names no item: the walk never reaches below the first one.
    if (index < 0 || index >= popup->numberOfItems()) {
        return "/";
    }
    return pathDownTo(*popup, index);
}

void setupPopupWithArray(plat::PopUpButton* popup, const std::vector<std::string>& titles,
                         const std::optional<std::string>& title) {
    if (popup == nullptr) {
        return;
    }
    popup->removeAllItems();
    if (!titles.empty()) {
        popup->addItemsWithTitles(titles);
        selectPopup(popup, title);
    }
}

void selectPopup(plat::PopUpButton* popup, const std::optional<std::string>& title) {
    if (popup == nullptr || popup->numberOfItems() == 0) {
        return;
    }
    // The title lookup runs only for a title that is given; its result decides whether the first
    // item is used.
    if (!title || !popup->selectItemWithTitle(*title)) {
        popup->selectItemAtIndex(0);
    }
}

// Unlike pathFromPopup, this takes each title whatever the item's tag and even when it is empty.
// Items f.txt, b, a with b selected give "/a/b".
std::string pathWithPopup(const plat::PopUpButton* popup) {
    if (popup == nullptr || popup->numberOfItems() == 0) {
        return "";
    }
    const long selected = popup->indexOfSelectedItem();
    if (selected < 0) {
        return "/";
    }
    if (selected >= popup->numberOfItems()) {
        return "";
    }
    std::string path;
    for (long i = popup->numberOfItems() - 1; i >= selected; --i) {
        path += "/" + popup->itemTitleAtIndex(i);
    }
    return path;
}

void setupPopupWithDirectory(plat::PopUpButton* popup, const std::string& folder,
                             const std::string& extension, bool clear) {
    if (popup == nullptr) {
        return;
    }
    if (clear) {
        popup->removeAllItems();
    }
    // When the folder cannot be listed nothing is added, but the removal above has already
    // happened and the first remaining item is still selected.
    if (const auto entries = plat::listFolder(folder)) {
        for (const auto& entry : *entries) {
            // Only the last dot counts: "a.tar.gz" matches the extension "gz" and is shown as
            // "a.tar".
            const std::size_t dot = entry.name.rfind('.');
            // A leading dot marks a hidden name, not an extension.
            if (dot == std::string::npos || dot == 0 || entry.name.substr(dot + 1) != extension) {
                continue;
            }
            popup->addItemWithTitle(entry.name.substr(0, dot));
        }
    }
    if (popup->numberOfItems() > 0) {
        popup->selectItemAtIndex(0);
    }
}

void getControlText(plat::View* view, std::int32_t tag, std::span<char> buffer) {
    plat::View* control = view != nullptr ? view->viewWithTag(tag) : nullptr;
    std::optional<std::string> text;
    if (auto* field = dynamic_cast<plat::TextField*>(control)) {
        text = field->stringValue();
    } else if (auto* popup = dynamic_cast<plat::PopUpButton*>(control)) {
        text = popup->titleOfSelectedItem();
    }
    // Text is never cut short. The strict comparison leaves room for the zero: a 10-byte buffer
    // takes at most 9 bytes of text.
    if (text && text->size() < kTextBufferBytes && text->size() < buffer.size()) {
        std::copy(text->begin(), text->end(), buffer.begin());
        buffer[text->size()] = '\0';
    }
}

void setControlText(plat::View* view, std::int32_t tag, const char* text) {
    plat::View* control = view != nullptr ? view->viewWithTag(tag) : nullptr;
    if (text == nullptr) {
        return;
    }
    if (auto* field = dynamic_cast<plat::TextField*>(control)) {
        field->setStringValue(text);
    } else if (auto* popup = dynamic_cast<plat::PopUpButton*>(control)) {
        popup->selectItemWithTitle(text);
        // The fallback looks at the selection left after the lookup, not at the lookup's result,
        // and needs at least one item to select.
        if (popup->indexOfSelectedItem() < 0 && popup->numberOfItems() > 0) {
            popup->selectItemAtIndex(0);
        }
    }
}

long getControlValue(plat::View* view, long tag) {
    // A null control fails each cast below and so ends at -1.
    plat::View* control = view != nullptr ? view->viewWithTag(tag) : nullptr;
    // Tested before the plain button, so a control that is both answers with its item's tag and
    // not its state.
    if (auto* popup = dynamic_cast<plat::PopUpButton*>(control)) {
        const plat::MenuItem* item = popup->selectedItem();
        return item != nullptr ? item->tag() : 0;
    }
    if (auto* button = dynamic_cast<plat::Button*>(control)) {
        return button->state();
    }
    if (auto* tabs = dynamic_cast<plat::TabView*>(control)) {
        const plat::TabViewItem* tab = tabs->selectedTabViewItem();
        return tab != nullptr ? static_cast<long>(detail::readDecimalInteger(tab->identifier()))
                              : 0;
    }
    if (auto* field = dynamic_cast<plat::TextField*>(control)) {
        return static_cast<long>(detail::readDecimalInteger(field->stringValue()));
    }
    return -1;
}

} // namespace qv
