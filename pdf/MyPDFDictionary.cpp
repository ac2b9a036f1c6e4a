/*
 * Stores the entries of a PDF dictionary in insertion order and builds on them the ready-made
 * dictionaries, the page boxes and the serialized form. Typed getters and setters go through
 * objectForKeyedSubscript and setObject, which take lock_; longer walks use a copy of the entries.
 * Once the list reaches kIndexedFrom entries, an index maps each key to its position and must stay
 * in step with the list. The parent is a weak link kept apart from the entries: box lookups climb
 * it, and serialization writes it as /Parent.
 */
#include "pdf/MyPDFDictionary.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFName.h"
#include "pdf/MyPDFNumber.h"
#include "pdf/MyPDFStream.h"
#include "pdf/MyPDFString.h"
#include "platform/core/textEncoding.h"

#include <unordered_set>

namespace qv {

namespace {

// Keys whose Mac OS Roman form is longer than this are written as the empty key.
constexpr std::size_t kMaxKeyBytes = 511;

// A key that yields no Mac OS Roman bytes is also written as the empty key. The length is checked
// before escaping, so the escaped name may be longer than the limit.
std::string keyData(const std::string& key) {
    auto bytes = plat::encodeText(key, plat::Encoding::kMacRoman);
    if (!bytes || bytes->size() > kMaxKeyBytes) {
        return "/";
    }
    return MyPDFName::escapedName("/" + *bytes);
}

std::string reference(const MyPDFObj& container) {
    return std::to_string(container.objNum()) + " 0 R";
}

} // namespace

// Moves the values out of the entries so that disposeChildren receives them, rather than leaving
// them to the destruction of entries_.
MyPDFDictionary::~MyPDFDictionary() {
    std::vector<std::shared_ptr<MyPDFObj>> values;
    values.reserve(entries_.size());
    for (auto& entry : entries_) {
        values.push_back(std::move(entry.second));
    }
    disposeChildren(std::move(values));
}

std::shared_ptr<MyPDFDictionary> MyPDFDictionary::create() {
    return std::make_shared<MyPDFDictionary>(Token{});
}

// The first character picks the type: "/Font" is stored as a name, "Font" or an empty value as a
// string. When a key occurs twice, the later value replaces the earlier one.
std::shared_ptr<MyPDFDictionary>
MyPDFDictionary::dictionary(const std::vector<std::pair<std::string, std::string>>& values) {
    auto dict = create();
    for (const auto& [key, value] : values) {
        if (!value.empty() && value.front() == '/') {
            dict->setName(value, key);
        } else {
            dict->setString(value, key);
        }
    }
    return dict;
}

// A null pagesRoot leaves the catalog without a Pages entry, since setObject adds nothing for
// null.
std::shared_ptr<MyPDFDictionary>
MyPDFDictionary::catalog(const std::shared_ptr<MyPDFDictionary>& pagesRoot) {
    auto dict = create();
    dict->setType("Catalog");
    dict->setObject(pagesRoot, "Pages");
    return dict;
}

std::shared_ptr<MyPDFDictionary> MyPDFDictionary::pages() {
    auto dict = create();
    dict->setType("Pages");
    dict->setKids(MyPDFArray::array());
    dict->setCount(0);
    return dict;
}

std::shared_ptr<MyPDFDictionary>
MyPDFDictionary::resources(const std::vector<std::string>& procSets) {
    auto list = MyPDFArray::array();
    for (const auto& procSet : procSets) {
        list->addObject(MyPDFName::nameWithString(procSet));
    }
    auto dict = create();
    dict->setObject(list, "ProcSet");
    return dict;
}

std::shared_ptr<MyPDFDictionary> MyPDFDictionary::ttFont(std::string_view fontName) {
    auto dict = create();
    dict->setType("Font");
    dict->setSubtype("TrueType");
    dict->setName(std::string(fontName), "Name");
    dict->setName(std::string(fontName), "BaseFont");
    dict->setName("MacRomanEncoding", "Encoding");
    return dict;
}

std::shared_ptr<MyPDFDictionary> MyPDFDictionary::courier() {
    auto dict = create();
    dict->setType("Font");
    dict->setSubtype("Type1");
    dict->setName("Courier", "Name");
    dict->setName("Courier", "BaseFont");
    dict->setName("MacRomanEncoding", "Encoding");
    return dict;
}

MyPDFDictionary::Entries MyPDFDictionary::dictionary() const {
    std::lock_guard guard(lock_);
    return entries_;
}

// Takes no lock: the caller must hold lock_, and the position returned is good only until the
// entries change. Without an index the entries are scanned from the front.
std::size_t MyPDFDictionary::findEntry(std::string_view key) const {
    if (index_) {
        const auto it = index_->find(key);
        return it == index_->end() ? kNoEntry : it->second;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first == key) {
            return i;
        }
    }
    return kNoEntry;
}

