#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The number-sequence tool of the palette: the dialog "CreateNumbers" asks for a range, a step,
// a width and an optional header; the sequence goes to the general pasteboard as plain text,
// one zero-padded number per line. UI plug-in only, main thread.
namespace qv {

// The dialog's record, on the caller's stack.
struct NumberSequenceData {
    std::int32_t start = 1;
    std::int32_t end = 1000;
    std::int32_t step = 1;   // used by its absolute value: start and end give the direction
    std::int32_t digits = 4; // the width numbers are zero-padded to, a minus sign counted in
    char header[256] = {};   // NUL-terminated UTF-8; a line of its own first when not empty
};

// A width beyond this builds no useful line; a negative one would pad with blanks on the right.
inline constexpr std::int32_t kMaxSequenceDigits = 32;
// More lines than this is a pasteboard text nobody wants, and minutes of work.
inline constexpr std::int64_t kMaxSequenceLines = 1'000'000;

// |end - start| / |step| + 1, in 64 bits; 0 for a step of 0, which would never end.
std::int64_t numberSequenceLines(const NumberSequenceData& data);

// The text: the header and a line feed when there is a header, then each number from start
// towards end by |step| (the first always, then while it does not pass end), each followed by
// a line feed. Counting is in 64 bits, so the 32-bit ends neither overflow nor wrap. Nil for a
// record the dialog refuses (a step of 0, digits outside 0...kMaxSequenceDigits, more than
// kMaxSequenceLines lines).
std::optional<std::string> numberSequenceText(const NumberSequenceData& data);

// Sets the record to its defaults and runs "CreateNumbers" (1 OK, 2 Cancel, 3 start, 4 end,
// 5 step, 6 digits, 7 header); true when it ended with OK. OK refuses with a beep, that field
// focused and the dialog open, a number outside 32 bits, a step of 0 and digits outside
// 0...kMaxSequenceDigits; a sequence of more lines than kMaxSequenceLines gets the alert
// "tooManyNumbers" and the dialog stays open. A header of 255 bytes or more is not taken.
bool getNumberSequenceData(NumberSequenceData& data);

// The work of the palette's doNumbersBtn:: the dialog, then the text replaces the general
// pasteboard's contents. Cancel leaves the pasteboard alone and answers false.
bool createNumberSequence();

} // namespace qv
