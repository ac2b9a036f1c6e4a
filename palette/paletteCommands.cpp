// The palette's commands other than the preview and the merge run: choosing the data source,
// the mode, the column table's double click, the context menu and the tool buttons. Methods of
// the palette controller, on the controller's front document and selected item as the last
// tick saw them.
#include "palette/paletteCommands.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/pageItems.h"
#include "document/productOps.h"
#include "document/selection.h"
#include "foundation/CPrefs.h"
#include "foundation/MyModalDialogState.h"
#include "foundation/alerts.h"
#include "foundation/interfaceUtils.h"
#include "foundation/localization.h"
#include "foundation/pasteboardUtils.h"
#include "foundation/pathUtils.h"
#include "foundation/popupMenus.h"
#include "foundation/strings.h"
#include "foundation/workspaceUtils.h"
#include "foundation/xmlRecords.h"
#include "merge/Rule.h"
#include "merge/placeholderInsertion.h"
#include "merge/rules.h"
#include "palette/QuorvanePanelController.h"
#include "palette/RulesController.h"
#include "palette/aboutBox.h"
#include "palette/frameNumberDialogs.h"
#include "palette/numberSequence.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/fileSystem.h"
#include "platform/core/unicodeText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <exception>
#include <string>

namespace qv {

namespace {

constexpr const char* kTypesResource = "MyTabData";
constexpr const char* kTypesResourceType = "xml";
constexpr const char* kClipboardFile = "clipboard.txt";
constexpr const char* kPathListNib = "PathListView";
// The platform's small system font size, for the context menu.
constexpr double kSmallSystemFontSize = 11;

// A null UIDRef, such as host::UIDRef::gNull, is how the controller says it has no document. The
// commands test for it before they touch the front document.
bool isDocument(const host::UIDRef& doc) {
    return doc.GetDataBase() != nullptr;
}

// Filter shared by both branches of collectPathList: it is the callback for a folder's entries and
// is called directly for a single item. userData must point to the vector of strings being filled.
// A skipped entry such as ".hidden" still answers true.
bool addListedPath(const std::string& path, void* userData) {
    auto& paths = *static_cast<std::vector<std::string>*>(userData);
    if (pathIsFile(path) && !lastPathComponent(path, true).starts_with('.')) {
        paths.push_back(path);
    }
    return true;
}

// The host's lines are spline items without content as empty graphic frames are, and would
// pass for one: a line takes no image and no frame number.
bool isEmptyGraphicFrame(const host::UIDRef& item) {
    return isEmptyPictureFrame(item) && !isLineFrame(item);
}

// isMyFrame without the lines.
bool isNumberedKind(const host::UIDRef& item) {
    return isTextFrame(item) || isEmptyGraphicFrame(item) || isOMRFrame(item);
}

// An action is an entry from the run loop: a platform exception ends it in an alert.
template <class Body>
void guarded(Body&& body) {
    try {
        // A return inside the body leaves just the lambda, so the actions below use it as their
        // early exit. An exception not derived from std::exception is not caught here.
        body();
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

} // namespace

// --- pure parts ---

long columnTableRowCount(std::size_t columns, std::size_t rules) {
    // With 3 columns and 2 rules the count is 3 + 1 + 2 = 6, so rows 0 to 5 exist. If either list
    // is empty there is no separator, and the count is that of the columns, 0 for rules alone.
    if (columns == 0 || rules == 0) {
        return static_cast<long>(columns);
    }
    return static_cast<long>(columns + 1 + rules);
}

// Must stay in step with columnTableRowCount. With 3 columns and 2 rules, rows 0 to 2 are columns,
// row 3 is "-", rows 4 and 5 are rules[0] and rules[1], and row 6 gives nil.
std::optional<std::string> columnTableRow(const std::vector<std::string>& columns,
                                          const std::vector<std::string>& rules, long row) {
    // The sign is tested before the conversion to an unsigned index, where -1 would become a huge
    // number.
    if (row < 0) {
        return std::nullopt;
    }
    const auto r = static_cast<std::size_t>(row);
    if (r < columns.size()) {
        return columns[r];
    }
    if (r == columns.size()) {
        return std::string("-");
    }
    // r is greater than the column count here, so the subtraction cannot wrap below 0.
    const std::size_t rule = r - columns.size() - 1;
    return rule < rules.size() ? std::optional<std::string>(rules[rule]) : std::nullopt;
}

std::vector<std::string> collectPathList(const std::vector<std::string>& chosen) {
    std::vector<std::string> paths;
    for (const std::string& item : chosen) {
        if (pathIsFolder(item)) {
            // The folder's own path is not listed, just the entries that pass the filter.
            EnumFolderFlat(item, addListedPath, &paths);
        } else {
            addListedPath(item, &paths);
        }
    }
    return paths;
}

// The sort is stable, so paths that compare equal keep the order in which they were chosen.
// Duplicates stay in the list.
void sortPathList(std::vector<std::string>& paths) {
    std::stable_sort(paths.begin(), paths.end(), plat::NaturalLess());
}

std::string joinPathList(const std::string& header, const std::vector<std::string>& paths) {
    std::string text = header;
    for (const std::string& path : paths) {
        // The address test matters when the first path is an empty string: the text is still empty
        // at the second path, which needs its separator all the same. Header "H" with paths "a"
        // and "b" gives "H\ra\rb", without a trailing return.
        if (!text.empty() || &path != &paths.front()) {
            text += '\r';
        }
        text += path;
    }
    return text;
}

// --- data source ---

bool QuorvanePanelController::validStateForData() {
    // The document is checked first, so with nothing open the user sees one alert about the
    // document and none about the frame. Both data source commands call this before they ask for
    // or read anything.
    if (!isDocument(_frontDoc)) {
        msgBox("noDocOpen");
        return false;
    }
    // In mode 1 the data source belongs to the selected item, so there must be one. In the other
    // modes it belongs to the document.
    if (mode() == 1 && _selectedFrame.GetDataBase() == nullptr) {
        msgBox("noTextFrame");
        return false;
    }
    return true;
}

QuorvanePanelController::Text QuorvanePanelController::dataPathForMode() const {
    if (mode() == 1) {
        const std::string path = dataPathForFrame(_selectedFrame);
        // An empty path from the frame becomes nil, so the caller's test for a stored path means
        // the same in both modes.
        return path.empty() ? std::nullopt : Text(path);
    }
    return dataPathForDoc(_frontDoc);
}

// The types come from the names of the root's child elements in the XML resource. A missing
// resource or root gives an empty list, and values that are not strings are skipped.
std::vector<std::string> QuorvanePanelController::fileTypes() {
    std::vector<std::string> types;
    const plat::XmlNode doc = xmlDocWithResource(kTypesResource, kTypesResourceType);
    const plat::XmlNode root = doc ? doc.rootElement() : plat::XmlNode();
    if (!root) {
        return types;
    }
    const plat::Value names = namesForNodes(root.childElements());
    for (const plat::Value& name : names.items()) {
        if (const std::string* text = name.asString()) {
            types.push_back(*text);
        }
    }
    return types;
}

void QuorvanePanelController::doChooseBtn(plat::UiObject&) {
    guarded([this] {
        if (!validStateForData()) {
            return;
        }
        std::optional<std::string> chosen;
        {
            // The inner block ends the modal state and destroys the panel before the chosen file
            // is loaded, because loading can put up an alert of its own. That is why the path is
            // carried out in a variable declared before it.
            const MyModalDialogState state;
            plat::OpenPanel panel;
            panel.setAllowedFileTypes(fileTypes());
            const Text stored = dataPathForMode();
            // The panel starts at the stored file if that still exists, otherwise in the folder of
            // the document. For a document without a path it is left at its own starting place.
            if (stored && pathIsFile(*stored)) {
                panel.setDirectory(plat::folderName(*stored));
                panel.setNameFieldStringValue(lastPathComponent(*stored, true));
            } else if (const Text docPath = pathForDoc(_frontDoc)) {
                panel.setDirectory(plat::folderName(*docPath));
            }
            if (panel.runModal() == plat::OpenPanel::kOK) {
                chosen = panel.path();
            }
        }
        if (chosen) {
            setTabDataWithPath(*chosen);
        }
    });
}

// Common end of choosing a file and of pasting. The table is loaded and checked before anything is
// stored, so a file that is refused leaves the present table and the stored path as they were.
// Callers run validStateForData first, since the path is written to the selected frame or the
// front document without another check.
void QuorvanePanelController::setTabDataWithPath(const std::string& path) {
    guarded([this, &path] {
        std::shared_ptr<MyTabData> table = MyTabData::tabDataWithFile(Text(path), std::nullopt);
        if (!table || table->numberOfRows() < 1) {
            msgBox("invalidDataErr");
            return;
        }
        setTabData(std::move(table));
        if (mode() == 1) {
            setDataPathForFrame(_selectedFrame, path);
            // The sheet name stored so far belongs to the previous file, so it is emptied together
            // with the change of path.
            setSheetForFrame(_selectedFrame, std::string());
        } else {
            setDataPathForDoc(_frontDoc, path);
            setSheetForDoc(_frontDoc, std::string());
        }
    });
}

// The loader takes a path, so the pasted text is first written to a file and then goes the same
// way as a chosen one. The path of that temporary file is thereby stored as the data source.
void QuorvanePanelController::doClipboardBtn(plat::UiObject&) {
    guarded([this] {
        if (!validStateForData()) {
            return;
        }
        const std::optional<std::string> text = plat::Pasteboard::general()->string();
        if (!text) {
            msgBox("invalidDataErr");
            return;
        }
        // Only ever the private folder and a plain name in it; a failed write must not leave an
        // earlier paste's file to be loaded as if it were this one.
        const Text folder = temporaryPath(std::nullopt, std::nullopt);
        const Text file =
            folder ? checkedPathByAppendingComponent(
                         *folder, localizeString(std::string(kClipboardFile)), std::nullopt)
                   : std::nullopt;
        std::string error;
        // The two failures are tested in this order because the write needs the checked path.
        // Either one stops before the load.
        if (!file || !plat::writeFileAtomically(*file, *text, &error)) {
            msgBox("invalidDataErr");
            return;
        }
        setTabDataWithPath(*file);
    });
}

void QuorvanePanelController::doSheetBtn(plat::UiObject&) {
    guarded([this] {
        if (!_sheetBtn) {
            return;
        }
        const Text sheet = _sheetBtn->titleOfSelectedItem();
        // The table is reloaded before the view, so the view asks for rows of the new sheet and
        // not of the old one.
        if (_tabData) {
            _tabData->reloadWithSheet(sheet);
        }
        if (_tableView) {
            _tableView->reloadData();
        }
        if (mode() == 1) {
            // The tick reads the sheet of the selected item in this mode: store it there, or
            // the next change of selection would open the first sheet again.
            setSheetForFrame(_selectedFrame, sheet);
        } else {
            setStringForDoc(_frontDoc, "sheet", sheet);
        }
    });
}

void QuorvanePanelController::doPathBtn(plat::UiObject&) {
    guarded([this] {
        if (!_pathBtn) {
            return;
        }
        // The chosen index is read and its path opened before the button goes back to item 0. The
        // other way round the path would be that of item 0.
        openDocWithPath(pathFromPopup(_pathBtn.get(), _pathBtn->indexOfSelectedItem()));
        _pathBtn->selectItemAtIndex(0);
    });
}

void QuorvanePanelController::doModeBtn(plat::UiObject&) {
    guarded([this] {
        setModeForDoc(_frontDoc, mode());
        // Forgetting the front document makes commands that test isDocument answer "noDocOpen"
        // until the controller has set it again.
        _frontDoc = host::UIDRef::gNull;
    });
}

void QuorvanePanelController::doPrefs(plat::UiObject&) {
    guarded([] {
        if (gPrefs) {
            gPrefs->open();
        }
    });
}

// --- the context menu ---

void QuorvanePanelController::doMenuBtn(plat::UiObject& sender) {
    guarded([this, &sender] {
        // The menu is built afresh for each click. The member _menu shares ownership of it, so it
        // outlives this call. A sender that is not a view passes a null view to the popup.
        std::shared_ptr<plat::Menu> menu = menuWithIdentifier("");
        menu->setFontSize(kSmallSystemFontSize);
        plat::Application::shared().popUpContextMenu(*menu, dynamic_cast<plat::View*>(&sender));
    });
}

// The identifier is not used: each call gives the same entries in a new menu, which replaces the
// one held in _menu. The action strings name methods of this controller, which is the target of
// each item, so a renamed method needs its string changed too.
std::shared_ptr<plat::Menu> QuorvanePanelController::menuWithIdentifier(const std::string&) {
    _menu = std::make_shared<plat::Menu>();
    addMenuItem(*_menu, "pathList…", "doPathList:", 0);
    addMenuItem(*_menu, "createNumbers…", "doNumbersBtn:", 0);
    addMenuItem(*_menu, "deleteMetaData…", "doDeleteMetaData:", 0);
    _menu->addItem(plat::MenuItem::separatorItem());
    addMenuItem(*_menu, "aboutCmd…", "doAbout:", 0);
    return _menu;
}

void QuorvanePanelController::addMenuItem(plat::Menu& menu, const std::string& title,
                                          const std::string& action, long state) {
    // The qualification is needed: inside the class the plain name would find this member and not
    // the function of the namespace.
    qv::addMenuItem(menu, title, this, action, {})->setState(state);
}

void QuorvanePanelController::doPathList(plat::UiObject&) {
    guarded([this] {
        _loadingAccessory = true;
        const bool loaded = loadNib2(gBundle.get(), kPathListNib, *this);
        _loadingAccessory = false;
        // Both are needed: a nib can load without connecting the accessory view, and the panel
        // below has nothing to show then.
        if (!loaded || !_pathListView) {
            return;
        }
        localizeView(*_pathListView);
        plat::OpenPanel panel;
        panel.setAllowsMultipleSelection(true);
        panel.setCanChooseFiles(true);
        panel.setCanChooseDirectories(true);
        panel.setCanCreateDirectories(true);
        panel.setTitle(stringForKey("pathList2"));
        panel.setPrompt(stringForKey("choose"));
        panel.setAccessoryView(_pathListView);
        panel.setAccessoryViewDisclosed(true);
        if (panel.runModal() != plat::OpenPanel::kOK) {
            return;
        }
        // Filter, then sort, then join: hidden entries are gone before the sort. If nothing is
        // left, the pasteboard gets the header alone.
        std::vector<std::string> paths = collectPathList(panel.paths());
        sortPathList(paths);
        const auto* header = dynamic_cast<plat::TextField*>(_pathListHeader.lock().get());
        // Without a header field the header counts as empty, and the text begins with the first
        // path.
        copyTextToPasteboard(joinPathList(header ? header->stringValue() : "", paths));
    });
}

void QuorvanePanelController::doDeleteMetaData(plat::UiObject&) {
    guarded([this] {
        if (!isDocument(_frontDoc)) {
            msgBox("noDocOpen");
            return;
        }
        // Answer 1 is the first button, "yes". Any other answer leaves the metadata as it is.
        const bool yes = detail::ask(localizeString(std::string("deleteMetaData?")),
                                     std::string("deleteMetaData"), stringForKey("yes"),
                                     stringForKey("no"), std::nullopt) == 1;
        if (yes) {
            // Writing an empty element in place of the document's node is the deletion. The front
            // document is then forgotten, as after a change of mode.
            setNodeForDoc(_frontDoc, XmlElement());
            _frontDoc = host::UIDRef::gNull;
        }
    });
}

void QuorvanePanelController::doAbout(plat::UiObject&) {
    // Qualified because the member of the same name would otherwise hide the function that shows
    // the box.
    guarded([] { qv::doAbout(nullptr); });
}

void QuorvanePanelController::doNumbersBtn(plat::UiObject&) {
    // The answer is dropped: a cancelled dialog has changed nothing, so there is nothing to follow
    // up.
    guarded([] { createNumberSequence(); });
}

// --- the column table's double click ---

void QuorvanePanelController::doTableView(plat::UiObject&) {
    guarded([this] {
        // The key is read before the other calls, so that it reflects the moment of the double
        // click. It changes how the placeholder is inserted into text and has no effect on graphic
        // frames.
        const bool option = isOptionKeyPressed();
        // Without a table view the row is -1, as for no selection.
        const Text name = placeHolderForRow(_tableView ? _tableView->selectedRow() : -1);
        if (!name || name->empty()) {
            beep();
        } else {
            TextSelection selection = selectedText();
            // A text selection goes first: the placeholder is inserted there. Without one, the
            // column name is assigned to each selected empty graphic frame, and other kinds of
            // item are passed over.
            if (isValidFrame(selection.frame)) {
                insertPlaceholder(selection, *name, option);
            } else {
                const plat::Value frames = selectedFrames();
                for (const plat::Value& uid : frames.items()) {
                    const host::UIDRef item = frameWithNumber(uid, _frontDoc);
                    if (isEmptyGraphicFrame(item)) {
                        setColNameForFrame(item, *name);
                        // Just a frame without a number gets 1. One that already has a number
                        // keeps it, so assigning another column does not undo the numbering.
                        if (frameNumberForFrame(item) == 0) {
                            setFrameNumberForFrame(item, 1);
                        }
                    }
                    redrawDoc(_frontDoc);
                }
            }
        }
        // Reached after the beep as well, so the document becomes active whether or not a name was
        // found.
        makeDocActive(_frontDoc);
    });
}

// --- the tools ---

void QuorvanePanelController::doFrameNumberBtn(plat::UiObject&) {
    guarded([this] {
        // The selection is taken before the dialog runs, and these same frames are numbered after
        // OK.
        const plat::Value frames = selectedFrames();
        if (frames.items().empty()) {
            msgBox("noSelectedFrames");
            return;
        }
        FrameNumberData data;
        if (!getFrameNumberData(data)) {
            return;
        }
        applyFrameNumbers(frames, data);
    });
}

// Numbers follow the order of the selection, and an item that cannot carry one uses none up. With
// start 10 and step 5, a text frame, a line and an OMR frame give 10, nothing and 15.
void QuorvanePanelController::applyFrameNumbers(const plat::Value& frames,
                                                const FrameNumberData& data) {
    std::int64_t number = data.start;
    for (const plat::Value& uid : frames.items()) {
        const host::UIDRef item = frameWithNumber(uid, _frontDoc);
        if (!isNumberedKind(item)) {
            continue;
        }
        setFrameNumberForFrame(item, number);
        // Wraps instead of overflowing for steps nobody types.
        number = static_cast<std::int64_t>(static_cast<std::uint64_t>(number) +
                                           static_cast<std::uint64_t>(data.step));
    }
    redrawDoc(_frontDoc);
}

void QuorvanePanelController::doDuplicateBtn(plat::UiObject&) {
    guarded([this] {
        // copyFrames works on a local reference, so whatever it does to it cannot change the
        // controller's front document.
        host::UIDRef doc = _frontDoc;
        copyFrames(doc, selectedFrames());
    });
}

void QuorvanePanelController::doRulesBtn(plat::UiObject&) {
    guarded([this] {
        if (!isDocument(_frontDoc)) {
            msgBox("noDocOpen");
            return;
        }
        RulesController::runModal(_frontDoc);
        // The rules are listed below the columns in the same table, so it is read again once the
        // dialog has closed, however it ended.
        if (_tableView) {
            _tableView->reloadData();
        }
    });
}

} // namespace qv
