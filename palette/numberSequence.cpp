/*
 * Builds a text of evenly spaced numbers, one per line under an optional header, and puts it on
 * the pasteboard. createNumberSequence runs the dialog, whose OK handler checks the fields and
 * fills the record, then has numberSequenceText turn that record into text. The same limits are
 * tested in both places: field by field in okProc, so that the faulty field can be shown, and all
 * together in acceptable for callers that bring their own record.
 */
#include "palette/numberSequence.h"

#include "foundation/alerts.h"
#include "foundation/dialogControls.h"
#include "foundation/nibDialogs.h"
#include "foundation/pasteboardUtils.h"
#include "palette/detail/dialogFields.h"
#include "platform/ui/Control.h"
#include "platform/ui/Window.h"

#include <cstring>
#include <span>
#include <string>
#include <utility>

namespace qv {

namespace {

constexpr long kOk = 1;
constexpr long kStart = 3;
constexpr long kEnd = 4;
constexpr long kStep = 5;
constexpr long kDigits = 6;
constexpr long kHeader = 7;

// The value must not be the 64-bit minimum, which has no positive counterpart. Callers pass steps,
// differences and running values that come from 32-bit fields, far from it.
std::int64_t magnitude(std::int64_t value) {
    return value < 0 ? -value : value;
}

bool acceptable(const NumberSequenceData& data) {
    // The step needs its own test because numberSequenceLines answers 0 for a zero step, which
    // would pass the line limit.
    return data.step != 0 && data.digits >= 0 && data.digits <= kMaxSequenceDigits &&
           numberSequenceLines(data) <= kMaxSequenceLines;
}

// The number in decimal, zero-padded to the width with the sign inside it, as "%0<width>d".
void appendNumber(std::string& out, std::int64_t value, std::int32_t width) {
    const bool negative = value < 0;
    // The magnitude of a value from 32-bit ends plus a 32-bit step always fits 64 bits.
    const std::string digits = std::to_string(magnitude(value));
    if (negative) {
        out += '-';
    }
    // The sign takes one place of the width: -5 at width 4 has used 2, gets two zeros and becomes
    // -005. A number wider than the width is written in full.
    const std::size_t used = digits.size() + (negative ? 1 : 0);
    if (std::cmp_less(used, width)) {
        out.append(static_cast<std::size_t>(width) - used, '0');
    }
    out += digits;
    out += '\n';
}

unsigned char okProc(plat::Control*, plat::Window* window, void* userData) {
    auto* data = static_cast<NumberSequenceData*>(userData);
    // Works on a copy, so the caller's record changes only once every check has passed.
    NumberSequenceData read = *data;
    for (const auto& [tag, field] :
         {std::pair{kStart, &read.start}, std::pair{kEnd, &read.end}, std::pair{kStep, &read.step},
          std::pair{kDigits, &read.digits}}) {
        const std::optional<std::int32_t> value = detail::int32Field(window, tag);
        if (!value) {
            detail::refuseField(window, tag);
            return 1;
        }
        *field = *value;
    }
    if (read.step == 0) {
        detail::refuseField(window, kStep);
        return 1;
    }
    if (read.digits < 0 || read.digits > kMaxSequenceDigits) {
        detail::refuseField(window, kDigits);
        return 1;
    }
    // Too many lines can come from start, end or step, so an alert is shown instead of pointing to
    // one field.
    if (numberSequenceLines(read) > kMaxSequenceLines) {
        msgBox("tooManyNumbers");
        return 1;
    }
    getControlText(getControl(window, kHeader), std::span<char>(read.header));
    *data = read;
    quitModalDialog(window, 1);
    return 1;
}

unsigned char setupProc(plat::Window* window, void* userData) {
    const auto* data = static_cast<const NumberSequenceData*>(userData);
    plat::View* content = window->contentView();
    setControlValue(content, kStart, data->start);
    setControlValue(content, kEnd, data->end);
    setControlValue(content, kStep, data->step);
    setControlValue(content, kDigits, data->digits);
    setControlText(window, kHeader,
                   std::string(data->header, ::strnlen(data->header, sizeof(data->header))));
    setControlHandler(dynamic_cast<plat::Control*>(getControl(window, kOk)), &okProc, userData);
    return 1;
}

} // namespace

std::int64_t numberSequenceLines(const NumberSequenceData& data) {
    if (data.step == 0) {
        return 0;
    }
    // Widened first, since the distance between two 32-bit ends can need 33 bits. From 1 to 10 by
    // 3 the span is 9 and 9 / 3 + 1 gives 4 lines: 1, 4, 7, 10. Equal ends give one line.
    const std::int64_t span = magnitude(std::int64_t{data.end} - data.start);
    return span / magnitude(data.step) + 1;
}

std::optional<std::string> numberSequenceText(const NumberSequenceData& data) {
    if (!acceptable(data)) {
        return std::nullopt;
    }
    std::string text;
    const std::size_t headerBytes = ::strnlen(data.header, sizeof(data.header));
    if (headerBytes != 0) {
        text.append(data.header, headerBytes);
        text += '\n';
    }
    const std::int64_t lines = numberSequenceLines(data);
    // Room enough for each line: a 32-bit number takes at most 11 characters with its sign, plus
    // the line break, and padding adds no more than the digits.
    text.reserve(text.size() +
                 static_cast<std::size_t>(lines) * (static_cast<std::size_t>(data.digits) + 13));
    // The step's sign is dropped; the order of start and end alone sets the direction.
    const std::int64_t step = magnitude(data.step);
    // 64 bits wide so that the step past the end cannot wrap; in 32 bits a sequence ending at the
    // largest value would never stop.
    std::int64_t n = data.start;
    if (data.start < data.end) {
        do {
            appendNumber(text, n, data.digits);
            n += step;
        } while (n <= data.end);
    } else {
        // Equal ends also come here and write their single number before the test ends the loop.
        do {
            appendNumber(text, n, data.digits);
            n -= step;
        } while (n >= data.end);
    }
    return text;
}

bool getNumberSequenceData(NumberSequenceData& data) {
    data = NumberSequenceData{};
    return doModalDialog("CreateNumbers", &setupProc, &data) == 1;
}

bool createNumberSequence() {
    NumberSequenceData data;
    if (!getNumberSequenceData(data)) {
        return false;
    }
    const std::optional<std::string> text = numberSequenceText(data);
    if (!text) {
        // The dialog's OK lets no such record through.
        beep();
        return false;
    }
    copyTextToPasteboard(text);
    return true;
}

} // namespace qv
