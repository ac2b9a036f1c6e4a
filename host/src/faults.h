#pragma once

#include "host/Types.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The host's test seams, and the only header production code includes for them: fault switches
// that make host services missing or failing, so the system's defined results for those cases
// can be reached, and the hooks that record commands and label writes. The host's test support
// (host/testing/) sets the switches and reads the records; with the switches off nothing here
// changes what the host does.
namespace host {
class IDataBase;
}

namespace host::testing {

// Switches that make host services missing or failing.
struct Faults {
    bool noPDFExportProvider = false;
    bool noPresetList = false;
    bool noPageRangePrefs = false;
    bool noWorkspacePrefs = false;
    bool refuseSave = false;
    bool refuseSaveAs = false;
    bool refuseSaveCopy = false;
    bool noPrintStyleList = false;
    bool noLinkManager = false;
    bool failFileWrite = false;             // document files: the write fails before the rename
    bool noComposer = false;                // frame lists have no composer
    int32_t taskState = -1;                 // forced final export task state; -1 leaves it
    bool exportEventsTwoAndThree = false;   // the export also sends events 2 and 3
    bool noExecutionContextSession = false; // GetExecutionContextSession answers null
    bool noEventDispatcher = false;         // the application has no event dispatcher
    bool noShortcutContext = false;         // no current shortcut context
    bool noEventUtils = false;              // no event utility
    bool noDrawEventDispatcher = false;     // the execution context has no draw dispatcher
    bool noFontManager = false;             // no font manager
    bool exportDrawEvents = false;          // exports send draw events (output kind export)
    std::map<ClassID, ErrorCode> failCommand;
    std::set<ClassID> cannotCreateCommand;
    std::set<ClassID> cannotCreateObject; // CreateObject answers null for these classes
    bool noExportSignalData = false;      // the responder-signal manager lacks its data
    int32_t failNthExport = 0; // the provider's nth export since the reset (1-based) fails
    // Only the n-th processing of a class (from 1, as the command counter counts) fails with
    // kFailure, so one of many like commands can be made to fail.
    std::map<ClassID, std::set<int32_t>> failCommandCall;
};

// The process's switches, all off until a test sets them.
Faults& faults();

// One responder signal, with what its export-signal data held (empty without the data).
struct ResponderSignal {
    ServiceID service = 0;
    IDataBase* db = nullptr; // the signalled document's database; not owned
    std::string file;
    std::u16string formatName;
    int32_t uiFlags = 0;
    bool hadData = false;
};

// One label write, as the spy saw it.
struct LabelWrite {
    IDataBase* db;
    UID uid;
    std::string key;
    std::u16string text;
};

// What the hooks recorded since the test support last cleared it. Lock `mutex` to touch it:
// setup providers process commands on the export thread.
struct Records {
    std::mutex mutex;
    std::map<ClassID, int32_t> commands;  // commands processed per class, successful or not
    std::vector<LabelWrite> labels;       // every label write, in order
    int32_t cursorSuspends = 0;           // cursor tracking suspended by plug-ins
    int32_t cursorResumes = 0;            // and resumed
    int32_t exports = 0;                  // exports the PDF export provider was asked for
    std::vector<ResponderSignal> signals; // responder signals, in order
};

Records& records();

} // namespace host::testing

namespace host::detail {

// Called by every label write and every processed command.
void noteLabelWrite(IDataBase* db, UID uid, std::string_view key, const std::u16string& text);
// Answers how often the class was processed, this time included.
int32_t noteCommand(ClassID classID);
// Called by the PDF export provider for each export it is asked for; the export's 1-based number
// since the last reset.
int32_t noteExport();
void noteSignal(testing::ResponderSignal signal);

} // namespace host::detail
