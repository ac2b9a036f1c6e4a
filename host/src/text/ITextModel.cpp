/*
 * Holds a story's UTF-16 text with two parallel run lists, for character and paragraph styles, and
 * a strand of items anchored at single characters. Inserting or removing text has to move all of
 * these by the same amount, then realign paragraph runs to the returns and call changed(), which
 * raises the revision that frame composition compares. Arguments are checked before state is
 * touched, so a refused edit leaves the story as it was. The text ends in a return that remove()
 * will not take, and insert() places text before it.
 */
#include "host/ITextModel.h"

#include "host/IDataBase.h"
#include "host/IInlineWrapper.h"
#include "model/model.h"
#include "text/storyLayout.h"
#include "text/storyModel.h"

#include <algorithm>
#include <limits>

namespace host {

namespace {

constexpr char16_t kReturn = u'\r';

// Run lists cover the text: sorted, contiguous from 0, no empty runs, neighbours differ.
void normalize(std::vector<TextRun>& runs) {
    std::vector<TextRun> out;
    out.reserve(runs.size());
    for (const TextRun& run : runs) {
        if (run.length <= 0) {
            continue;
        }
        // Starts are not recomputed, so the caller must pass contiguous runs: {0,4,A},{4,6,A}
        // become {0,10,A} by adding lengths alone.
        if (!out.empty() && out.back().style == run.style) {
            out.back().length += run.length;
        } else {
            out.push_back(run);
        }
    }
    runs = std::move(out);
}

// Index of the run holding pos; runs.size() when pos lies at or beyond the end.
size_t runIndexAt(const std::vector<TextRun>& runs, int32_t pos) {
    auto it = std::upper_bound(runs.begin(), runs.end(), pos,
                               [](int32_t p, const TextRun& run) { return p < run.start; });
    if (it == runs.begin()) {
        return runs.size();
    }
    --it;
    return pos < it->start + it->length ? static_cast<size_t>(it - runs.begin()) : runs.size();
}

// Makes pos a run boundary.
void splitAt(std::vector<TextRun>& runs, int32_t pos) {
    const size_t i = runIndexAt(runs, pos);
    if (i == runs.size() || runs[i].start == pos) {
        return;
    }
    // The tail is measured before the head is shortened: {0,10} split at 4 gives {0,4} and {4,6}.
    TextRun tail = runs[i];
    tail.start = pos;
    tail.length = runs[i].start + runs[i].length - pos;
    runs[i].length = pos - runs[i].start;
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
}

// Opens a gap at pos and fills it: inserting 3 units of B at 4 into {0,10,A} gives
// {0,4,A},{4,3,B},{7,6,A}. Were B equal to A, normalize() would join them to {0,13,A}.
void insertRun(std::vector<TextRun>& runs, int32_t pos, int32_t length, UID style) {
    splitAt(runs, pos);
    auto at =
        std::find_if(runs.begin(), runs.end(), [pos](const TextRun& r) { return r.start >= pos; });
    for (auto it = at; it != runs.end(); ++it) {
        it->start += length;
    }
    runs.insert(at, TextRun{pos, length, style});
    normalize(runs);
}

// After both splits a run lies wholly inside or outside the range, so it is dropped or shifted
// whole. Taking 3 units at 4 from {0,4,A},{4,3,B},{7,6,A} leaves {0,10,A}.
void removeRuns(std::vector<TextRun>& runs, int32_t pos, int32_t length) {
    splitAt(runs, pos);
    splitAt(runs, pos + length);
    std::vector<TextRun> out;
    for (const TextRun& run : runs) {
        if (run.start >= pos && run.start < pos + length) {
            continue;
        }
        TextRun kept = run;
        if (kept.start >= pos + length) {
            kept.start -= length;
        }
        out.push_back(kept);
    }
    runs = std::move(out);
    normalize(runs);
}

void applyRuns(std::vector<TextRun>& runs, int32_t start, int32_t length, UID style) {
    splitAt(runs, start);
    splitAt(runs, start + length);
    for (TextRun& run : runs) {
        if (run.start >= start && run.start < start + length) {
            run.style = style;
        }
    }
    normalize(runs);
}

UID styleAt(const std::vector<TextRun>& runs, int32_t index) {
    const size_t i = runIndexAt(runs, index);
    return i == runs.size() ? kInvalidUID : runs[i].style;
}

// The length is compared with the room left instead of being added first, so a huge one cannot
// overflow. With total 10, {0,4},{4,6} passes and {0,4},{5,5} fails on its start.
bool coversExactly(const std::vector<TextRun>& runs, int32_t total) {
    int32_t at = 0;
    for (const TextRun& run : runs) {
        if (run.start != at || run.length <= 0 || run.length > total - at) {
            return false;
        }
        at += run.length;
    }
    return at == total;
}

} // namespace

ITextModel::ITextModel() : Object(kClass::kStory) {}

// layout_ is not copied: it is built from one particular model, so the copy makes its own when
// layout() is first called.
ITextModel::ITextModel(const ITextModel& other)
    : Object(other), text_(other.text_), charRuns_(other.charRuns_), paraRuns_(other.paraRuns_),
      strand_(other.strand_), holders_(other.holders_), insertionIndex_(other.insertionIndex_),
      insertionStyle_(other.insertionStyle_), revision_(other.revision_) {}

ITextModel::~ITextModel() = default;

char16_t ITextModel::charAt(int32_t index) const {
    return index >= 0 && index < TotalLength() ? text_[static_cast<size_t>(index)] : u'\0';
}

void ITextModel::SetText(std::u16string text) {
    if (text.empty() || text.back() != kReturn) {
        text.push_back(kReturn);
    }
    // Read before the runs are replaced: the whole new text takes the styles of the old first
    // character.
    const UID charStyle = styleAt(charRuns_, 0);
    const UID paraStyle = styleAt(paraRuns_, 0);
    text_ = std::move(text);
    charRuns_ = {{0, TotalLength(), charStyle}};
    paraRuns_ = {{0, TotalLength(), paraStyle}};
    strand_.clear();
    insertionIndex_ = -1;
    changed();
}

ErrorCode ITextModel::insert(int32_t pos, std::u16string_view text) {
    // pos must name an existing character, so text can go in front of the final return but not
    // after it.
    if (pos < 0 || pos >= TotalLength()) {
        return kOutOfRange;
    }
    if (text.empty()) {
        return kSuccess;
    }
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - TotalLength())) {
        return kOutOfRange;
    }
    const auto length = static_cast<int32_t>(text.size());
    // A style left for this spot by applyCharStyle() wins; otherwise the new text continues the
    // character before it, or at 0 takes the style of the first one.
    const UID charStyle = insertionIndex_ == pos ? insertionStyle_
                          : pos > 0              ? styleAt(charRuns_, pos - 1)
                                                 : styleAt(charRuns_, 0);
    const UID paraStyle = styleAt(paraRuns_, pos);
    text_.insert(static_cast<size_t>(pos), text);
    insertRun(charRuns_, pos, length, charStyle);
    insertRun(paraRuns_, pos, length, paraStyle);
    for (OwnedItemEntry& entry : strand_) {
        // An item anchored at pos itself moves too, since the new text goes in front of its anchor
        // character.
        if (entry.index >= pos) {
            entry.index += length;
        }
    }
    alignParaRuns(pos, pos + length);
    insertionIndex_ = -1;
    changed();
    return kSuccess;
}

