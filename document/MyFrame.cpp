/*
 * Answers questions about one page item and changes it, working each time from the stored database
 * and UID, so nothing about the item is cached between calls. Most methods build a reference with
 * ref() and hand it to the helpers for page items, labels or links. getPath and relink share
 * firstLinkOf, so both mean the same link for the same item. Where the code instantiates objects
 * or deletes the item itself, it also tests that the database is still open. The only state beside
 * the reference is the buffer that stringForKey fills.
 */
#include "document/MyFrame.h"

#include "document/frameLibrary.h"
#include "document/labelStore.h"
#include "document/pageItems.h"
#include "foundation/alerts.h"
#include "foundation/log.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IGraphicItem.h"
#include "host/ISplineItem.h"
#include "host/Object.h"
#include "host/pageItemUtils.h"
#include "host/placeUtils.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qv {

using host::PMRect;
using host::UID;
using host::UIDList;
using host::UIDRef;

namespace {

// The longest prefix of at most `limit` bytes that ends on a whole UTF-8 character: a cut never
// leaves a lead byte without its continuation bytes.
std::size_t wholeCharacterPrefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // text[end] is the first byte dropped, so it tells whether the cut falls inside a character.
    // With limit 2047 and a three-byte character starting at 2046, text[2047] is a continuation
    // byte, end moves to 2046, finds the lead byte and stops, and the whole character is left out.
    std::size_t end = limit;
    // Step back over continuation bytes to the lead byte of the character that the cut splits.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return end;
}

// The item's own link, else its content's.
UIDRef firstLinkOf(const UIDRef& item) {
    host::IDataBase* db = item.GetDataBase();
    // A closed database gives the same answer as an item without a link, and nothing is
    // instantiated from it.
    if (db == nullptr || !db->IsValid()) {
        return UIDRef::gNull;
    }
    if (const auto* graphic = db->instantiate<host::IGraphicItem>(item.GetUID());
        graphic != nullptr && graphic->GetLinkUID() != host::kInvalidUID) {
        return UIDRef(db, graphic->GetLinkUID());
    }
    return linkForFrame(item);
}

} // namespace

MyFrame::MyFrame(const UIDRef& ref) : db_(ref.GetDataBase()), uid_(ref.GetUID()) {}

MyFrame::MyFrame(const UIDList& list, int index) {
    // A rejected index leaves the database null as well as the UID, so isEmpty() holds. The sign
    // is tested before the cast, which would turn -1 into a huge unsigned value.
    if (index >= 0 && static_cast<std::size_t>(index) < list.size()) {
        db_ = list.GetDataBase();
        uid_ = list[static_cast<std::size_t>(index)];
    }
}

MyFrame::MyFrame(host::IDataBase* db, const UID& uid) : db_(db), uid_(uid) {}

MyFrame::MyFrame(const host::Object* object) {
    if (object != nullptr) {
        db_ = object->GetDataBase();
        uid_ = object->GetUID();
    }
}

bool MyFrame::isGraphicFrame() const {
    // The qv:: prefix is needed: inside the class the bare name finds this member, not the free
    // function. isEmpty() comes first so that the free function is not asked about an empty
    // reference.
    return !isEmpty() && qv::isGraphicFrame(ref());
}

bool MyFrame::isTextFrame() const {
    return !isEmpty() && qv::isTextFrame(ref());
}

bool MyFrame::isGroup() const {
    return !isEmpty() && qv::isGroupFrame(ref());
}

UIDRef MyFrame::storyRef() const {
    return qv::storyForFrame(ref());
}

UID MyFrame::getParent() const {
    return getParentRef(ref()).GetUID();
}

UIDRef MyFrame::getChild() const {
    return getChildRef(ref());
}

UIDList MyFrame::children() const {
    // The list carries the database even when it stays empty, as it does for a closed database or
    // an item without a hierarchy. Only direct children are added, not their own children.
    UIDList list(db_);
    const host::Object* object = isEmpty() || !db_->IsValid() ? nullptr : db_->instantiate(uid_);
    if (object != nullptr && object->hierarchy() != nullptr) {
        for (UID child : object->hierarchy()->children()) {
            list.Append(child);
        }
    }
    return list;
}

PMRect MyFrame::getRect() const {
    return boundsForFrame(ref(), false);
}

void MyFrame::setRect(const PMRect& rect) {
    // The helper works on a copy, so the caller's const rectangle cannot change; setBounds passes
    // the caller's own. The result code is dropped here, so use setBounds to learn of a failure.
    PMRect bounds = rect;
    setBoundsForFrame(ref(), bounds, false);
}

PMRect MyFrame::bounds(bool mm) const {
    return boundsForFrame(ref(), mm);
}

