#pragma once

#include "foundation/textUtils.h"
#include "host/Geometry.h"
#include "host/IDFile.h"
#include "host/UIDList.h"

#include <array>
#include <cstdint>

namespace host {
class Object;
} // namespace host

namespace qv {

// A page item by database and UID, with the everyday questions and changes asked of it. A plain
// value: copies are plain copies, it owns nothing, and an object with a null database or UID 0
// names nothing (every question gets the empty answer, every change does nothing).
class MyFrame {
public:
    MyFrame() = default;
    explicit MyFrame(const host::UIDRef& ref);
    // The item at `index`; the empty object when the index lies outside the list.
    MyFrame(const host::UIDList& list, int index);
    MyFrame(host::IDataBase* db, const host::UID& uid);
    // The object's own database and UID.
    explicit MyFrame(const host::Object* object);

    host::IDataBase* dataBase() const { return db_; }
    host::UID uid() const { return uid_; }
    host::UIDRef ref() const { return host::UIDRef(db_, uid_); }
    bool isEmpty() const { return db_ == nullptr || uid_ == host::kInvalidUID; }

    // A frame without text content.
    bool isGraphicFrame() const;
    bool isTextFrame() const;
    bool isGroup() const;
    host::UIDRef storyRef() const;
    // 0 when none.
    host::UID getParent() const;
    host::UIDRef getChild() const;
    host::UIDList children() const;

    // Path bounds in pasteboard coordinates; all zero without geometry.
    host::PMRect getRect() const;
    void setRect(const host::PMRect& rect);
    host::PMRect bounds(bool mm) const;
    host::ErrorCode setBounds(host::PMRect& rect, bool mm);

    // The linked file of the item, or of its first child, as a POSIX path; nil without link.
    Text getPath(bool ofChild) const;
    // Points the item's first link (its own, else its content's) at the file; 1 without link.
    int16_t relink(const host::IDFile& file);
    int16_t relink(const Text& path);

    // Labels (the label store); nil or 0 when nothing is stored.
    Text getTag(const char* key) const;
    void setTag(const char* key, const Text& value);
    void setTag(const Text& key, const Text& value);
    int getInt(const char* key) const;
    void setInt(const char* key, int value);
    // The label as UTF-8 in this object's buffer, valid until the next call on it; null when
    // nothing is stored. A text of 2048 bytes or more is cut to the longest whole-character
    // prefix of at most 2047 bytes.
    const char* stringForKey(const char* key);
    void setStringForKey(const char* key, const char* value);

    // Proportional fit of the first child into the frame; logs a failure. The host's code.
    int16_t fitContentToFrame();
    int16_t fitFrameToContent();
    int numberOfColumns() const;
    void setNumberOfColumns(int columns);

    // Deletes the item (beeps when the host refuses); removeChild the first child.
    void remove();
    void removeChild();

    // The fill swatch's name; nil for none and for "None".
    Text fillColorName() const;
    host::UID fillColor() const;
    void setFillColor(const host::UID& swatch);

    void log() const;

    static constexpr std::size_t kBufferSize = 2048;

private:
    host::IDataBase* db_ = nullptr; // borrowed; databases outlive every reference to them
    host::UID uid_ = host::kInvalidUID;
    std::array<char, kBufferSize> buffer_{};
};

} // namespace qv
