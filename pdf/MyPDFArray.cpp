/*
 * Keeps an ordered list of PDF objects behind lock_ and renders it as PDF syntax, as display text
 * or as a box in millimetres. The methods that walk the list do so on the copy from children(), so
 * calls into a child run without lock_ held. Children dropped by setChildren or the destructor go
 * to disposeChildren.
 */
#include "pdf/MyPDFArray.h"

#include "pdf/MyPDFNumber.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace qv {

namespace {

std::string reference(const MyPDFObj& container) {
    return std::to_string(container.objNum()) + " 0 R";
}

} // namespace

MyPDFArray::~MyPDFArray() {
    disposeChildren(std::move(children_));
}

std::shared_ptr<MyPDFArray> MyPDFArray::array() {
    return std::make_shared<MyPDFArray>(Token{});
}

std::vector<std::shared_ptr<MyPDFObj>> MyPDFArray::children() const {
    std::lock_guard guard(lock_);
    return children_;
}

void MyPDFArray::setChildren(std::vector<std::shared_ptr<MyPDFObj>> children) {
    // Lives outside the locked block, so the dropped children are disposed of after lock_ is
    // released.
    std::vector<std::shared_ptr<MyPDFObj>> old;
    {
        std::lock_guard guard(lock_);
        old = std::exchange(children_, std::move(children));
    }
    disposeChildren(std::move(old));
}

std::shared_ptr<MyPDFObj> MyPDFArray::objectAtIndexedSubscript(std::size_t index) const {
    std::lock_guard guard(lock_);
    return children_.at(index);
}

void MyPDFArray::setObject(std::shared_ptr<MyPDFObj> object, std::size_t index) {
    if (!object) {
        throw std::invalid_argument("a PDF array cannot hold a null object");
    }
    // Holds the replaced object until lock_ is released; if this was its last reference, its
    // destructor runs unlocked.
    std::shared_ptr<MyPDFObj> old;
    {
        std::lock_guard guard(lock_);
        old = std::exchange(children_.at(index), std::move(object));
    }
}

void MyPDFArray::addObject(std::shared_ptr<MyPDFObj> object) {
    if (!object) {
        throw std::invalid_argument("a PDF array cannot hold a null object");
    }
    std::lock_guard guard(lock_);
    children_.push_back(std::move(object));
}

void MyPDFArray::reserve(std::size_t count) {
    std::lock_guard guard(lock_);
    children_.reserve(count);
}

// PDF units are 1/72 inch, hence the factor 25.4 / 72: 595.276 becomes "210.000" and then "210",
// while 612 becomes "215.900" and keeps its zeros. A child that is no number counts as 0.
std::optional<std::string> MyPDFArray::boxString() const {
    std::string out = "[";
    bool first = true;
    for (const auto& child : children()) {
        const auto* number = dynamic_cast<const MyPDFNumber*>(child.get());
        const double millimetres = (number != nullptr ? number->floatValue() : 0.0) * 25.4 / 72;
        std::array<char, 64> buffer{};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), millimetres,
                                          std::chars_format::fixed, 3);
        std::string text(buffer.data(), result.ptr);
        for (std::size_t pos; (pos = text.find(".000")) != std::string::npos;) {
            text.erase(pos, 4);
        }
        out += first ? "" : " ";
        out += text;
        first = false;
    }
    return out + "]";
}

// The key the array is stored under decides first; then exactly four children, each a number, are
// required.
bool MyPDFArray::isBox() const {
    static const char* const kBoxKeys[] = {"BBox",    "TrimBox",  "BleedBox",
                                           "CropBox", "MediaBox", "ArtBox"};
    const auto key = this->key();
    if (!key) {
        return false;
    }
    bool known = false;
    for (const char* boxKey : kBoxKeys) {
        known = known || *key == boxKey;
    }
    if (!known) {
        return false;
    }
    const auto list = children();
    if (list.size() != 4) {
        return false;
    }
    for (const auto& child : list) {
        if (!child->isNumber()) {
            return false;
        }
    }
    return true;
}

std::size_t MyPDFArray::numberOfChildren() const {
    std::lock_guard guard(lock_);
    return children_.size();
}

// A single container child makes the whole result empty, not just its own place in the list.
std::string MyPDFArray::pdfString() const {
    const auto list = children();
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->isContainer()) {
            return {};
        }
        out += (i == 0 ? "" : " ") + list[i]->pdfString();
    }
    return out + "]";
}

// Containers are written as indirect references such as "12 0 R", so their object numbers must be
// assigned before this runs. Each child is followed by a space, the last one included; an empty
// array gives "[]".
std::string MyPDFArray::pdfData() {
    std::string out = "[";
    for (const auto& child : children()) {
        out += child->isContainer() ? reference(*child) : child->pdfData();
        out += ' ';
    }
    out += "]\n";
    return out;
}

void MyPDFArray::releaseChildren() {
    setChildren({});
}

} // namespace qv