// Builds the index from scratch, or drops it when fewer than kIndexedFrom entries remain, after
// which findEntry scans. The caller must hold lock_.
void MyPDFDictionary::reindex() {
    index_.reset();
    if (entries_.size() < kIndexedFrom) {
        return;
    }
    index_ = std::make_unique<Index>();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        index_->emplace(entries_[i].first, i);
    }
}

std::shared_ptr<MyPDFObj> MyPDFDictionary::objectForKeyedSubscript(std::string_view key) const {
    std::lock_guard guard(lock_);
    const std::size_t pos = findEntry(key);
    return pos == kNoEntry ? nullptr : entries_[pos].second;
}

// A null object removes the entry, or does nothing when the key is absent. Replacing a value keeps
// the entry's position, so the index needs no change; a new key goes to the end.
void MyPDFDictionary::setObject(std::shared_ptr<MyPDFObj> object, std::string_view key) {
    // Declared before the guard and so destroyed after it: the old value is released once lock_ is
    // free.
    std::shared_ptr<MyPDFObj> old;
    std::lock_guard guard(lock_);
    if (const std::size_t pos = findEntry(key); pos != kNoEntry) {
        if (object) {
            old = std::exchange(entries_[pos].second, std::move(object));
            return;
        }
        old = std::move(entries_[pos].second);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
        // Erasing moves each later entry down by one, which makes their indexed positions wrong,
        // so the index is rebuilt.
        if (index_) {
            reindex();
        }
        return;
    }
    if (object) {
        entries_.emplace_back(std::string(key), std::move(object));
        if (index_) {
            index_->emplace(entries_.back().first, entries_.size() - 1);
        } else if (entries_.size() >= kIndexedFrom) {
            reindex();
        }
    }
}

void MyPDFDictionary::reserve(std::size_t count) {
    std::lock_guard guard(lock_);
    entries_.reserve(count);
}

std::shared_ptr<MyPDFDictionary> MyPDFDictionary::parent() const {
    std::lock_guard guard(lock_);
    return parent_.lock();
}

void MyPDFDictionary::setParent(const std::shared_ptr<MyPDFDictionary>& parent) {
    std::lock_guard guard(lock_);
    parent_ = parent;
}

std::optional<std::string> MyPDFDictionary::stringForKey(std::string_view key) const {
    const auto object = objectForKeyedSubscript(key);
    if (!object) {
        return std::nullopt;
    }
    return object->pdfString();
}

// nullopt removes the entry; an empty text is stored as an empty string.
void MyPDFDictionary::setString(std::optional<std::string> text, std::string_view key) {
    setObject(text ? MyPDFString::stringWithString(*text) : nullptr, key);
}

void MyPDFDictionary::setName(std::optional<std::string> text, std::string_view key) {
    setObject(text ? MyPDFName::nameWithString(*text) : nullptr, key);
}

// A missing key and a value that is no number both give 0, just as a stored 0 does.
std::int64_t MyPDFDictionary::integerForKey(std::string_view key) const {
    const auto* number = dynamic_cast<const MyPDFNumber*>(objectForKeyedSubscript(key).get());
    return number != nullptr ? number->integerValue() : 0;
}

void MyPDFDictionary::setInteger(std::int64_t value, std::string_view key) {
    setObject(MyPDFNumber::number(value), key);
}

