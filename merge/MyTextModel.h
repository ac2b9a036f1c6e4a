#pragma once

#include "host/Types.h"
#include "host/UIDRef.h"
#include "merge/QuorvanePlaceHolder.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {
class ITextModel;
}

namespace qv {

// A mirror of a story's text model that fills placeholders: the mirror holds the story's
// characters index for index (UTF-16, never normalised, the final return included), so every
// search runs on the mirror while every edit goes to the mirror and to the story alike.
//
// Lives for one fill on the caller's stack. The text model belongs to its document, which stays
// open for the model's whole life.
class MyTextModel {
public:
    // A paragraph that holds at least one placeholder, as the scan found it.
    struct Line {
        std::int64_t pos = 0; // story index of the paragraph's first character
        std::int64_t len = 0; // paragraph length, its return included
        std::vector<QuorvanePlaceHolder::Ptr> phs;
    };

    // Value and character style for a placeholder key; no style is nullopt.
    struct ValueAndStyle {
        std::string value;
        std::optional<std::string> style;
    };

    using EnumTextAttributesProc = bool (*)(std::int32_t pos, std::int32_t len,
                                            const plat::Value& attributes, void* context);

    static constexpr const char* kNoCharacterStyle = "[No character style]";

    MyTextModel();
    // The story's text model, or none when the reference names no story.
    explicit MyTextModel(const host::UIDRef& story);
    explicit MyTextModel(host::ITextModel* textModel);
    MyTextModel(const MyTextModel&) = delete;
    MyTextModel& operator=(const MyTextModel&) = delete;
    ~MyTextModel() = default;

    void init();
    void setup(host::ITextModel* textModel);

    host::ITextModel* textModel() const { return textModel_; }
    const std::u16string& mirror() const { return mirror_; }
    const plat::Value& rows() const { return rows_; }
    void setRows(plat::Value rows) { rows_ = std::move(rows); }
    std::int64_t row() const { return row_; }
    const plat::Value& currentRecord() const { return currentRecord_; }
    std::int32_t lineLength() const { return lineLength_; }
    void setLineLength(std::int32_t length) { lineLength_ = length; }
    char16_t endChar() const { return endChar_; }
    void setEndChar(char16_t c) { endChar_ = c; }
    bool rmvEmptyLines() const { return rmvEmptyLines_; }
    void setRmvEmptyLines(bool remove) { rmvEmptyLines_ = remove; }

    // The story's characters, its final return included; nullopt without a text model.
    std::optional<std::u16string> string() const;

    // The current record follows the row; a row outside the records binds to no record.
    void setRow(std::int64_t n);
    void offsetRow(std::int64_t n);

    // Inserts into the mirror and the story; returns the index after the inserted text (pos
    // itself when the text is empty). The inserted range takes the style when the document has
    // it, and the index after it "[No character style]", so typing there is unstyled.
    std::int32_t insertTextAt(std::int32_t pos, std::u16string_view text,
                              const std::optional<std::string>& style);
    // Deletes from the mirror; from the story only when the range stops before its final
    // return, which the story always keeps.
    void deleteTextAt(std::int32_t pos, std::int32_t len);
    // pos -1 is the story's last index. Nothing for no name or a name the document lacks.
    void applyCharStyle(const std::optional<std::string>& name, std::int32_t pos, std::int32_t len);
    // A return before the story's final one.
    void addCR();
    // One UTF-16 unit (the high surrogate of a character above U+FFFF); 0 outside the story.
    char16_t charAt(std::int32_t index) const;
    // The character before the final return; 0 for a story shorter than 2.
    char16_t lastChar() const;
    void deleteLastChar();
    // True without a text model, frame list or composer; else after recomposing whether the
    // text overflows its frames.
    bool isOverset() const;

    // Operations no fill calls.
    void clear();
    std::int32_t length() const;
    std::u16string substringWithRange(long location, long len) const;
    host::UID paraStyle(const std::optional<std::string>& name) const;
    void applyParaStyle(const std::optional<std::string>& name, std::int32_t pos, std::int32_t len);
    // Writes the mirror as UTF-8 to a file of that name in the private temporary folder and
    // opens it; a name that is not one plain file name writes nothing.
    void log(const std::string& name) const;
    void setAttributes(std::int32_t pos, std::int32_t len, const std::optional<std::string>& name);
    void setAttributes(std::int32_t pos, std::int32_t len, const plat::Value& attributes);
    void enumTextAttributes(EnumTextAttributesProc proc, void* context) const;

    // The fill's steps.
    // Paragraphs of the mirror that hold a "<<" with a ">>" after it, with their placeholders
    // bound to the current record as it advances.
    std::vector<Line> lines();
    std::vector<QuorvanePlaceHolder::Ptr> placeHoldersForLine(std::u16string_view line,
                                                              std::int64_t base);
    void doLine(const Line& line);
    void doLastPlaceHolder(const QuorvanePlaceHolder& placeHolder);
    void doPlaceHolder(const QuorvanePlaceHolder& placeHolder);
    void rmvSpacesBackwards(std::int32_t index);

    // Key rules: a trailing "#" is dropped; a trailing blank is dropped and comes back after a
    // value that is not empty.
    static ValueAndStyle stringAndStyleForKey(std::string_view key, const plat::Value& record);
    // The record's column, else the rule of that name, else the empty text.
    static std::string stringForMapping(std::string_view key, const plat::Value& record);
    // The record's column "#" + key when it is not empty.
    static std::optional<std::string> styleForKey(std::string_view key, const plat::Value& record);

private:
    std::int32_t storyLength() const;
    std::vector<QuorvanePlaceHolder::Ptr> placeHoldersOfLine(std::u16string_view line,
                                                             std::int64_t base);
    // The current record's copy that the placeholders found since the last reset share.
    const plat::Value& currentRecordCopy();
    void forgetRecordCopy();
    host::UID charStyleNamed(const std::string& name) const;

    host::ITextModel* textModel_ = nullptr; // owned by its document
    std::u16string mirror_;
    plat::Value rows_;
    std::int64_t row_ = 0;
    plat::Value currentRecord_;
    plat::Value copiedRecord_; // the record currentRecordCopy copied, and its copy
    plat::Value recordCopy_;
    std::int32_t lineLength_ = 0;
    char16_t endChar_ = 0;
    bool rmvEmptyLines_ = true;
};

} // namespace qv