ErrorCode ITextModel::remove(int32_t pos, int32_t length) {
    if (pos < 0 || length < 0 || pos >= TotalLength()) {
        return kOutOfRange;
    }
    if (length == 0) {
        return kSuccess;
    }
    // The final return stays: a range reaching it changes nothing.
    if (static_cast<int64_t>(pos) + length > static_cast<int64_t>(TotalLength()) - 1) {
        return kOutOfRange;
    }
    std::vector<UID> going;
    std::vector<OwnedItemEntry> kept;
    for (const OwnedItemEntry& entry : strand_) {
        if (entry.index >= pos && entry.index < pos + length) {
            going.push_back(entry.item);
            continue;
        }
        OwnedItemEntry moved = entry;
        if (moved.index >= pos + length) {
            moved.index -= length;
        }
        kept.push_back(moved);
    }
    text_.erase(static_cast<size_t>(pos), static_cast<size_t>(length));
    removeRuns(charRuns_, pos, length);
    removeRuns(paraRuns_, pos, length);
    strand_ = std::move(kept);
    // Removing a return joins two paragraphs: taking unit 2 from "ab\rcd\r" leaves "abcd\r", whose
    // runs may still change at 2 until the whole takes the style of "ab".
    alignParaRuns(pos, pos);
    insertionIndex_ = -1;
    changed();
    // The strand no longer names them, so deleting them does not come back here.
    if (IDataBase* db = GetDataBase()) {
        for (UID wrapper : going) {
            detail::deletePageItem(db, wrapper);
        }
    }
    return kSuccess;
}

