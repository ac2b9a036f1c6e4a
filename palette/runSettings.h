#pragma once

#include "datasource/MyTabData.h"
#include "foundation/textUtils.h"
#include "host/UIDRef.h"
#include "palette/ActionData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Control;
class Window;
} // namespace plat

// The run settings: the record filled from the template, the modal dialog "ActionData" that
// confirms it, and what OK checks and stores back into the template's data node, so that a
// template carries its own run setup. Main thread only; only the UI plug-in has them.
namespace qv {

// A run into a new document holds fewer pages than this.
inline constexpr std::int64_t kMaxDocumentPages = 10000;

// What OK makes of the range text, the cut-and-stack switch and the step.
struct RunRange {
    std::int32_t startNr = 0; // a of "a-b"
    std::int32_t offset = 0;  // the step
    std::int32_t copies = 0;  // saturated to 32 bits for the record
    std::int64_t copies64 = 0;
};

// "a-b" or "a" (b = a); a part that is no number counts as 0. n = b - a + 1 records go into
// copies of d records each, d being maxFrameNumber with cut-and-stack, else the step, the last
// copy possibly short; a reversed range gives 0 or fewer copies. nullopt when the step, or d,
// is below 1: no copy count exists then.
std::optional<RunRange> runRangeForDialog(std::string_view range, bool cutAndStaple,
                                          std::int64_t step, std::int64_t maxFrameNumber);
// copies x pageCnt reaches kMaxDocumentPages (computed without overflow).
bool tooManyPagesForDocument(std::int64_t copies, std::int64_t pageCnt);

// Every field zeroed, then filled from the document, the table (null: none) and the node.
void setupActionData(ActionData& data, host::UIDRef& doc, MyTabData* tabData);
// Prepares the record and runs the dialog; true only when it ended with OK. A template
// without numbered frames shows no dialog: errMsg is then "invalidDoc".
bool getActionData(ActionData& data);

// The dialog's procedures; userData is the ActionData.
unsigned char initActionDataDialog(plat::Window* window, void* userData);
unsigned char doCopiesChanged(plat::Control* control, plat::Window* window, void* userData);
unsigned char doCutAndStapleChanged(plat::Control* control, plat::Window* window, void* userData);
unsigned char updateMergeDataControl(plat::Control* control, plat::Window* window, void* userData);
unsigned char doCutAndStapleBtn(plat::Control* control, plat::Window* window, void* userData);
// Reads every field, refuses (alert, dialog left open, nothing changed) a step below 1,
// cut-and-stack into PDF, and too many pages for a document, else stores the settings in the
// node when they differ and ends the dialog with 1.
unsigned char okActionDataDialog(plat::Control* control, plat::Window* window, void* userData);

// The host's PDF export presets appended to the pop-up; the first item, then the one titled
// name, selected.
void setupPDFStyles(plat::Window* window, long tag, const Text& name);
// The same with the titles (column names).
void setupBackground(plat::Window* window, long tag, const std::vector<std::string>& titles,
                     const Text& name);
// The selected title when an item after the first is chosen, else "".
std::string popupTitleOrEmpty(plat::Window* window, long tag);

} // namespace qv
