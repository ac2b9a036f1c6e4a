/*
 * Runs the palette from opening to closing and keeps it in step with the front document. show
 * loads the nib, panelDidLoad puts the window in place, and panelDidOpen starts the handlers and
 * the timer. Each tick compares the front document and selected frame with the remembered pair
 * and, on a change, takes over mode, data source and preview. The table in _tabData feeds both the
 * column list and the pop-ups. windowWillClose undoes panelDidOpen, stores the palette's state and
 * lets go of the controller.
 */
#include "palette/QuorvanePanelController.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/selection.h"
#include "foundation/CPrefs.h"
#include "foundation/alerts.h"
#include "foundation/interfaceUtils.h"
#include "foundation/localization.h"
#include "foundation/popupMenus.h"
#include "merge/Rule.h"
#include "merge/rules.h"
#include "palette/QuorvanePanel.h"
#include "palette/paletteCommands.h"
#include "palette/paletteHandlers.h"
#include "platform/core/Timer.h"
#include "platform/core/geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <exception>

namespace qv {

// A strong reference and often the only one, so resetting it can destroy the controller; code that
// may cause this takes a local copy first.
std::shared_ptr<QuorvanePanelController> sPanelController;

namespace {

constexpr const char* kPanelNib = "Panel";
constexpr const char* kVisibleKey = "visible";
constexpr const char* kPosKey = "pos";
constexpr const char* kDefaultPos = "400 400";
constexpr double kPollInterval = 0.25;

// The document's rules by name, in their stored order.
std::vector<std::string> ruleNames(const host::UIDRef& doc) {
    std::vector<std::string> names;
    for (const auto& rule : rulesForDoc(doc)) {
        // A missing rule keeps its place as an empty name, so the names stay in line with the rule
        // count that numberOfRows uses.
        names.push_back(rule ? rule->name() : std::string());
    }
    return names;
}

// A frame's entries are "" when absent; an empty path names no file, so nothing is read.
QuorvanePanelController::Text fileOrNothing(const std::string& path) {
    return path.empty() ? std::nullopt : QuorvanePanelController::Text(path);
}

} // namespace

// --- class operations and preferences ---

void setupPanelController() {
    if (!getShowAtStartup()) {
        return;
    }
    auto controller = std::make_shared<QuorvanePanelController>();
    // Stored before show, because show clears this entry again when the nib fails to load.
    sPanelController = controller;
    controller->show();
}

bool getShowAtStartup() {
    if (!gPrefs) {
        return false;
    }
    // Only the low byte counts: 1 and 257 both give true, while 0, 2 and 256 give false.
    return static_cast<std::int8_t>(gPrefs->integerForKey(kVisibleKey, 0)) == 1;
}

void setShowAtStartup(bool show) {
    if (gPrefs) {
        gPrefs->setIntegerForKey(kVisibleKey, show ? 1 : 0, 0);
    }
}

void QuorvanePanelController::Class::showOrHide() {
    if (!sPanelController) {
        sPanelController = std::make_shared<QuorvanePanelController>();
    }
    // Held here: showing may fail and closing ends the controller's life.
    auto controller = sPanelController;
    controller->showOrHide();
}

void QuorvanePanelController::Class::shutDown() {
    // The local copy keeps the controller alive while windowWillClose drops the shared one.
    if (auto controller = sPanelController) {
        // Must precede hide: windowWillClose stores this flag as the "visible" preference and
        // skips the redraw when it is set.
        controller->setShuttingDown(true);
        controller->hide();
    }
    if (gPrefs) {
        // Comes after the close, so the position and visibility stored there reach the file. It
        // also runs when no palette is open.
        gPrefs->save();
    }
}

// --- life ---

QuorvanePanelController::QuorvanePanelController() {
    // The nib's connections are found by these strings, so renaming one here needs the same change
    // in the nib.
    addOutlet("_panel", _panel);
    addOutlet("_tableView", _tableView);
    addOutlet("_scrollView", _scrollView);
    addOutlet("_modeBtn", _modeBtn);
    addOutlet("_pathBtn", _pathBtn);
    addOutlet("_sheetBtn", _sheetBtn);
    addOutlet("previewBtn", previewBtn);
    addOutlet("previewRow", previewRow);
    addOutlet("previewBtns", previewBtns);
    addOutlet("_progressPanel", _progressPanel);
    addOutlet("_progressBar", _progressBar);
    addOutlet("_progressLabel", _progressLabel);
    addOutlet("_pathListView", _pathListView);
    addOutlet("_pathListHeader", _pathListHeader);
    // panelDidOpen passes this same string to setupTimer; the two must agree or the ticks find no
    // action.
    addAction("timerProc:", [this](plat::UiObject& sender) { timerProc(sender); });
    addAction("doPreviewBtn:", [this](plat::UiObject& sender) { doPreviewBtn(sender); });
    addAction("doPreviewAdvanceBtn:",
              [this](plat::UiObject& sender) { doPreviewAdvanceBtn(sender); });
    addAction("doChooseBtn:", [this](plat::UiObject& sender) { doChooseBtn(sender); });
    addAction("doClipboardBtn:", [this](plat::UiObject& sender) { doClipboardBtn(sender); });
    addAction("doSheetBtn:", [this](plat::UiObject& sender) { doSheetBtn(sender); });
    addAction("doPathBtn:", [this](plat::UiObject& sender) { doPathBtn(sender); });
    addAction("doModeBtn:", [this](plat::UiObject& sender) { doModeBtn(sender); });
    addAction("doPrefs:", [this](plat::UiObject& sender) { doPrefs(sender); });
    addAction("doMenuBtn:", [this](plat::UiObject& sender) { doMenuBtn(sender); });
    addAction("doTableView:", [this](plat::UiObject& sender) { doTableView(sender); });
    addAction("doFrameNumberBtn:", [this](plat::UiObject& sender) { doFrameNumberBtn(sender); });
    addAction("doDuplicateBtn:", [this](plat::UiObject& sender) { doDuplicateBtn(sender); });
    addAction("doRulesBtn:", [this](plat::UiObject& sender) { doRulesBtn(sender); });
    addAction("doPathList:", [this](plat::UiObject& sender) { doPathList(sender); });
    addAction("doDeleteMetaData:", [this](plat::UiObject& sender) { doDeleteMetaData(sender); });
    addAction("doAbout:", [this](plat::UiObject& sender) { doAbout(sender); });
    addAction("doNumbersBtn:", [this](plat::UiObject& sender) { doNumbersBtn(sender); });
    addAction("doActionBtn:", [this](plat::UiObject& sender) { doActionBtn(sender); });
}

QuorvanePanelController::~QuorvanePanelController() {
    // Covers a controller that is released without its window having closed.
    invalidateTimer();
}

void QuorvanePanelController::show() {
    // Keeps this object alive when the failure path below drops what may be the last other
    // reference.
    auto self = shared_from_this();
    if (!loadNib(kPanelNib, *this) || !_panel) {
        // loadNib has shown its alert. Nothing starts, and the controller goes, so the menu
        // shows the palette as closed.
        _panel.reset();
        // Only its own entry is cleared; another controller stored there stays.
        if (sPanelController.get() == this) {
            sPanelController.reset();
        }
        return;
    }
    _panel->orderFront();
    panelDidOpen();
}

void QuorvanePanelController::hide() {
    if (_panel) {
        _panel->close();
    }
}

void QuorvanePanelController::showOrHide() {
    if (_visible) {
        hide();
    } else {
        show();
    }
}

void QuorvanePanelController::awakeFromNib() {
    // Without this return, loading the accessory view would translate the palette again and move
    // it back to its stored position.
    if (_loadingAccessory) {
        return;
    }
    if (_panel) {
        localizeWindow(*_panel);
    }
    panelDidLoad();
}

void QuorvanePanelController::panelDidLoad() {
    if (_tableView) {
        _tableView->setTarget(this);
        _tableView->setDoubleAction("doTableView:");
    }
    if (_panel) {
        // The default serves both cases: no preferences at all, and preferences without a stored
        // position.
        const std::string pos =
            gPrefs ? gPrefs->stringForKey(kPosKey, kDefaultPos).value_or(kDefaultPos) : kDefaultPos;
        _panel->setFrameOrigin(plat::pointFromString(pos));
    }
}

void QuorvanePanelController::panelDidOpen() {
    startDrawHandler();
    startEventHandler();
    setupTimer(kPollInterval, "timerProc:");
    // With a document open, the first tick then sees a change and loads its data.
    _frontDoc = host::UIDRef::gNull;
    _visible = true;
    redrawDoc(static_cast<host::IDocument*>(nullptr));
}

void QuorvanePanelController::windowWillClose(plat::Window&) {
    // The last reference may be sPanelController's: keep this object until the close is done.
    auto self = shared_from_this();
    stopEventHandler();
    stopDrawHandler();
    invalidateTimer();
    // Changes the preferences in memory only; Class::shutDown writes the file.
    savePos();
    // The flag doubles as the stored value: a palette closed by the user stores 0, one closed
    // because the host quits stores 1 and so reopens at the next start.
    setShowAtStartup(_shuttingDown);
    // Cleared before the redraw, so code that asks visible() meanwhile finds the palette closed.
    _visible = false;
    if (!_shuttingDown) {
        redrawDoc(static_cast<host::IDocument*>(nullptr));
    }
    if (sPanelController.get() == this) {
        sPanelController.reset();
    }
}

// --- timer and polling ---

void QuorvanePanelController::setupTimer(double interval, const std::string& selector) {
    invalidateTimer();
    // The qualifier is needed: without it the member function of the same name would be found
    // instead of the free one.
    _timer = qv::setupTimer(*this, interval, selector);
}

void QuorvanePanelController::invalidateTimer() {
    _timer = stopTimer(_timer);
}

void QuorvanePanelController::timerProc(plat::UiObject&) {
    // A timer is an entry from the run loop: nothing may escape into a modal run.
    try {
        // Goes first, so that reloadTabData looks at the table of the current document.
        doDocStateChange();
        reloadTabData();
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

void QuorvanePanelController::doDocStateChange() {
    const host::UIDRef doc = frontDocRef();
    const host::UIDRef frame = qv::selectedFrame();
    // Both must match, because in text-frame mode the data source belongs to the frame and changes
    // with the selection inside one document.
    if (doc == _frontDoc && frame == _selectedFrame) {
        return;
    }
    // Remembered before anything is loaded: if a step below throws, the next tick sees no change,
    // so the alert appears once and not four times a second.
    _frontDoc = doc;
    _selectedFrame = frame;
    // Must come before mode() is read, since the mode is held in the pop-up's selection and
    // nowhere else in this class.
    setMode(modeForDoc(doc));

    const bool frameMode = mode() == 1;
    Text path;
    Text sheet;
    if (frameMode) {
        path = fileOrNothing(dataPathForFrame(frame));
        sheet = sheetForFrame(frame);
    } else {
        path = stringForDoc(doc, "path", std::nullopt);
        sheet = stringForDoc(doc, "sheet", std::nullopt);
    }
    if (shallReload(path, sheet)) {
        setTabData(MyTabData::tabDataWithFile(path, sheet));
        // The sheet that was opened can differ from the one asked for, and is then written back.
        // With "" stored and "Sheet1" opened, the frame gets "Sheet1"; with "" stored and no sheet
        // opened, both read as "" and nothing is written.
        const Text opened = _tabData ? _tabData->sheet() : std::nullopt;
        if (frameMode) {
            // The frame's own entry: an absent sheet reads as "", so compare in that form. The
            // document's entry belongs to document mode's source and stays.
            if (opened.value_or("") != sheet.value_or("")) {
                setSheetForFrame(frame, opened);
            }
        } else if (opened != sheet) {
            setSheetForDoc(doc, opened);
        }
    }
    // Runs on each change, even when the table was kept, because the preview belongs to the
    // document and not to the data file.
    const bool preview = loadPreviewData();
    if (auto button = previewBtn.lock()) {
        button->setState(preview ? 1 : 0);
    }
}

void QuorvanePanelController::reloadTabData() {
    if (_tabData && _tabData->wasModified() && _tableView) {
        _tableView->reloadData();
    }
}

bool QuorvanePanelController::shallReload(const Text& path, const Text& sheet) {
    return !_tabData || _tabData->shallReload(path, sheet);
}

void QuorvanePanelController::setTabData(std::shared_ptr<MyTabData> tabData) {
    // Compares the objects, not their contents: an equal table in another object is still shown
    // afresh.
    if (tabData == _tabData) {
        return;
    }
    // Replaced before reloadData, because the table view's questions are answered from _tabData.
    _tabData = std::move(tabData);
    if (_tableView) {
        _tableView->reloadData();
    }
    // Without a table the pop-ups receive an empty path and an empty list instead of keeping the
    // old entries.
    setupPopupWithPath(_pathBtn.get(), _tabData ? _tabData->path().value_or("") : "");
    setupPopupWithArray(_sheetBtn.get(),
                        _tabData ? _tabData->sheets().value_or(std::vector<std::string>())
                                 : std::vector<std::string>(),
                        _tabData ? _tabData->sheet() : std::nullopt);
}

void QuorvanePanelController::savePos() {
    const plat::Point origin = _panel ? _panel->frame().origin : plat::Point{0, 0};
    if (gPrefs) {
        gPrefs->setStringForKey(kPosKey, plat::stringFromPoint(origin), 0);
    }
}

// --- the column table ---

QuorvanePanelController::Text QuorvanePanelController::placeHolderForRow(long row) const {
    // Table views use -1 for no row, which ends here before the index is cast to an unsigned type.
    if (row < 0 || !_tabData) {
        return std::nullopt;
    }
    const std::vector<std::string>& columns = _tabData->keys();
    // With 3 columns and 2 rules, rows 0 to 2 are columns, row 3 is "-" and rows 4 and 5 are the
    // rules.
    if (row < static_cast<long>(columns.size())) {
        return columns[static_cast<std::size_t>(row)];
    }
    return columnTableRow(columns, ruleNames(_frontDoc), row);
}

long QuorvanePanelController::numberOfRows(plat::TableView&) {
    const std::size_t columns = _tabData ? _tabData->keys().size() : 0;
    // Without columns the table stays empty, so a document's rules are not listed on their own.
    return columns == 0 ? 0 : columnTableRowCount(columns, rulesForDoc(_frontDoc).size());
}

std::string QuorvanePanelController::objectValue(plat::TableView&, const plat::TableColumn&,
                                                 long row) {
    return placeHolderForRow(row).value_or("");
}

// --- properties ---

long QuorvanePanelController::mode() const {
    return _modeBtn ? _modeBtn->indexOfSelectedItem() : 0;
}

void QuorvanePanelController::setMode(long mode) {
    if (_modeBtn) {
        // Changes the pop-up alone; nothing is stored in the document here.
        _modeBtn->selectItemAtIndex(mode);
    }
}

} // namespace qv
