#pragma once

#include "datasource/MyTabData.h"
#include "host/Command.h"
#include "host/UIDList.h"
#include "host/UIDRef.h"
#include "palette/ActionData.h"
#include "platform/core/Value.h"
#include "platform/ui/NibOwner.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/WindowDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class Button;
class Menu;
class Panel;
class PopUpButton;
class ProgressIndicator;
class ScrollView;
class TableView;
class TextField;
class Timer;
class UiObject;
class View;
class Window;
} // namespace plat

namespace qv {

class QuorvanePanel;
struct FrameNumberData;

// The palette's owner: it loads the nib "Panel", keeps the palette window and its data table,
// and while the palette is open polls the front document and selection every 0.25 s to keep
// data source, mode and preview check box in step with the document's data node. One instance
// exists while the palette is open, held in sPanelController; closing the palette ends it.
// Main thread only.
class QuorvanePanelController : public plat::NibOwner,
                                public plat::WindowDelegate,
                                public plat::TableDataSource,
                                public std::enable_shared_from_this<QuorvanePanelController> {
public:
    using Text = std::optional<std::string>;

    // The class operations. C++ cannot give a static and an instance member one name, so the
    // class side of showOrHide (and shutDown beside it) lives here.
    struct Class {
        // The menu command: creates the controller when there is none, then its showOrHide.
        static void showOrHide();
        // The host quits: the open palette closes as shut down (it reopens at the next start),
        // then the preferences file is written.
        static void shutDown();
    };

    QuorvanePanelController();
    // Never touches sPanelController: a late release must not drop a newer palette's.
    ~QuorvanePanelController() override;

    // Loads "Panel" with this owner, orders the palette front and starts polling. When the nib
    // does not load (after its alert) nothing starts and the controller lets go of itself.
    void show();
    // Closes the palette; windowWillClose does the rest.
    void hide();
    void showOrHide();

    // NibOwner: translates the palette and calls panelDidLoad.
    void awakeFromNib() override;
    // Double click of the table to doTableView:, the origin from "pos" (default "400 400").
    void panelDidLoad();
    // Handlers and the polling timer on, the front document forgotten, visible, redraw.
    void panelDidOpen();
    // WindowDelegate: handlers and timer off, "pos" and "visible" stored, redraw unless quitting,
    // sPanelController dropped. The controller stays alive until this returns.
    void windowWillClose(plat::Window& window) override;

    // The one repeating timer: the previous one is invalidated; the selector is sent to this
    // controller in the run loop's common modes.
    void setupTimer(double interval, const std::string& selector);
    void invalidateTimer();
    // The polling tick: doDocStateChange, then reloadTabData.
    void timerProc(plat::UiObject& timer);
    // Follows the front document and selected item; reads nothing when neither changed.
    void doDocStateChange();
    // The table view reloads when the data file changed (and was read again).
    void reloadTabData();
    // True without a table; else the table's own answer.
    bool shallReload(const Text& path, const Text& sheet);
    // A different table object is stored and shown (rows, path and sheet pop-ups); the same
    // object again changes nothing.
    void setTabData(std::shared_ptr<MyTabData> tabData);
    // The palette window's origin under "pos"; (0, 0) without a window.
    void savePos();

    // The preview (preview.cpp), on the front document, in document mode only.
    // The check box: the preview on or off; without a document or in text-frame mode an alert
    // and the check box off.
    void doPreviewBtn(plat::UiObject& sender);
    // Backs up the numbered stories, stores the pairs in the document and shows set 0. 0.
    int doPreviewOn();
    // The template text back, placed images and backups gone, the empty state stored. 0.
    int doPreviewOff();
    // A navigation button: its tag says where to go; a beep when there is no such set.
    void doPreviewAdvanceBtn(plat::UiObject& sender);
    // The check box off, then the alert of the key.
    void previewErrMsg(const char* key);
    // The pairs of numbered story and backup under "stories" (empty, with "links", without a
    // preview); an exception on the way is shown and the document keeps what it held.
    void savePreviewData();
    // The preview state rebuilt from the document's "stories" (the pairs alone); true when the
    // document holds a preview.
    bool loadPreviewData();
    void enablePreviewBtns(bool enabled);

    // The commands (paletteCommands.cpp). Each action takes its sender; a platform exception
    // ends it in an alert.
    // An open panel of the accepted types at the stored data path (else the document's folder);
    // the chosen file becomes the data source.
    void doChooseBtn(plat::UiObject& sender);
    // The general pasteboard's text, written to the private temporary folder, becomes the data
    // source; no text, or a write that fails, alerts "invalidDataErr" and loads nothing.
    void doClipboardBtn(plat::UiObject& sender);
    // The table re-reads itself with the chosen sheet, which the mode's source stores.
    void doSheetBtn(plat::UiObject& sender);
    // Opens the folder (or the file) chosen in the path pop-up, which then shows the file.
    void doPathBtn(plat::UiObject& sender);
    // Stores the chosen mode; the next tick loads the document again.
    void doModeBtn(plat::UiObject& sender);
    // Shows the preferences file.
    void doPrefs(plat::UiObject& sender);
    // The context menu over the sender.
    void doMenuBtn(plat::UiObject& sender);
    // The double click: the row's placeholder at a text selection (Option: a blank before
    // ">>"), else the row's column bound to the selected empty graphic frames.
    void doTableView(plat::UiObject& sender);
    // Numbers the selected frames from a start by a step ("FrameNumber").
    void doFrameNumberBtn(plat::UiObject& sender);
    // The copy grid of the selected frames ("CopyFrames").
    void doDuplicateBtn(plat::UiObject& sender);
    // The rules editor of the front document, then the table shows the rules as stored.
    void doRulesBtn(plat::UiObject& sender);
    // The chosen files and folders' entries, sorted, after the typed header, as plain text on
    // the general pasteboard.
    void doPathList(plat::UiObject& sender);
    // After a yes, the document's settings go (the frames' own stay) and the palette reloads.
    void doDeleteMetaData(plat::UiObject& sender);
    void doAbout(plat::UiObject& sender);
    // The number sequence on the general pasteboard ("CreateNumbers").
    void doNumbersBtn(plat::UiObject& sender);
    // Loads a data file as the source of the mode; a file without records alerts
    // "invalidDataErr", and the table and the stored source stay.
    void setTabDataWithPath(const std::string& path);
    // A front document and, in text-frame mode, one selected item; else the alert and false.
    bool validStateForData();
    // The stored data path of the current mode.
    Text dataPathForMode() const;
    // The names of the data-type list's entries; empty (every type) without the list.
    static std::vector<std::string> fileTypes();
    // The context menu, built anew and kept; the identifier is not used.
    std::shared_ptr<plat::Menu> menuWithIdentifier(const std::string& identifier);
    // Appends an item with the translated title, the action to this controller and the state.
    void addMenuItem(plat::Menu& menu, const std::string& title, const std::string& action,
                     long state);
    // Frame numbers from data's start by its step on the items of the front document (UIDs)
    // that are frames of the merge, in list order; the others use up no number.
    void applyFrameNumbers(const plat::Value& frames, const FrameNumberData& data);

    // The merge run (runDispatch.cpp).
    // The run button: the checks, then the text-frame fill in text-frame mode, else the run
    // settings and the chosen route.
    void doActionBtn(plat::UiObject& sender);
    // The checks before anything changes; the first failing one alerts (or asks) and answers
    // false.
    bool canPersonalize();
    // Takes the confirmed settings into the run fields and runs the route they choose. A preset
    // with cut and stack is refused before anything changes.
    void doPersonalize(ActionData* data);
    // The batches of at most copiesPerBatch copies into actions(); copiesTotal is used up.
    void setupActions(std::int64_t copiesPerBatch);
    // Each record's background PDF from the column, for a one-page template; else none.
    void setupBGPaths(const std::string& column);
    // With variable data only, the front document's unnumbered top-level items made
    // non-printing; their UIDs (numbers), else an empty array.
    plat::Value framesNotToPrint();
    // The run fields.
    const plat::Value& actions() const { return _actions; }
    std::int64_t dataStartNr() const { return _dataStartNr; }
    std::int64_t dataOffset() const { return _dataOffset; }
    std::int64_t copiesTotal() const { return _copiesTotal; }
    std::int64_t maxFrameNumber() const { return _maxFrameNumber; }
    bool cutAndStaple() const { return _cutAndStaple; }
    bool rmvEmptyLines() const { return _rmvEmptyLines; }
    bool varDataOnly() const { return _varDataOnly; }
    const plat::Value& mergeData() const { return _mergeData; }
    std::int64_t oversetAction() const { return _oversetAction; }
    std::int64_t missingImgAction() const { return _missingImgAction; }
    // The column table: the columns of the loaded table, then "-" and the document's rules.
    Text placeHolderForRow(long row) const;
    // TableDataSource:
    long numberOfRows(plat::TableView& table) override;
    std::string objectValue(plat::TableView& table, const plat::TableColumn& column,
                            long row) override;

    // Properties.
    // The selected index of the mode pop-up: 0 document mode, 1 text-frame mode (0 without it).
    long mode() const;
    void setMode(long mode);
    bool willExportPDF() const { return !_pdfStyleName.empty(); }
    const std::shared_ptr<MyTabData>& tabData() const { return _tabData; }
    bool visible() const { return _visible; }
    void setVisible(bool visible) { _visible = visible; }
    bool shuttingDown() const { return _shuttingDown; }
    void setShuttingDown(bool shuttingDown) { _shuttingDown = shuttingDown; }
    const std::string& pdfStyleName() const { return _pdfStyleName; }
    void setPdfStyleName(std::string name) { _pdfStyleName = std::move(name); }
    const plat::Value& previewData() const { return _previewData; }
    void setPreviewData(plat::Value data) { _previewData = std::move(data); }
    const plat::Value& bgPaths() const { return _bgPaths; }
    void setBgPaths(plat::Value paths) { _bgPaths = std::move(paths); }
    const host::UIDRef& frontDoc() const { return _frontDoc; }
    // Null forces the next tick to load everything again.
    void setFrontDoc(const host::UIDRef& doc) { _frontDoc = doc; }
    const host::UIDRef& selectedFrame() const { return _selectedFrame; }
    const std::shared_ptr<QuorvanePanel>& panel() const { return _panel; }
    const std::shared_ptr<plat::Timer>& timer() const { return _timer; }
    // Two fields that nothing else reads or writes.
    const std::string& background() const { return _background; }
    void setBackground(std::string background) { _background = std::move(background); }
    long value() const { return _value; }
    void setValue(long value) { _value = value; }

    // --- The document route (documentRoute.cpp) ---
    // Makes one output document with a filled copy of the template's spreads per document
    // copy, driven by a 1 ms step timer inside the modal panel "Progress2". The run fields
    // are set by the caller; the template is the front document.
    void doPersonalize();
    void runProgressPanel();
    // One step of the run, by _copiesDone.
    void processDocProc(plat::UiObject& timer);
    bool prepareTmpDoc();
    void setupCopyCmd();
    bool processSpreads2();
    bool processSpreads();
    bool processFrame(host::UIDRef* frame);
    bool processStory(host::UIDRef* story, host::UIDRef* frame, std::int64_t row);
    bool processImage(host::UIDRef* frame, std::int64_t row);
    void cleanupTmpDoc(bool close);
    void doCancelBtn(plat::UiObject& sender);
    // Fills every top-level page item of the output document and counts one copy made.
    void processFrames();
    void hideFloatingWindows();
    void showFloatingWindows();
    const host::UIDRef& tmpDoc() const { return _tmpDoc; }
    std::int64_t copiesDone() const { return _copiesDone; }

    // The run fields the document route reads, as a caller sets them.
    struct DocumentRunForTesting {
        plat::Value actions; // batches: "startNr" (the record before the first), "copies"
        std::int64_t dataOffset = 1;
        std::int64_t maxFrameNumber = 1;
        bool cutAndStaple = false;
        bool varDataOnly = false;
        bool rmvEmptyLines = false;
        std::int64_t oversetAction = 0;
        std::int64_t missingImgAction = 0;
        std::shared_ptr<MyTabData> tabData;
    };
    void setDocumentRunForTesting(DocumentRunForTesting run);
    // Called with _copiesDone at the start of every step.
    void setStepObserverForTesting(std::function<void(std::int64_t copiesDone)> observer) {
        stepObserver_ = std::move(observer);
    }

private:
    void addDocumentRouteActions();
    void endDocumentRun();
    host::UIDRef _templateDoc; // the run's template: the front document changes on the way
    std::function<void(std::int64_t)> stepObserver_;

private:
    // Palette outlets (nib "Panel").
    std::shared_ptr<QuorvanePanel> _panel;
    std::shared_ptr<plat::TableView> _tableView;
    std::shared_ptr<plat::ScrollView> _scrollView;
    std::shared_ptr<plat::PopUpButton> _modeBtn;
    std::shared_ptr<plat::PopUpButton> _pathBtn;
    std::shared_ptr<plat::PopUpButton> _sheetBtn;
    std::weak_ptr<plat::Button> previewBtn; // the palette's view tree keeps these
    std::weak_ptr<plat::TextField> previewRow;
    std::weak_ptr<plat::View> previewBtns;
    // Outlets of "Progress2" and "PathListView", and the context menu once built.
    std::shared_ptr<plat::Panel> _progressPanel;
    std::weak_ptr<plat::ProgressIndicator> _progressBar;
    std::weak_ptr<plat::TextField> _progressLabel;
    std::shared_ptr<plat::View> _pathListView;
    std::weak_ptr<plat::View> _pathListHeader;
    std::shared_ptr<plat::Menu> _menu;
    // While "PathListView" loads: its awakening is not the palette's.
    bool _loadingAccessory = false;

    // Tracking state.
    host::UIDRef _frontDoc;
    host::UIDRef _selectedFrame;
    std::shared_ptr<MyTabData> _tabData;
    std::shared_ptr<plat::Timer> _timer;
    bool _visible = false;
    bool _shuttingDown = false;
    std::string _pdfStyleName;
    plat::Value _previewData;
    plat::Value _bgPaths;

    // The merge run's fields.
    plat::Value _actions;
    host::UIDRef _tmpDoc;
    std::string _tmpPath;
    std::string _docName;
    std::unique_ptr<host::Command> _copySpreadsCmd;
    host::UIDList _spreads;
    std::int64_t _spreadCnt = 0;
    host::UIDRef _frameRef;
    std::int64_t _dataStartNr = 0;
    std::int64_t _dataOffset = 0;
    std::int64_t _maxFrameNumber = 0;
    std::int64_t _copiesTotal = 0;
    std::int64_t _copiesDone = 0;
    bool _rmvEmptyLines = false;
    bool _cutAndStaple = false;
    bool _varDataOnly = false;
    plat::Value _mergeData;
    std::int64_t _oversetAction = 0;
    std::int64_t _missingImgAction = 0;

    std::string _background;
    long _value = 0;
};

// The document route's record for a page item: copy (from 0), frame number (0: a static
// item), records per copy, the record before the batch's first, the batch's copies and cut and
// stack. Counted from 1; nullopt for a static item or past 64 bits.
std::optional<std::int64_t> recordNumberForFrame(std::int64_t copy, std::int64_t frameNumber,
                                                 std::int64_t offset, std::int64_t startNr0,
                                                 std::int64_t copies, bool cutAndStaple);
// "<docName>_<first>-<last>.qvdoc" for a batch; nullopt past 64 bits.
std::optional<std::string> outputNameForBatch(const std::string& docName, std::int64_t startNr0,
                                              std::int64_t copies, std::int64_t offset,
                                              std::int64_t maxFrameNumber, bool cutAndStaple);

// The one palette controller while the palette is open; null otherwise.
extern std::shared_ptr<QuorvanePanelController> sPanelController;

// Start-up: shows the palette when it was open when the host last quit.
void setupPanelController();
// The "visible" preference: true when the stored integer, taken as a byte, is 1.
bool getShowAtStartup();
// Stores 0 or 1 under "visible" without writing the file.
void setShowAtStartup(bool show);

} // namespace qv