ErrorCode ITextModel::applyCharStyle(int32_t start, int32_t length, UID style) {
    if (start < 0 || length < 0 || start > TotalLength() || length > TotalLength() - start) {
        return kOutOfRange;
    }
    if (style != kInvalidUID && GetDataBase() != nullptr &&
        GetDataBase()->GetClass(style) != kClass::kCharStyle) {
        return kInvalidItem;
    }
    // An empty range changes no text. The style waits for an insert() at exactly this index, and
    // the next insert(), remove() or SetText() drops it. The revision stays, so no recomposition
    // follows.
    if (length == 0) {
        insertionIndex_ = start;
        insertionStyle_ = style;
        return kSuccess;
    }
    applyRuns(charRuns_, start, length, style);
    insertionIndex_ = -1;
    changed();
    return kSuccess;
}

ErrorCode ITextModel::applyParaStyle(int32_t start, int32_t length, UID style) {
    if (start < 0 || length < 0 || start > TotalLength() || length > TotalLength() - start) {
        return kOutOfRange;
    }
    if (style != kInvalidUID && GetDataBase() != nullptr &&
        GetDataBase()->GetClass(style) != kClass::kParaStyle) {
        return kInvalidItem;
    }
    // Widens the range to whole paragraphs. In "ab\rcd\r", start 1 and length 3 give first 1 and
    // last 3, so from becomes 0 and to becomes 6.
    const int32_t first = std::min(start, TotalLength() - 1);
    // With length 0 the end would fall before the start; max() keeps one character, so the
    // paragraph holding start is styled.
    const int32_t last = std::max(first, std::min(start + length - 1, TotalLength() - 1));
    const size_t before =
        text_.rfind(kReturn, first == 0 ? std::u16string::npos : static_cast<size_t>(first - 1));
    const int32_t from =
        first == 0 || before == std::u16string::npos ? 0 : static_cast<int32_t>(before) + 1;
    // Depends on the closing return for a match; npos would turn into 0 here and leave an empty
    // range.
    const auto to = static_cast<int32_t>(text_.find(kReturn, static_cast<size_t>(last))) + 1;
    applyRuns(paraRuns_, from, to - from, style);
    changed();
    return kSuccess;
}

UID ITextModel::charStyleAt(int32_t index) const {
    return styleAt(charRuns_, std::clamp(index, 0, TotalLength() - 1));
}

UID ITextModel::paraStyleAt(int32_t index) const {
    return styleAt(paraRuns_, std::clamp(index, 0, TotalLength() - 1));
}

std::vector<OwnedItemEntry> ITextModel::ownedItems(int32_t start, int32_t end) const {
    std::vector<OwnedItemEntry> out;
    for (const OwnedItemEntry& entry : strand_) {
        if (entry.index >= start && entry.index < end) {
            out.push_back(entry);
        }
    }
    return out;
}

UID ITextModel::ownedItemAt(int32_t index) const {
    // Needs the strand sorted by index without duplicates, which anchorItem() and setOwnedItems()
    // maintain.
    auto it = std::lower_bound(strand_.begin(), strand_.end(), index,
                               [](const OwnedItemEntry& e, int32_t i) { return e.index < i; });
    return it != strand_.end() && it->index == index ? it->item : kInvalidUID;
}

