/*
 * Translates texts in place: a title, label or header is read, looked up as a key by
 * localizeString and written back. localizeWindow drives a whole window, passing its content view
 * to localizeView, which recurses through the subviews and hands pop-up menus to localizeMenu;
 * submenus recurse through localizeMenuItem. No record is kept of what has been translated, so a
 * second pass over the same window uses the shown texts as keys. EnumControls is a separate walk
 * that changes no text itself.
 */
#include "foundation/localization.h"

#include "foundation/alerts.h"
#include "foundation/strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Box.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <array>
#include <exception>
#include <string_view>

namespace qv {

namespace {

// The punctuation that stays outside a key; "…" is one UTF-16 unit (U+2026).
constexpr std::array<std::string_view, 4> kTrailingMarks = {":", "?", "!", "\xE2\x80\xA6"};

} // namespace

std::string localizeString(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return {};
    }
    const std::string_view t = *text;
    // At most one mark is taken off, compared as UTF-8 bytes (the ellipsis is three). "Open…"
    // looks up "Open" and gets "…" put back; "Really?!" ends in "!", so its key is "Really?".
    // Three plain dots are not a mark and stay in the key.
    for (std::string_view mark : kTrailingMarks) {
        if (t.size() >= mark.size() && t.substr(t.size() - mark.size()) == mark) {
            return stringForKey(t.substr(0, t.size() - mark.size())) + std::string(mark);
        }
    }
    return stringForKey(t);
}

void localizeTitle(plat::Window& window) {
    window.setTitle(localizeString(window.title()));
}
void localizeTitle(plat::Menu& menu) {
    menu.setTitle(localizeString(menu.title()));
}
void localizeTitle(plat::MenuItem& item) {
    item.setTitle(localizeString(item.title()));
}
void localizeTitle(plat::Button& button) {
    button.setTitle(localizeString(button.title()));
}
void localizeTitle(plat::Box& box) {
    box.setTitle(localizeString(box.title()));
}

void localizeMenuItem(plat::MenuItem& item) {
    localizeTitle(item);
    if (const auto& submenu = item.submenu()) {
        localizeTitle(*submenu);
        localizeMenu(*submenu);
    }
}

void localizeMenu(plat::Menu& menu) {
    // A copy: translating never changes the items, but keep them alive while we walk.
    const auto items = menu.items();
    for (const auto& item : items) {
        localizeMenuItem(*item);
    }
}

void localizeMainMenu() {
    if (const auto& menu = plat::Application::shared().mainMenu()) {
        localizeMenu(*menu);
    }
}

void localizeView(plat::View& view) {
    const auto subviews = view.subviews();
    for (const auto& sub : subviews) {
        plat::View& v = *sub;
        // The first matching type wins, so a class derived from another one in this chain has to
        // be tested before its base, or the base's branch would take it.
        if (auto* field = dynamic_cast<plat::TextField*>(&v)) {
            if (!field->stringValue().empty()) {
                field->setStringValue(localizeString(field->stringValue()));
            }
        } else if (auto* popUp = dynamic_cast<plat::PopUpButton*>(&v)) {
            // The menu, then every item once more: an item whose translation is itself a key
            // is translated again.
            localizeMenu(*popUp->menu());
            for (long i = 0; i < popUp->numberOfItems(); ++i) {
                localizeMenuItem(*popUp->itemAtIndex(i));
            }
        } else if (auto* button = dynamic_cast<plat::Button*>(&v)) {
            localizeTitle(*button);
        } else if (auto* tabs = dynamic_cast<plat::TabView*>(&v)) {
            for (auto& tab : tabs->tabViewItems()) {
                tab.setLabel(localizeString(tab.label()));
                // localizeView looks only below the view it gets, so a tab page's own view counts
                // as a container and just its subviews are translated.
                if (tab.view()) {
                    localizeView(*tab.view());
                }
            }
        } else if (auto* table = dynamic_cast<plat::TableView*>(&v)) {
            for (auto& column : table->tableColumns()) {
                const std::string header = column.headerTitle();
                if (header.empty()) {
                    continue;
                }
                std::string shown = localizeString(header);
                // An unchanged text is taken as a missing entry, and the column's identifier is
                // tried as the key instead. With header "Size" and identifier "fileSize", a table
                // that knows only "fileSize" supplies that entry's text.
                if (shown == header) {
                    shown = localizeString(column.identifier());
                }
                column.setHeaderTitle(shown);
            }
        } else if (auto* box = dynamic_cast<plat::Box*>(&v)) {
            localizeTitle(*box);
            localizeView(*box);
        } else if (auto* scroll = dynamic_cast<plat::ScrollView*>(&v)) {
            localizeView(*scroll->contentView());
        } else if (auto* text = dynamic_cast<plat::TextView*>(&v)) {
            // The contents stay untranslated; the view only gets an inset of 0 by 2 around its
            // text.
            text->setTextContainerInset({0, 2});
        } else {
            localizeView(v);
        }
    }
}

void localizeWindow(plat::Window& window) {
    try {
        localizeTitle(window);
        if (plat::View* content = window.contentView()) {
            localizeView(*content);
        }
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

void EnumControls(plat::View& view, EnumControlsProc procedure, void* userData) {
    // Held by value, so the loop is not disturbed when the procedure adds or removes subviews of
    // this view.
    const auto subviews = view.subviews();
    for (const auto& sub : subviews) {
        if (auto* control = dynamic_cast<plat::Control*>(sub.get())) {
            if (!procedure(control, userData)) {
                return;
            }
        } else {
            EnumControls(*sub, procedure, userData);
        }
    }
}

} // namespace qv