// Turns two corners into origin and size: [10 20 110 220] gives x 10, y 20, width 100, height 200.
// Anything but an array of four gives a default rectangle, and a corner that is no number counts
// as 0.
MyPDFRect MyPDFDictionary::rectForObject(const std::shared_ptr<MyPDFObj>& object) {
    const auto* array = dynamic_cast<const MyPDFArray*>(object.get());
    if (array == nullptr) {
        return {};
    }
    const auto corners = array->children();
    if (corners.size() != 4) {
        return {};
    }
    double v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto* number = dynamic_cast<const MyPDFNumber*>(corners[i].get());
        v[i] = number != nullptr ? number->floatValue() : 0.0;
    }
    // Corners are not reordered: a box given right to left has a negative width.
    return {v[0], v[1], v[2] - v[0], v[3] - v[1]};
}

// Looks here first, then up the parents. An entry that is not an array of four is passed over and
// the search goes on, unlike in getBoxRect.
std::shared_ptr<MyPDFArray> MyPDFDictionary::getBoxRectObj(std::string_view key) const {
    // Ends the walk if the parent links form a loop.
    std::unordered_set<const MyPDFDictionary*> seen;
    // Keeps the current ancestor alive while node points to it, since the parent link itself is
    // weak.
    std::shared_ptr<const MyPDFDictionary> holder;
    for (const MyPDFDictionary* node = this; node != nullptr && seen.insert(node).second;
         node = holder.get()) {
        auto box = std::dynamic_pointer_cast<MyPDFArray>(node->objectForKeyedSubscript(key));
        if (box && box->numberOfChildren() == 4) {
            return box;
        }
        holder = node->parent();
    }
    return nullptr;
}

// The nearest entry under the key decides, even when it is malformed: the result is then a default
// rectangle and no ancestor further up is asked.
MyPDFRect MyPDFDictionary::getBoxRect(std::string_view key) const {
    std::unordered_set<const MyPDFDictionary*> seen;
    std::shared_ptr<const MyPDFDictionary> holder;
    for (const MyPDFDictionary* node = this; node != nullptr && seen.insert(node).second;
         node = holder.get()) {
        if (auto entry = node->objectForKeyedSubscript(key)) {
            return rectForObject(entry);
        }
        holder = node->parent();
    }
    return {};
}

// First link of a fallback chain: an empty trim box falls back to the bleed box, that to the crop
// box, and that to the media box. Ancestors are searched for each key before the next box is
// tried.
MyPDFRect MyPDFDictionary::cropBox() const {
    const MyPDFRect rect = getBoxRect("CropBox");
    return rect.isEmpty() ? mediaBox() : rect;
}

MyPDFRect MyPDFDictionary::bleedBox() const {
    const MyPDFRect rect = getBoxRect("BleedBox");
    return rect.isEmpty() ? cropBox() : rect;
}

MyPDFRect MyPDFDictionary::trimBox() const {
    const MyPDFRect rect = getBoxRect("TrimBox");
    return rect.isEmpty() ? bleedBox() : rect;
}

// Read from this dictionary alone, with neither inheritance nor fallback; bbox() works the same
// way.
MyPDFRect MyPDFDictionary::artBox() const {
    return rectForObject(objectForKeyedSubscript("ArtBox"));
}

MyPDFRect MyPDFDictionary::bbox() const {
    return rectForObject(objectForKeyedSubscript("BBox"));
}

// The reverse of rectForObject: sizes become the opposite corner, so x 10 with width 100 is stored
// as 10 and 110.
void MyPDFDictionary::setBox(const MyPDFRect& rect, std::string_view key) {
    auto box = MyPDFArray::array();
    box->addObject(MyPDFNumber::number(rect.x));
    box->addObject(MyPDFNumber::number(rect.y));
    box->addObject(MyPDFNumber::number(rect.x + rect.width));
    box->addObject(MyPDFNumber::number(rect.y + rect.height));
    setObject(box, key);
}

