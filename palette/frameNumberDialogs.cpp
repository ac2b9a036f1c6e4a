/*
 * Runs two modal dialogs about frame numbers and does the copying the second one asks for. In
 * each, a setup handler fills the controls from the record passed as userData and installs an OK
 * handler, which writes the record back and ends the dialog with 1. copyFrames then walks its
 * frames, gets each one's offsets and number steps from copyGrid, and hands them one by one to
 * duplicateFrameOffset. copyGridCount serves both the OK check and copyGrid, so the limit and the
 * list rest on the same count.
 */
#include "palette/frameNumberDialogs.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/pageItems.h"
#include "document/productOps.h"
#include "foundation/alerts.h"
#include "foundation/dialogControls.h"
#include "foundation/nibDialogs.h"
#include "foundation/units.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "palette/detail/dialogFields.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace qv {

namespace {

// Control tags hold within one dialog only: 3 is the start in "FrameNumber" but the columns in
// "CopyFrames". Both dialogs use 1 for OK.
constexpr long kOk = 1;
// "FrameNumber"
constexpr long kStart = 3;
constexpr long kStep = 4;
// "CopyFrames"
constexpr long kColumns = 3;
constexpr long kDx = 4;
constexpr long kRows = 5;
constexpr long kDy = 6;
constexpr long kGridStep = 7;

// Stores both values before ending the dialog, so the caller's record is complete by the time
// doModalDialog answers 1.
unsigned char frameNumberOk(plat::Control*, plat::Window* window, void* userData) {
    auto* data = static_cast<FrameNumberData*>(userData);
    data->start = getControlValue(getControl(window, kStart));
    data->step = getControlValue(getControl(window, kStep));
    quitModalDialog(window, 1);
    return 1;
}

unsigned char frameNumberSetup(plat::Window* window, void* userData) {
    const auto* data = static_cast<const FrameNumberData*>(userData);
    setControlValue(window->contentView(), kStart, data->start);
    setControlValue(window->contentView(), kStep, data->step);
    setControlHandler(dynamic_cast<plat::Control*>(getControl(window, kOk)), &frameNumberOk,
                      userData);
    return 1;
}

// The dialog's record and what OK checks it against.
struct CopyFramesRun {
    CopyFramesData data;
    // Counts every array entry, even those copyFrames later skips, so the total that OK checks is
    // an upper bound. It must be set before the dialog runs.
    std::int64_t frameCount = 0;
};

// The product is the offset of the farthest column or row, so if it is finite the nearer ones are
// too. Ten columns at 1e38 would reach 1e39, beyond a float, and are refused. The distance is
// tested by itself as well, since infinity is no valid distance even with few columns.
bool finiteGrid(std::int32_t count, float distance) {
    return std::isfinite(distance) && std::isfinite(static_cast<float>(count) * distance);
}

unsigned char copyFramesOk(plat::Control*, plat::Window* window, void* userData) {
    auto* run = static_cast<CopyFramesRun*>(userData);
    // Fields are read into a copy, so a refused OK leaves the run's record as it was. Returning
    // without quitModalDialog keeps the dialog open for a correction.
    CopyFramesData read = run->data;
    for (const auto& [tag, field] :
         {std::pair{kColumns, &read.columns}, std::pair{kRows, &read.rows},
          std::pair{kGridStep, &read.step}}) {
        const std::optional<std::int32_t> value = detail::int32Field(window, tag);
        if (!value) {
            detail::refuseField(window, tag);
            return 1;
        }
        *field = *value;
    }
    read.dx = getControlFloat(getControl(window, kDx));
    read.dy = getControlFloat(getControl(window, kDy));
    if (!finiteGrid(read.columns, read.dx)) {
        detail::refuseField(window, kDx);
        return 1;
    }
    if (!finiteGrid(read.rows, read.dy)) {
        detail::refuseField(window, kDy);
        return 1;
    }
    std::int64_t total = 0;
    // The product can exceed 64 bits for large counts, so an overflow is refused just like a total
    // above the limit. With 3 columns and 2 rows a frame makes 3 + 2 * 4 = 11 copies: 900 frames
    // give 9900 and pass, 910 give 10010 and do not.
    if (__builtin_mul_overflow(copyGridCount(read), run->frameCount, &total) ||
        total > kMaxCopies) {
        msgBox("tooManyCopies");
        return 1;
    }
    run->data = read;
    quitModalDialog(window, 1);
    return 1;
}

unsigned char copyFramesSetup(plat::Window* window, void* userData) {
    const CopyFramesData& data = static_cast<const CopyFramesRun*>(userData)->data;
    plat::View* content = window->contentView();
    setControlValue(content, kColumns, data.columns);
    setControlValue(content, kRows, data.rows);
    setControlValue(content, kGridStep, data.step);
    // The limits are stored with the fields, not enforced.
    setControlFloat(getControl(window, kDx), data.dx, MyUnits::kMillimetres,
                    std::numeric_limits<float>::min(), std::numeric_limits<float>::max());
    setControlFloat(getControl(window, kDy), data.dy, MyUnits::kMillimetres,
                    std::numeric_limits<float>::min(), std::numeric_limits<float>::max());
    setControlHandler(dynamic_cast<plat::Control*>(getControl(window, kOk)), &copyFramesOk,
                      userData);
    return 1;
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // An overflow needs both operands of the same sign, so the sign of b tells which end was
        // passed.
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

} // namespace

bool getFrameNumberData(FrameNumberData& data) {
    data = FrameNumberData{};
    return doModalDialog("FrameNumber", &frameNumberSetup, &data) == 1;
}

std::int64_t copyGridCount(const CopyFramesData& data) {
    if (data.columns < 0) {
        return 0;
    }
    // Widened before the 1 is added, as the largest 32-bit column count would overflow. A further
    // row has one copy more than the first because the source frame itself fills the first row's
    // column 0: 2 columns and 1 row make 2 + 1 * 3 = 5.
    const std::int64_t perRow = std::int64_t{data.columns} + 1;
    const std::int64_t rows = data.rows < 0 ? 0 : data.rows;
    return data.columns + rows * perRow;
}

std::vector<GridCopy> copyGrid(const CopyFramesData& data, bool numbered) {
    std::vector<GridCopy> grid;
    const std::int64_t count = copyGridCount(data);
    // Besides limiting memory, this keeps the 32-bit loop counters below from running up to their
    // maximum and overflowing.
    if (count > kMaxCopies) {
        return grid;
    }
    grid.reserve(static_cast<std::size_t>(count));
    const std::int64_t delta = numbered ? data.step : 0;
    // Starts at 1 because position 0 is the source frame. With 2 columns, 1 row and step 10 the
    // deltas are 10 and 20 here, then 30, 40 and 50 in the next row.
    for (std::int32_t c = 1; c <= data.columns; ++c) {
        grid.push_back({c * delta, static_cast<float>(c) * data.dx, 0});
    }
    // Negative columns count as 0 copies whatever the rows are, so the limit above has not bounded
    // data.rows; without this return the row loop could run through billions of empty rows.
    if (data.columns < 0) {
        return grid;
    }
    const std::int64_t perRow = std::int64_t{data.columns} + 1;
    for (std::int32_t r = 1; r <= data.rows; ++r) {
        for (std::int32_t c = 0; c <= data.columns; ++c) {
            grid.push_back({(r * perRow + c) * delta, static_cast<float>(c) * data.dx,
                            static_cast<float>(r) * data.dy});
        }
    }
    return grid;
}

bool copyFrames(host::UIDRef& doc, const plat::Value& frames) {
    CopyFramesRun run;
    // With this preset the copies' numbers carry on after the existing ones: in a document
    // numbered 1 to 4 the first copy of frame 1 becomes 5.
    run.data.step = uniqueFrameNumbersForDoc(doc);
    run.frameCount = static_cast<std::int64_t>(frames.size());
    if (doModalDialog("CopyFrames", &copyFramesSetup, &run) != 1) {
        return false;
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::optional<std::int64_t> uid = frames.at(i).asInteger();
        // The range test comes before the cast, which would otherwise wrap a value too large or
        // negative into some other item's UID.
        if (!uid || !std::in_range<host::UID>(*uid)) {
            continue;
        }
        host::UIDRef frame(doc.GetDataBase(), static_cast<host::UID>(*uid));
        // Looked up once per source frame; a number of 0 marks a static frame, whose copies all
        // get delta 0.
        const bool numbered = frameNumberForFrame(frame) != 0;
        for (const GridCopy& copy : copyGrid(run.data, numbered)) {
            duplicateFrameOffset(frame, copy.delta, copy.dx, copy.dy);
        }
    }
    redrawDoc(static_cast<host::IDocument*>(nullptr));
    return true;
}

void duplicateFrameOffset(host::UIDRef& frame, std::int64_t delta, float dx, float dy) {
    const std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kDuplicatePageItems);
    host::CopyCmdData* data = cmd == nullptr ? nullptr : cmd->copyData();
    if (data == nullptr) {
        return;
    }
    data->Set(cmd.get(), host::UIDList(frame),
              host::UIDRef(frame.GetDataBase(), spreadLayerUIDForFrame(frame)), 0);
    // The item list is indexed below, so an empty one has to end the call even when the command
    // succeeded.
    if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess ||
        cmd->GetItemList().size() == 0) {
        return;
    }
    const host::UIDRef copy(cmd->GetItemList().GetDataBase(), cmd->GetItemList()[0]);
    // The position comes from the source, not from the duplicate, so each offset counts from the
    // original and nothing adds up from copy to copy.
    MyRect rect = myRectForFrame(frame);
    rect.x += dx;
    rect.y += dy;
    setMyRectForFrame(copy, rect);
    // The number is read from the copy. One near the 64-bit limit stops there instead of wrapping
    // to a negative number.
    if (const std::int64_t number = frameNumberForFrame(copy); number > 0) {
        setFrameNumberForFrame(copy, saturatingAdd(number, delta));
    }
}

} // namespace qv
