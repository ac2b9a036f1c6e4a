/*
 * Copies the state of controls, table columns and window frames into gPrefs and back. Each save
 * function has a load counterpart that must be given the same key path. The functions taking a
 * window and tag, or a list key, only find their control or titles and pass them to a simpler
 * overload. Table columns take a longer way: each becomes a dictionary, the list is archived to
 * data, and loading checks all of it before the table is touched.
 */
#include "foundation/prefsControls.h"

#include "foundation/CPrefs.h"
#include "foundation/dialogControls.h"
#include "foundation/nibDialogs.h"
#include "foundation/textUtils.h"
#include "platform/core/geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Saving needs both sides above this limit, while restoring raises a smaller side to it. A frame
// of exactly 400 by 400 is therefore not saved, but can result from a restore.
constexpr double kMinWindowSide = 400;

// Archived columns: at most this many, so a damaged archive cannot make a huge table.
constexpr std::size_t kMaxArchivedColumns = 4096;

// The keys and value kinds must match what columnFromRecord reads: it refuses a record lacking any
// of the five, and one refused record makes the whole stored list unusable.
plat::Value columnRecord(const plat::TableColumn& column) {
    return plat::Value::dictionary({
        {"identifier", plat::Value(column.identifier())},
        {"title", plat::Value(column.headerTitle())},
        {"width", plat::Value(column.width())},
        {"editable", plat::Value(column.isEditable())},
        {"enabled", plat::Value(column.isDataCellEnabled())},
    });
}

// One archived column; nothing when the record lacks a field or has one of the wrong kind.
std::optional<plat::TableColumn> columnFromRecord(const plat::Value& record) {
    const plat::Value identifier = record.get("identifier");
    const plat::Value title = record.get("title");
    const auto width = record.get("width").asReal();
    const auto editable = record.get("editable").asBool();
    const auto enabled = record.get("enabled").asBool();
    // Each field is checked before it is dereferenced below. A width of 0 passes; negative,
    // infinite and NaN widths do not.
    if (!identifier.isString() || !title.isString() || !width || !std::isfinite(*width) ||
        *width < 0 || !editable || !enabled) {
        return std::nullopt;
    }
    plat::TableColumn column(*identifier.asString());
    column.setHeaderTitle(*title.asString());
    column.setWidth(*width);
    column.setEditable(*editable);
    column.setDataCellEnabled(*enabled);
    // The record holds one enabled flag, taken from the data cell, and it sets both cells here.
    column.setHeaderCellEnabled(*enabled);
    return column;
}

// All or nothing: one bad record discards the list, so a caller never gets part of the columns. An
// empty archived list is still valid and gives an empty vector, not nullopt.
std::optional<std::vector<plat::TableColumn>> unarchiveColumns(const plat::Value& data) {
    const auto* bytes = data.asData();
    if (bytes == nullptr) {
        return std::nullopt;
    }
    const plat::Value list = objWithArchivedData(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!list.isArray() || list.size() > kMaxArchivedColumns) {
        return std::nullopt;
    }
    std::vector<plat::TableColumn> columns;
    for (const auto& record : list.items()) {
        auto column = columnFromRecord(record);
        if (!column) {
            return std::nullopt;
        }
        columns.push_back(std::move(*column));
    }
    return columns;
}

} // namespace

// A control of another kind leaves the text nil, and that nil is still passed to gPrefs under the
// key.
void setStringForControl(plat::View* control, std::string_view keyPath) {
    if (!gPrefs || control == nullptr) {
        return;
    }
    std::optional<std::string> text;
    if (auto* popup = dynamic_cast<plat::PopUpButton*>(control)) {
        text = popup->titleOfSelectedItem();
    } else if (auto* field = dynamic_cast<plat::TextField*>(control)) {
        text = field->stringValue();
    }
    gPrefs->setStringForKey(keyPath, text, 0);
}

void savePopup(plat::PopUpButton* popup, std::string_view keyPath) {
    if (gPrefs && popup != nullptr) {
        gPrefs->setStringForKey(keyPath, popup->titleOfSelectedItem(), 0);
    }
}

void loadPopup(plat::PopUpButton* popup, std::string_view keyPath) {
    if (!gPrefs || popup == nullptr) {
        return;
    }
    // The default is selected before the lookup, so a pop-up with no stored title goes back to its
    // first item and does not keep an earlier selection.
    popup->selectItemAtIndex(0);
    if (const auto title = gPrefs->stringForKey(keyPath, std::nullopt)) {
        popup->selectItemWithTitle(*title);
    }
}

void loadPopup(plat::PopUpButton* popup, const std::optional<std::vector<std::string>>& titles,
               std::string_view keyPath) {
    if (!gPrefs || popup == nullptr) {
        return;
    }
    // Items already in the pop-up are not removed, so an existing first item remains the default.
    if (titles) {
        popup->addItemsWithTitles(*titles);
    }
    loadPopup(popup, keyPath);
}

void loadPopup(plat::PopUpButton* popup, std::string_view listKeyPath, std::string_view keyPath) {
    if (!gPrefs || popup == nullptr) {
        return;
    }
    const plat::Value list = gPrefs->arrayForKey(listKeyPath, false);
    // Stays nil when the setting is no array, so no titles are added. An array of "A", 5, "B"
    // gives the titles "A" and "B".
    std::optional<std::vector<std::string>> titles;
    if (list.isArray()) {
        titles.emplace();
        for (const auto& item : list.items()) {
            if (const auto* title = item.asString()) {
                titles->push_back(*title);
            }
        }
    }
    loadPopup(popup, titles, keyPath);
}