ErrorCode ITextModel::anchorItem(int32_t pos, UID wrapper, int32_t extra) {
    IDataBase* db = GetDataBase();
    const auto* w = db == nullptr ? nullptr : db->instantiate<IInlineWrapper>(wrapper);
    if (w == nullptr || w->GetStoryUID() != GetUID() ||
        std::any_of(strand_.begin(), strand_.end(),
                    [wrapper](const OwnedItemEntry& e) { return e.item == wrapper; })) {
        return kInvalidItem;
    }
    // A frame that shows this story, itself or through its own inlines, would hold itself.
    if (detail::itemShowsStory(db, wrapper, GetUID())) {
        return kNotAllowed;
    }
    // insert() makes room and shifts the entries from pos on: with entries at 2 and 5, anchoring
    // at 5 ends in 2, 5, 6. It can refuse, so the strand is left alone until it has succeeded.
    if (const ErrorCode err = insert(pos, std::u16string_view(&kAnchorCharacter, 1));
        err != kSuccess) {
        return err;
    }
    auto at = std::lower_bound(strand_.begin(), strand_.end(), pos,
                               [](const OwnedItemEntry& e, int32_t i) { return e.index < i; });
    strand_.insert(at, OwnedItemEntry{pos, wrapper, extra});
    // insert() reported its change before the strand was complete, so this entry needs a revision
    // of its own.
    changed();
    return kSuccess;
}

IFrameList* ITextModel::frameList() {
    return holders_.empty() ? nullptr : &layout().frameList;
}

bool ITextModel::setRuns(std::vector<TextRun> charRuns, std::vector<TextRun> paraRuns) {
    // Both lists are checked before either is taken, so a bad one changes nothing. Paragraph runs
    // may still break inside a paragraph; alignParaRuns() then settles them.
    if (!coversExactly(charRuns, TotalLength()) || !coversExactly(paraRuns, TotalLength())) {
        return false;
    }
    charRuns_ = std::move(charRuns);
    paraRuns_ = std::move(paraRuns);
    normalize(charRuns_);
    normalize(paraRuns_);
    alignParaRuns();
    changed();
    return true;
}

bool ITextModel::setOwnedItems(std::vector<OwnedItemEntry> strand) {
    // Entries must rise strictly and each sit on an anchor character before the final return, so
    // the text has to be set first. An anchor character without an entry is let through.
    for (size_t i = 0; i < strand.size(); ++i) {
        const int32_t index = strand[i].index;
        if (index < 0 || index >= TotalLength() - 1 || charAt(index) != kAnchorCharacter ||
            strand[i].item == kInvalidUID || (i > 0 && strand[i - 1].index >= index)) {
            return false;
        }
    }
    strand_ = std::move(strand);
    changed();
    return true;
}

ITextModel::Layout& ITextModel::layout() {
    if (!layout_) {
        layout_ = std::make_unique<Layout>(*this);
    }
    return *layout_;
}

void ITextModel::changed() {
    ++revision_;
    if (IDataBase* db = GetDataBase()) {
        db->SetModified(true);
    }
}

// Every paragraph takes the style its first character has.
void ITextModel::alignParaRuns() {
    // Built aside so that styleAt() keeps reading the old runs. In "ab\rcd\r", {0,1,P},{1,5,Q}
    // becomes {0,3,P},{3,3,Q}.
    std::vector<TextRun> out;
    int32_t start = 0;
    while (start < TotalLength()) {
        const size_t ret = text_.find(kReturn, static_cast<size_t>(start));
        const int32_t end =
            ret == std::u16string::npos ? TotalLength() : static_cast<int32_t>(ret) + 1;
        out.push_back({start, end - start, styleAt(paraRuns_, start)});
        start = end;
    }
    normalize(out);
    paraRuns_ = std::move(out);
}

// Does the same for just the paragraphs an edit touched, without walking the whole story.
void ITextModel::alignParaRuns(int32_t from, int32_t to) {
    const int32_t total = TotalLength();
    from = std::clamp(from, 0, total - 1);
    to = std::clamp(to, from, total - 1);
    const size_t before =
        from == 0 ? std::u16string::npos : text_.rfind(kReturn, static_cast<size_t>(from - 1));
    int32_t start = before == std::u16string::npos ? 0 : static_cast<int32_t>(before) + 1;
    while (start <= to) {
        const size_t ret = text_.find(kReturn, static_cast<size_t>(start));
        const int32_t end = ret == std::u16string::npos ? total : static_cast<int32_t>(ret) + 1;
        // Looked up anew for each paragraph, because applyRuns() may split and merge runs. A
        // paragraph is aligned when the run holding its first unit reaches its end.
        const size_t run = runIndexAt(paraRuns_, start);
        const bool aligned =
            run < paraRuns_.size() && paraRuns_[run].start + paraRuns_[run].length >= end;
        if (!aligned) {
            applyRuns(paraRuns_, start, end - start, styleAt(paraRuns_, start));
        }
        start = end;
    }
}

} // namespace host