host::ErrorCode MyFrame::setBounds(PMRect& rect, bool mm) {
    return setBoundsForFrame(ref(), rect, mm);
}

Text MyFrame::getPath(bool ofChild) const {
    const UIDRef item = ofChild ? getChild() : ref();
    if (item == UIDRef::gNull) {
        return std::nullopt;
    }
    return pathForLink(firstLinkOf(item), nullptr, false);
}

int16_t MyFrame::relink(const host::IDFile& file) {
    const UIDRef link = firstLinkOf(ref());
    if (link == UIDRef::gNull) {
        return host::kFailure;
    }
    return static_cast<int16_t>(host::relinkLink(link, file));
}

int16_t MyFrame::relink(const Text& path) {
    if (!path) {
        return host::kFailure;
    }
    return relink(host::IDFile(*path));
}

Text MyFrame::getTag(const char* key) const {
    return qv::stringForKey(ref(), key, std::nullopt);
}

void MyFrame::setTag(const char* key, const Text& value) {
    qv::setStringForKey(ref(), key, value);
}

void MyFrame::setTag(const Text& key, const Text& value) {
    if (key) {
        qv::setStringForKey(ref(), *key, value);
    }
}

int MyFrame::getInt(const char* key) const {
    return intForKey(ref(), key, 0);
}

void MyFrame::setInt(const char* key, int value) {
    // Numbers are kept as decimal text, 12 as "12". getInt answers 0 both for a stored 0 and for a
    // missing label.
    qv::setStringForKey(ref(), key, Text(std::to_string(value)));
}

const char* MyFrame::stringForKey(const char* key) {
    const Text stored = qv::stringForKey(ref(), key, std::nullopt);
    if (!stored) {
        return nullptr;
    }
    // One byte stays reserved for the terminator, which the copy below does not include. An empty
    // label gives an empty string, not null.
    const std::size_t length = wholeCharacterPrefix(*stored, kBufferSize - 1);
    std::memcpy(buffer_.data(), stored->data(), length);
    buffer_[length] = '\0';
    return buffer_.data();
}

void MyFrame::setStringForKey(const char* key, const char* value) {
    // Null leaves the stored label as it is, whereas setTag hands a nil value on to the label
    // store.
    if (value != nullptr) {
        qv::setStringForKey(ref(), key, Text(value));
    }
}

int16_t MyFrame::fitContentToFrame() {
    const host::ErrorCode err = fitContentProp(getChild());
    if (err != host::kSuccess) {
        MyLog("\t####\tfitContentToFrame: %d", static_cast<int32_t>(err));
    }
    return static_cast<int16_t>(err);
}

int16_t MyFrame::fitFrameToContent() {
    const host::ErrorCode err = qv::fitFrameToContent(ref());
    if (err != host::kSuccess) {
        MyLog("\t####\tfitFrameToContent: %d", static_cast<int32_t>(err));
    }
    return static_cast<int16_t>(err);
}

int MyFrame::numberOfColumns() const {
    return numberOfColumnsForFrame(ref());
}

void MyFrame::setNumberOfColumns(int columns) {
    setNumberOfColumnsForFrame(ref(), columns, 0);
}

void MyFrame::remove() {
    if (isEmpty()) {
        return;
    }
    auto cmd = host::createCommand(host::kCmd::kDeletePageItem);
    // Starting from failure makes a missing command or a closed database beep just like a refusal
    // by the host.
    host::ErrorCode err = host::kFailure;
    if (cmd != nullptr && db_->IsValid()) {
        cmd->SetItemList(UIDList(ref()));
        err = host::CmdUtils::ProcessCommand(cmd.get());
    }
    if (err != host::kSuccess) {
        beep();
    }
}

void MyFrame::removeChild() {
    // Without a child the temporary is empty, so remove() returns early and does not beep.
    MyFrame(getChild()).remove();
}

Text MyFrame::fillColorName() const {
    Text name = fillColorNameForFrame(ref());
    return name && *name == "None" ? Text() : name;
}

UID MyFrame::fillColor() const {
    // Unlike fillColorName, this makes no exception for "None": it returns whatever swatch UID the
    // attributes hold.
    const auto* a = isEmpty() || !db_->IsValid() ? nullptr : host::graphicAttributes(ref());
    return a == nullptr ? host::kInvalidUID : a->fill;
}

void MyFrame::setFillColor(const UID& swatch) {
    qv::setFillColor(ref(), swatch);
}

void MyFrame::log() const {
    // The pointer is cut to its low 32 bits to match %08x, so a 64-bit build does not log the
    // whole address.
    MyLog("db: %08x, uid: %d", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(db_)),
          static_cast<int32_t>(uid_));
}

} // namespace qv