void saveString(plat::View* control, std::string_view keyPath) {
    if (gPrefs && control != nullptr) {
        gPrefs->setStringForKey(keyPath, getControlText(control), 0);
    }
}

void loadString(plat::View* control, std::string_view keyPath) {
    if (gPrefs && control != nullptr) {
        setControlText(control, gPrefs->stringForKey(keyPath, std::string()));
    }
}

// The tag is resolved on each call; a null result is ignored by the overload that takes the
// control.
void saveString(plat::Window* window, long tag, std::string_view keyPath) {
    saveString(getControl(window, tag), keyPath);
}

void loadString(plat::Window* window, long tag, std::string_view keyPath) {
    loadString(getControl(window, tag), keyPath);
}

void saveTitle(plat::Button* button, std::string_view keyPath) {
    if (gPrefs && button != nullptr) {
        gPrefs->setStringForKey(keyPath, button->title(), 0);
    }
}

void loadTitle(plat::Button* button, std::string_view keyPath) {
    if (gPrefs && button != nullptr) {
        button->setTitle(gPrefs->stringForKey(keyPath, std::string()).value_or(std::string()));
    }
}

long saveState(plat::Button* button, std::string_view keyPath) {
    if (button == nullptr) {
        return 0;
    }
    // Read before gPrefs is tested, so the caller gets the real state even when there is nowhere
    // to store it.
    const long state = button->state();
    if (gPrefs) {
        gPrefs->setIntegerForKey(keyPath, state, 0);
    }
    return state;
}

void loadState(plat::Button* button, std::string_view keyPath, long defaultState) {
    if (gPrefs && button != nullptr) {
        button->setState(gPrefs->integerForKey(keyPath, defaultState));
    }
}

void saveTableColumns(plat::TableView* table, std::string_view key) {
    if (!gPrefs || table == nullptr) {
        return;
    }
    plat::Value list = plat::Value::array();
    for (const auto& column : table->tableColumns()) {
        list.append(columnRecord(column));
    }
    const auto archive = archivedDataWithObj(list);
    // If archiving fails, the columns stored earlier stay in place.
    if (archive) {
        gPrefs->setObjectForKey(key,
                                plat::Value(plat::Value::Data(archive->begin(), archive->end())));
    }
}

void loadTableColumns(plat::TableView* table, std::string_view key) {
    if (!gPrefs || table == nullptr) {
        return;
    }
    const auto stored = unarchiveColumns(gPrefs->objectForKey(key));
    // Only the number of columns is compared, not their identifiers. The test comes before any
    // change, so a refused list leaves the table as it was.
    if (!stored || stored->size() != table->tableColumns().size()) {
        return;
    }
    // This has to be a copy: the call below erases from the table's own column list while it walks
    // the old columns, and a reference would have it iterate over the list it is changing.
    const std::vector<plat::TableColumn> current = table->tableColumns();
    loadTableColumns(table, current, *stored);
}

void loadTableColumns(plat::TableView* table, const std::vector<plat::TableColumn>& oldColumns,
                      const std::vector<plat::TableColumn>& newColumns) {
    if (table == nullptr) {
        return;
    }
    // A reference to the table's own list, so the erasing below takes effect directly. Columns not
    // named in oldColumns stay: a table of A, X, B with old columns A, B is left with X before the
    // new ones are added.
    auto& columns = table->tableColumns();
    for (auto old = oldColumns.rbegin(); old != oldColumns.rend(); ++old) {
        // The last column with that identifier: the one the old list's order names.
        auto found = std::find_if(columns.rbegin(), columns.rend(), [&](const auto& column) {
            return column.identifier() == old->identifier();
        });
        if (found != columns.rend()) {
            // erase needs a forward iterator, and a reverse iterator's base() is one element
            // further on. With A, B, C and found at B, found.base() is C and
            // std::next(found).base() is B.
            columns.erase(std::next(found).base());
        }
    }
    for (const auto& column : newColumns) {
        table->addTableColumn(column);
    }
}

void saveWindowPos(plat::Window* window, std::string_view keyPath, std::int8_t save) {
    if (!gPrefs || window == nullptr) {
        return;
    }
    const plat::Rect& frame = window->frame();
    if (frame.size.width > kMinWindowSide && frame.size.height > kMinWindowSide) {
        gPrefs->setStringForKey(keyPath, plat::stringFromRect(frame), save);
    }
}

void restoreWindowPos(plat::Window* window, std::string_view keyPath) {
    if (!gPrefs || window == nullptr) {
        return;
    }
    const auto text = gPrefs->stringForKey(keyPath, std::string());
    // The empty default stands for nothing stored, and the window then keeps its present frame.
    if (!text || text->empty()) {
        return;
    }
    plat::Rect frame = plat::rectFromString(*text);
    // Only the size is adjusted; the origin is used as parsed. A stored 300 by 900 becomes 400 by
    // 900.
    frame.size.width = std::max(frame.size.width, kMinWindowSide);
    frame.size.height = std::max(frame.size.height, kMinWindowSide);
    window->setFrame(frame);
}

} // namespace qv
