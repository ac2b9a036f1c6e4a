/*
 * Fills "<<key>>" placeholders in a story with values from records, one paragraph at a time. After
 * setup(), the caller sets the rows and then the row, because setRow() is what picks the current
 * record. lines() scans the mirror, binds each placeholder to a copy of the current record and
 * moves to the next row after a key that ends in "#"; doLine() then replaces the placeholders of
 * one found line. Positions are those of the scan, so they hold only while nothing before them has
 * changed length, which is why a line is filled from its end.
 */
#include "merge/MyTextModel.h"

#include "foundation/alerts.h"
#include "foundation/dictRecords.h"
#include "foundation/pathUtils.h"
#include "foundation/workspaceUtils.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IFrameList.h"
#include "host/ITextModel.h"
#include "host/IWorkspace.h"
#include "host/textUtils.h"
#include "merge/ruleTable.h"
#include "platform/core/fileSystem.h"
#include "platform/core/systemLog.h"
#include "platform/core/utf.h"

#include <algorithm>
#include <limits>

namespace qv {

namespace {

constexpr std::u16string_view kOpen = u"<<";
constexpr std::u16string_view kClose = u">>";

// Saturates at the 32-bit limits, so sums made in 64 bits do not wrap to a wrong index.
std::int32_t clampIndex(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t unitCount(std::u16string_view text) {
    return clampIndex(std::ssize(text));
}

// The part of [pos, pos + len) that lies inside a text of `size` units.
std::pair<std::size_t, std::size_t> rangeInside(std::int64_t pos, std::int64_t len,
                                                std::size_t size) {
    // The end is clamped first, so it is a valid upper bound for the start and the count cannot go
    // negative. With size 10, pos 8 and len 5 give start 8 and count 2; pos -2 and len 5 give
    // start 0 and count 3.
    const auto end = std::clamp<std::int64_t>(pos + len, 0, static_cast<std::int64_t>(size));
    const auto start = std::clamp<std::int64_t>(pos, 0, end);
    return {static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
}

// Checks each link from text model to workspace; null here makes the style lookups return
// kInvalidUID.
host::IWorkspace* workspaceOf(const host::ITextModel* textModel) {
    if (textModel == nullptr || textModel->GetDataBase() == nullptr) {
        return nullptr;
    }
    const host::IDocument* doc = textModel->GetDataBase()->document();
    return doc != nullptr ? doc->workspace() : nullptr;
}

} // namespace

MyTextModel::MyTextModel() {
    init();
}

MyTextModel::MyTextModel(const host::UIDRef& story) {
    setup(host::textModelOf(story));
}

MyTextModel::MyTextModel(host::ITextModel* textModel) {
    setup(textModel);
}

void MyTextModel::init() {
    textModel_ = nullptr;
    mirror_.clear();
    rows_ = plat::Value();
    row_ = 0;
    currentRecord_ = plat::Value();
    lineLength_ = 0;
    endChar_ = 0;
    rmvEmptyLines_ = true;
}

void MyTextModel::setup(host::ITextModel* textModel) {
    // Drops rows, row and line state of an earlier story too, so rows must be set after setup, not
    // before.
    init();
    if (textModel != nullptr) {
        textModel_ = textModel;
        // string() reads textModel_, so the pointer has to be set before the mirror is loaded.
        mirror_ = string().value_or(std::u16string());
    }
}

std::optional<std::u16string> MyTextModel::string() const {
    if (textModel_ == nullptr) {
        return std::nullopt;
    }
    return textModel_->text();
}

void MyTextModel::setRow(std::int64_t n) {
    // The row is kept even when it lies outside the records, so later offsets count from it: with
    // 3 records, row 3 has no record and offsetRow(-1) gets back to record 2.
    row_ = n;
    currentRecord_ = n >= 0 && std::cmp_less(n, rows_.size())
                         ? rows_.at(static_cast<std::size_t>(n))
                         : plat::Value();
}

void MyTextModel::offsetRow(std::int64_t n) {
    std::int64_t next = 0;
    // On overflow the row stops at the limit in the direction of n, which still lies outside the
    // records instead of wrapping round to a valid row.
    if (__builtin_add_overflow(row_, n, &next)) {
        next = n < 0 ? std::numeric_limits<std::int64_t>::min()
                     : std::numeric_limits<std::int64_t>::max();
    }
    setRow(next);
}

std::int32_t MyTextModel::storyLength() const {
    return textModel_ != nullptr ? textModel_->TotalLength() : 0;
}

std::int32_t MyTextModel::insertTextAt(std::int32_t pos, std::u16string_view text,
                                       const std::optional<std::string>& style) {
    if (text.empty()) {
        return pos;
    }
    const std::int32_t length = unitCount(text);
    // A negative position inserts at the start, one past the mirror's end appends to it.
    mirror_.insert(
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(pos, 0)), 0, mirror_.size()),
        text);
    const std::int32_t at = std::max(pos, 0);
    const std::int32_t after = clampIndex(std::int64_t{at} + length);
    if (textModel_ == nullptr) {
        return after;
    }
    // The line length follows only what the story really took.
    if (textModel_->insert(at, text) != host::kSuccess) {
        return after;
    }
    lineLength_ = clampIndex(std::int64_t{lineLength_} + length);
    if (style) {
        applyCharStyle(style, at, length);
    }
    // Text typed after the value starts unstyled.
    applyCharStyle(std::string(kNoCharacterStyle), after, 0);
    return after;
}

void MyTextModel::deleteTextAt(std::int32_t pos, std::int32_t len) {
    if (len <= 0) {
        return;
    }
    const auto [start, count] = rangeInside(pos, len, mirror_.size());
    mirror_.erase(start, count);
    // The range must end before the final return. In a story of 10 units that return is at index
    // 9: pos 7 with len 2 is removed, pos 7 with len 3 leaves the story as it is.
    if (textModel_ == nullptr || storyLength() <= std::int64_t{pos} + len || pos < 0) {
        return;
    }
    if (textModel_->remove(pos, len) == host::kSuccess) {
        lineLength_ = clampIndex(std::int64_t{lineLength_} - len);
    }
}

host::UID MyTextModel::charStyleNamed(const std::string& name) const {
    const host::IWorkspace* workspace = workspaceOf(textModel_);
    if (workspace == nullptr) {
        return host::kInvalidUID;
    }
    return workspace->FindStyleByName(host::StyleKind::kCharacter, plat::toUtf16(name));
}

void MyTextModel::applyCharStyle(const std::optional<std::string>& name, std::int32_t pos,
                                 std::int32_t len) {
    if (!name || textModel_ == nullptr) {
        return;
    }
    const host::UID style = charStyleNamed(*name);
    if (style == host::kInvalidUID) {
        return;
    }
    if (pos == -1) {
        pos = storyLength() - 1;
    }
    textModel_->applyCharStyle(pos, len, style);
}

// The last index is that of the final return, so inserting there pushes the final return back by
// one.
void MyTextModel::addCR() {
    insertTextAt(storyLength() - 1, u"\r", std::nullopt);
}

char16_t MyTextModel::charAt(std::int32_t index) const {
    if (textModel_ == nullptr || index < 0 || index >= storyLength()) {
        return 0;
    }
    return textModel_->charAt(index);
}

char16_t MyTextModel::lastChar() const {
    const std::int32_t total = storyLength();
    // The final return is at total - 1, so the character before it is at total - 2; a story of 5
    // units gives index 3.
    return total < 2 ? char16_t{0} : charAt(total - 2);
}

void MyTextModel::deleteLastChar() {
    const std::int32_t total = storyLength();
    if (total >= 2) {
        // This range ends right before the final return, the furthest that deleteTextAt() still
        // removes from the story.
        deleteTextAt(total - 2, 1);
    }
}

bool MyTextModel::isOverset() const {
    if (textModel_ == nullptr) {
        return true;
    }
    host::IFrameList* frames = textModel_->frameList();
    if (frames == nullptr || !frames->HasComposer()) {
        return true;
    }
    // Edits can change how the text flows, so the overset state is read only after composing
    // again.
    frames->Recompose();
    return frames->IsOverset();
}

void MyTextModel::clear() {
    const std::int32_t total = storyLength();
    if (textModel_ == nullptr || total < 2) {
        return;
    }
    // Everything but the final return goes: a story of 10 units loses indexes 0 to 8.
    textModel_->remove(0, total - 1);
}

std::int32_t MyTextModel::length() const {
    return textModel_ != nullptr ? storyLength() - 1 : 0;
}

std::u16string MyTextModel::substringWithRange(long location, long len) const {
    // Reads the mirror, not the story; a negative length counts as 0 and a range that sticks out
    // is cut to the part inside.
    const auto [start, count] = rangeInside(location, std::max(len, 0L), mirror_.size());
    return mirror_.substr(start, count);
}

host::UID MyTextModel::paraStyle(const std::optional<std::string>& name) const {
    const host::IWorkspace* workspace = workspaceOf(textModel_);
    if (!name || workspace == nullptr) {
        return host::kInvalidUID;
    }
    return workspace->FindStyleByName(host::StyleKind::kParagraph, plat::toUtf16(*name));
}

void MyTextModel::applyParaStyle(const std::optional<std::string>& name, std::int32_t pos,
                                 std::int32_t len) {
    if (textModel_ == nullptr) {
        return;
    }
    if (pos == -1) {
        pos = storyLength() - 1;
    }
    // Runs before the paragraph style is looked up, so the character style at the story's end is
    // cleared even when the name is missing or unknown.
    if (len == 0) {
        applyCharStyle(std::string(kNoCharacterStyle), storyLength() - 1, 0);
    }
    const host::UID style = paraStyle(name);
    if (style == host::kInvalidUID) {
        return;
    }
    textModel_->applyParaStyle(pos, len, style);
}

void MyTextModel::log(const std::string& name) const {
    const Text folder = temporaryPath(std::nullopt, std::nullopt);
    if (!folder) {
        return;
    }
    // The name must not lead out of the private folder.
    const Text path = checkedPathByAppendingComponent(*folder, name, std::nullopt);
    if (!path || !plat::writeFileAtomically(*path, plat::toUtf8(mirror_))) {
        return;
    }
    openDocWithPath(*path);
}

// Both overloads change no text or style; they only beep and write a log line.
void MyTextModel::setAttributes(std::int32_t, std::int32_t, const std::optional<std::string>&) {
    beep();
    plat::systemLog("####\tsetAttributes");
}

void MyTextModel::setAttributes(std::int32_t, std::int32_t, const plat::Value&) {
    beep();
    plat::systemLog("####\tsetAttributes");
}

void MyTextModel::enumTextAttributes(EnumTextAttributesProc, void*) const {}

// The scan.

std::vector<MyTextModel::Line> MyTextModel::lines() {
    forgetRecordCopy(); // the record may have changed since the last scan
    std::vector<Line> found;
    const std::u16string_view text = mirror_;
    std::size_t start = 0;
    // start can equal the size when the text ends in a return; that last empty piece finds no
    // further return and leaves through the break below.
    while (start <= text.size()) {
        std::size_t end = text.find(u'\r', start);
        const bool last = end == std::u16string_view::npos;
        if (last) {
            end = text.size();
        }
        const std::u16string_view paragraph = text.substr(start, end - start);
        // The ">>" is searched from behind the "<<", so a paragraph with only an earlier ">>" is
        // skipped.
        const std::size_t open = paragraph.find(kOpen);
        if (open != std::u16string_view::npos &&
            paragraph.find(kClose, open + 2) != std::u16string_view::npos) {
            Line line;
            line.pos = static_cast<std::int64_t>(start);
            // The extra 1 counts the return, so "<<A>>" and its return have length 6; doLine()
            // relies on this when it tests for a length of 1.
            line.len = static_cast<std::int64_t>(paragraph.size()) + 1;
            // The paragraph's return belongs to its text (none after the last piece).
            line.phs = placeHoldersOfLine(text.substr(start, last ? end - start : end - start + 1),
                                          line.pos);
            found.push_back(std::move(line));
        }
        if (last) {
            break;
        }
        start = end + 1;
    }
    return found;
}

std::vector<QuorvanePlaceHolder::Ptr> MyTextModel::placeHoldersForLine(std::u16string_view line,
                                                                       std::int64_t base) {
    forgetRecordCopy();
    return placeHoldersOfLine(line, base);
}

// currentRecordCopy() compares by object identity, so a record edited in place would still match
// its old copy. Each scan therefore starts by dropping the copy.
void MyTextModel::forgetRecordCopy() {
    copiedRecord_ = plat::Value();
    recordCopy_ = plat::Value();
}

const plat::Value& MyTextModel::currentRecordCopy() {
    // A new copy is made only when the row has moved to another record; placeholders bound earlier
    // keep the copy they were given.
    if (!currentRecord_.isSameObject(copiedRecord_)) {
        copiedRecord_ = currentRecord_;
        recordCopy_ = currentRecord_.isNil() ? plat::Value() : currentRecord_.deepCopy(false);
    }
    return recordCopy_;
}

std::vector<QuorvanePlaceHolder::Ptr> MyTextModel::placeHoldersOfLine(std::u16string_view line,
                                                                      std::int64_t base) {
    std::vector<QuorvanePlaceHolder::Ptr> found;
    std::size_t offset = 0;
    while (true) {
        const std::size_t open = line.find(kOpen, offset);
        if (open == std::u16string_view::npos) {
            break;
        }
        const std::size_t close = line.find(kClose, open + 2);
        if (close == std::u16string_view::npos) {
            break;
        }
        // Positions are turned from line offsets into story indexes: with base 20, "Hi <<A>>"
        // gives pos1 23 and pos2 26.
        auto placeHolder = QuorvanePlaceHolder::placeHolderWithPos1(
            static_cast<long>(base + static_cast<std::int64_t>(open)),
            static_cast<long>(base + static_cast<std::int64_t>(close)));
        placeHolder->shareMapping(currentRecordCopy());
        found.push_back(std::move(placeHolder));
        // The row moves after the binding, so the placeholder with the "#" still takes the current
        // record and the next one found, in this line or a later one, takes the following record.
        if (close > 0 && line[close - 1] == u'#') {
            offsetRow(1);
        }
        offset = close + 2;
    }
    return found;
}

// The fill of one line, from its last placeholder to its first.

void MyTextModel::doLine(const Line& line) {
    // insertTextAt() and deleteTextAt() keep this up to date from here on, so after the loop it
    // tells what is left of the paragraph.
    lineLength_ = clampIndex(line.len);
    if (line.phs.empty()) {
        return;
    }
    // Must run before the loop, which erases the key it reads from the mirror.
    doLastPlaceHolder(*line.phs.back());
    // Back to front, since each replacement shifts only the text behind it and leaves the
    // positions of earlier placeholders valid.
    for (auto it = line.phs.rbegin(); it != line.phs.rend(); ++it) {
        doPlaceHolder(**it);
    }
    const std::int32_t pos = clampIndex(line.pos);
    // Only the return is left. "<<A>>" with an empty value starts at length 6 and loses 2 and then
    // 3, which leaves 1, so the whole paragraph goes.
    if (lineLength_ == 1 && rmvEmptyLines_) {
        deleteTextAt(pos, 1);
        return;
    }
    if (endChar_ != 0) {
        // Both indexes come from the line length before the end character goes in.
        const std::int32_t returnIndex = clampIndex(std::int64_t{pos} + lineLength_ - 1);
        const std::u16string endText(1, endChar_);
        insertTextAt(returnIndex, endText, std::nullopt);
        // Blanks before the end character are removed. If "<<A>> <<.>>" at index 0 has become "Bob
        // " and its return, the length is 5, "." goes in at index 4, and the blank at index 3 is
        // deleted, which gives "Bob.".
        if (returnIndex >= 2) {
            rmvSpacesBackwards(returnIndex - 1);
        }
    }
}

void MyTextModel::doLastPlaceHolder(const QuorvanePlaceHolder& placeHolder) {
    // Reset for each line, so an end character from the line before is not carried over.
    endChar_ = 0;
    const std::u16string key = placeHolder.key(mirror_);
    // A key of one unit without a value in the record is taken as literal punctuation. The lookup
    // uses the record current at fill time, not the one bound to the placeholder.
    if (key.size() == 1 &&
        !stringForKey(currentRecord_, plat::toUtf8(key), std::nullopt).has_value()) {
        endChar_ = key.front();
    }
}

void MyTextModel::doPlaceHolder(const QuorvanePlaceHolder& placeHolder) {
    const std::int32_t pos1 = placeHolder.pos1();
    const std::int32_t pos2 = placeHolder.pos2();
    const std::u16string key = placeHolder.key(mirror_);
    const ValueAndStyle found = stringAndStyleForKey(plat::toUtf8(key), placeHolder.mapping());
    const std::u16string value = plat::toUtf16(found.value);
    // The value goes in before the ">>", then the ">>" and last the "<<" with the key are deleted,
    // so pos1 stays valid throughout. For "<<A>>" at index 10 and value "Bob": insert at 13,
    // delete 2 at 16, delete 3 at 10.
    insertTextAt(pos2, value, found.style);
    deleteTextAt(clampIndex(std::int64_t{pos2} + unitCount(value)), 2);
    deleteTextAt(pos1, pos2 - pos1);
}

void MyTextModel::rmvSpacesBackwards(std::int32_t index) {
    if (index < 1) {
        return;
    }
    std::int32_t count = 0;
    // Counts blanks in the story from the index down; any other character, such as the return of
    // the paragraph before, stops it, and index 0 is not looked at.
    for (std::int32_t i = index; i >= 1 && charAt(i) == u' '; --i) {
        ++count;
    }
    // With index 6 and 2 blanks the range starts at 5. A count of 0 makes this call do nothing.
    deleteTextAt(index - count + 1, count);
}

// Values and styles of keys.

MyTextModel::ValueAndStyle MyTextModel::stringAndStyleForKey(std::string_view key,
                                                             const plat::Value& record) {
    if (key.empty()) {
        return {};
    }
    // Only one trailing mark is taken off: "Name #" loses its "#" and is looked up as "Name " with
    // the blank.
    const char last = key.back();
    if (last == '#') {
        const std::string_view rest = key.substr(0, key.size() - 1);
        return {stringForMapping(rest, record), styleForKey(rest, record)};
    }
    if (last == ' ') {
        const std::string_view rest = key.substr(0, key.size() - 1);
        std::string value = stringForMapping(rest, record);
        // "City " gives "Rome " for the value "Rome" but nothing for an empty one, so a missing
        // value leaves no stray blank. The style is looked up without the blank.
        if (!value.empty()) {
            value.push_back(' ');
        }
        return {std::move(value), styleForKey(rest, record)};
    }
    return {stringForMapping(key, record), styleForKey(key, record)};
}

std::string MyTextModel::stringForMapping(std::string_view key, const plat::Value& record) {
    // A column that yields an empty text still counts as found; the rule is tried only when the
    // column yields no value.
    if (auto value = stringForKey(record, key, std::nullopt)) {
        return std::move(*value);
    }
    if (auto value = ruleValueForKey(record, key)) {
        return std::move(*value);
    }
    return {};
}

std::optional<std::string> MyTextModel::styleForKey(std::string_view key,
                                                    const plat::Value& record) {
    // The style name sits in the same record as the value: key "City" reads column "#City".
    std::string column = "#";
    column.append(key);
    std::optional<std::string> style = stringForKey(record, column, std::nullopt);
    if (!style || style->empty()) {
        return std::nullopt;
    }
    return style;
}

} // namespace qv