// Makes an inherited box the page's own. The ancestor's array object itself is stored, not a copy,
// so a later change to that array shows in both dictionaries.
void MyPDFDictionary::setBoxRectForPage(std::string_view key) {
    if (objectForKeyedSubscript(key)) {
        return;
    }
    if (auto box = getBoxRectObj(key)) {
        setObject(box, key);
    }
}

// A missing MediaBox is set from mediaBox(); the other three stay absent when no ancestor has an
// array of four for them.
void MyPDFDictionary::setBoxRectsForPage() {
    if (!objectForKeyedSubscript("MediaBox")) {
        setMediaBox(mediaBox());
    }
    for (const char* key : {"CropBox", "BleedBox", "TrimBox"}) {
        setBoxRectForPage(key);
    }
}

// Contents may be one stream or an array of them; array elements that are no streams are skipped.
// nullopt means neither form was found, while an array without streams gives an empty string.
std::optional<std::string> MyPDFDictionary::contentsData() const {
    const auto object = contents();
    if (const auto* stream = dynamic_cast<const MyPDFStream*>(object.get())) {
        return stream->data();
    }
    if (const auto* array = dynamic_cast<const MyPDFArray*>(object.get())) {
        std::string joined;
        for (const auto& part : array->children()) {
            if (const auto* piece = dynamic_cast<const MyPDFStream*>(part.get())) {
                joined += piece->data();
            }
        }
        return joined;
    }
    return std::nullopt;
}

std::string MyPDFDictionary::description() const {
    std::string out = "{\n";
    for (const auto& [key, value] : dictionary()) {
        out += "    " + key + " = " + value->pdfString() + ";\n";
    }
    return out + "}";
}

// Either key is enough, so a form or image that leaves out Type is still recognised.
bool MyPDFDictionary::isXObj() const {
    const auto sub = subtype();
    return type() == "/XObject" || sub == "/Form" || sub == "/Image";
}

std::size_t MyPDFDictionary::numberOfChildren() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

// A short summary for display, not PDF syntax: an image gives for example "Image (640 x 480)", a
// font its BaseFont, a page tree node its Count, and the rest their Subtype or nothing.
std::string MyPDFDictionary::pdfString() const {
    if (isXObj() && isImage()) {
        return "Image (" + std::to_string(width()) + " x " + std::to_string(height()) + ")";
    }
    if (isFont()) {
        return stringForKey("BaseFont").value_or("");
    }
    if (isPages()) {
        return stringForKey("Count").value_or("");
    }
    return subtype().value_or("");
}

// Containers, the parent among them, are written as references, so object numbers must be assigned
// beforehand. The /Parent line comes from the weak link and is left out once the parent is gone.
std::string MyPDFDictionary::dictionaryData() const {
    std::string out = "<<\n";
    for (const auto& [key, value] : dictionary()) {
        out += keyData(key);
        out += ' ';
        out += value->isContainer() ? reference(*value) : value->pdfData();
        out += '\n';
    }
    if (const auto up = parent()) {
        out += "/Parent " + reference(*up) + "\n";
    }
    out += ">>\n";
    return out;
}

std::string MyPDFDictionary::pdfData() {
    return dictionaryData();
}

// The parent link is not included, so a walk over children does not climb back up through it.
std::vector<std::shared_ptr<MyPDFObj>> MyPDFDictionary::childObjects() const {
    std::lock_guard guard(lock_);
    std::vector<std::shared_ptr<MyPDFObj>> values;
    values.reserve(entries_.size());
    for (const auto& entry : entries_) {
        values.push_back(entry.second);
    }
    return values;
}

// Empties the entries under lock_ but disposes of the values after releasing it. The index goes
// too, as its positions would point into an empty list.
void MyPDFDictionary::releaseChildren() {
    std::vector<std::shared_ptr<MyPDFObj>> values;
    {
        std::lock_guard guard(lock_);
        for (auto& entry : entries_) {
            values.push_back(std::move(entry.second));
        }
        entries_.clear();
        index_.reset();
        parent_.reset();
    }
    disposeChildren(std::move(values));
}

} // namespace qv
