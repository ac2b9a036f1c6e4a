#pragma once

#include "host/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class IFrameList;

// A range of text with one style; a story's runs cover its text without gaps or overlaps.
struct TextRun {
    int32_t start = 0;
    int32_t length = 0;
    UID style = kInvalidUID; // 0: no character style / the default paragraph style
    bool operator==(const TextRun&) const = default;
};

// An entry of the owned-item strand: an inline wrapper anchored at a U+FFFC of the text.
struct OwnedItemEntry {
    int32_t index = 0;
    UID item = kInvalidUID; // the inline wrapper
    int32_t extra = 0;
    bool operator==(const OwnedItemEntry&) const = default;
};

// A story: UTF-16 text that always ends with the final return "\r" (a character above U+FFFF
// takes two indexes), its character and paragraph style runs, the items anchored in it and the
// multi-column items of the text frames it flows through, in thread order.
class ITextModel : public Object {
public:
    static constexpr char16_t kAnchorCharacter = u'\uFFFC';

    ITextModel();
    ITextModel(const ITextModel& other); // the composition is not copied
    ~ITextModel() override;
    std::unique_ptr<Object> clone() const override { return std::make_unique<ITextModel>(*this); }

    const std::u16string& text() const { return text_; }
    // Includes the final return.
    int32_t TotalLength() const { return static_cast<int32_t>(text_.size()); }
    // The UTF-16 unit at an index; 0 outside the text.
    char16_t charAt(int32_t index) const;

    // Replaces the whole text (a final return is added when missing). The runs become one run
    // each with the styles they had at index 0; the strand is emptied, and inlines it named are
    // the caller's business.
    void SetText(std::u16string text);

    // Inserts before index pos (0 <= pos < TotalLength: never after the final return).
    // The new text takes the insertion style set at pos, else the character style of the
    // character before it, and the paragraph style of its paragraph. Anchors at or after pos
    // move along. kOutOfRange for a bad position.
    ErrorCode insert(int32_t pos, std::u16string_view text);
    // Removes [pos, pos + length). A range reaching the final return is refused with
    // kOutOfRange and changes nothing. Items anchored inside the range are deleted with it.
    ErrorCode remove(int32_t pos, int32_t length);

    // Applies a character style (0 or a character style of this database) to a range. A
    // zero-length apply succeeds and sets the style of text inserted at start next.
    ErrorCode applyCharStyle(int32_t start, int32_t length, UID style);
    // Applies a paragraph style to every paragraph the range touches (length 0: the paragraph
    // at start).
    ErrorCode applyParaStyle(int32_t start, int32_t length, UID style);
    const std::vector<TextRun>& charRuns() const { return charRuns_; }
    const std::vector<TextRun>& paraRuns() const { return paraRuns_; }
    UID charStyleAt(int32_t index) const;
    UID paraStyleAt(int32_t index) const;

    // The strand, in index order.
    const std::vector<OwnedItemEntry>& ownedItems() const { return strand_; }
    // Entries with start <= index < end.
    std::vector<OwnedItemEntry> ownedItems(int32_t start, int32_t end) const;
    // The inline wrapper anchored at an index, or 0.
    UID ownedItemAt(int32_t index) const;
    // Inserts U+FFFC at pos with a strand entry for the wrapper (which must name this story).
    ErrorCode anchorItem(int32_t pos, UID wrapper, int32_t extra = 0);

    // Multi-column items of the story's text frames in thread order; empty for a frameless
    // story. Kept in step with the holders' story by the model.
    const std::vector<UID>& textHolders() const { return holders_; }
    std::vector<UID>& textHolders() { return holders_; }
    // The inner frames in thread order with their composition; null when the story has no
    // frames.
    IFrameList* frameList();

    // Counts every change of text, runs or strand, so a composition knows it is stale.
    uint64_t revision() const { return revision_; }

    // Whole runs and strand at once, as the reader and the story copy set them. False (and no
    // change) when the runs do not cover the text exactly or an entry is not on a U+FFFC.
    bool setRuns(std::vector<TextRun> charRuns, std::vector<TextRun> paraRuns);
    bool setOwnedItems(std::vector<OwnedItemEntry> strand);

    // Internal: the composition cache behind the frame list.
    struct Layout;
    Layout& layout();

private:
    void changed();
    void alignParaRuns();
    // Only the paragraphs that hold an index in [from, to]: an edit changes no others.
    void alignParaRuns(int32_t from, int32_t to);

    std::u16string text_ = u"\r";
    std::vector<TextRun> charRuns_ = {{0, 1, kInvalidUID}};
    std::vector<TextRun> paraRuns_ = {{0, 1, kInvalidUID}};
    std::vector<OwnedItemEntry> strand_;
    std::vector<UID> holders_;
    // A zero-length character style apply: the style of text inserted at that index next.
    int32_t insertionIndex_ = -1;
    UID insertionStyle_ = kInvalidUID;
    uint64_t revision_ = 0;
    std::unique_ptr<Layout> layout_;
};

} // namespace host
