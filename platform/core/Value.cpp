#include "platform/core/Value.h"

#include <stdexcept>

namespace plat {

namespace {

const Value::ArrayItems kNoItems;
const Value::DictionaryItems kNoEntries;

void checkDepth(int depth) {
    if (depth > Value::kMaxDepth) {
        throw std::logic_error("Value: containers nested too deeply (a container holding itself?)");
    }
}

} // namespace

Value Value::array(ArrayItems items, bool isMutable) {
    Value v;
    v.v_ = std::make_shared<ArrayBox>(ArrayBox{std::move(items), isMutable});
    return v;
}

Value Value::dictionary(DictionaryItems items, bool isMutable) {
    Value v;
    v.v_ = std::make_shared<DictBox>(DictBox{std::move(items), isMutable});
    return v;
}

Value::Type Value::type() const {
    // The variant's alternatives are listed in the order of Type.
    return static_cast<Type>(v_.index());
}

bool Value::isMutable() const {
    if (const auto* a = std::get_if<std::shared_ptr<ArrayBox>>(&v_)) {
        return (*a)->isMutable;
    }
    if (const auto* d = std::get_if<std::shared_ptr<DictBox>>(&v_)) {
        return (*d)->isMutable;
    }
    return false;
}

const char* Value::typeName(Type t) {
    switch (t) {
    case Type::kNil:
        return "nil";
    case Type::kBool:
        return "bool";
    case Type::kInteger:
        return "integer";
    case Type::kReal:
        return "real";
    case Type::kString:
        return "string";
    case Type::kData:
        return "data";
    case Type::kDate:
        return "date";
    case Type::kArray:
        return "array";
    case Type::kDictionary:
        return "dictionary";
    }
    return "?";
}

std::optional<bool> Value::asBool() const {
    if (const auto* b = std::get_if<bool>(&v_)) {
        return *b;
    }
    return std::nullopt;
}

std::optional<std::int64_t> Value::asInteger() const {
    if (const auto* i = std::get_if<std::int64_t>(&v_)) {
        return *i;
    }
    return std::nullopt;
}

std::optional<double> Value::asReal() const {
    if (const auto* d = std::get_if<double>(&v_)) {
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v_)) {
        return static_cast<double>(*i);
    }
    return std::nullopt;
}

const std::string* Value::asString() const& {
    return std::get_if<std::string>(&v_);
}

std::optional<std::string> Value::stringValue() const {
    if (const auto* s = std::get_if<std::string>(&v_)) {
        return *s;
    }
    return std::nullopt;
}

const Value::Data* Value::asData() const& {
    return std::get_if<Data>(&v_);
}

std::optional<Value::Date> Value::asDate() const {
    if (const auto* d = std::get_if<Date>(&v_)) {
        return *d;
    }
    return std::nullopt;
}

std::size_t Value::size() const {
    if (const auto* a = std::get_if<std::shared_ptr<ArrayBox>>(&v_)) {
        return (*a)->items.size();
    }
    if (const auto* d = std::get_if<std::shared_ptr<DictBox>>(&v_)) {
        return (*d)->entries.size();
    }
    return 0;
}

Value Value::at(std::size_t index) const {
    const ArrayItems& all = items();
    return index < all.size() ? all[index] : Value();
}

const Value::ArrayItems& Value::items() const {
    if (const auto* a = std::get_if<std::shared_ptr<ArrayBox>>(&v_)) {
        return (*a)->items;
    }
    return kNoItems;
}

Value::ArrayBox& Value::mutableArray() {
    auto* a = std::get_if<std::shared_ptr<ArrayBox>>(&v_);
    if (a == nullptr) {
        throw std::logic_error(std::string("Value: array operation on a ") + typeName(type()));
    }
    if (!(*a)->isMutable) {
        throw std::logic_error("Value: mutation of an immutable array");
    }
    return **a;
}

Value::DictBox& Value::mutableDictionary() {
    auto* d = std::get_if<std::shared_ptr<DictBox>>(&v_);
    if (d == nullptr) {
        throw std::logic_error(std::string("Value: dictionary operation on a ") + typeName(type()));
    }
    if (!(*d)->isMutable) {
        throw std::logic_error("Value: mutation of an immutable dictionary");
    }
    return **d;
}

void Value::append(Value v) {
    mutableArray().items.push_back(std::move(v));
}

void Value::insert(std::size_t index, Value v) {
    ArrayItems& all = mutableArray().items;
    const std::size_t at = index < all.size() ? index : all.size();
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), std::move(v));
}

void Value::set(std::size_t index, Value v) {
    mutableArray().items.at(index) = std::move(v);
}

void Value::removeAt(std::size_t index) {
    ArrayItems& all = mutableArray().items;
    if (index < all.size()) {
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void Value::clear() {
    if (isArray()) {
        mutableArray().items.clear();
    } else {
        mutableDictionary().entries.clear();
    }
}

Value Value::get(std::string_view key) const {
    const DictionaryItems& all = entries();
    auto it = all.find(key);
    return it == all.end() ? Value() : it->second;
}

bool Value::contains(std::string_view key) const {
    return entries().contains(key);
}

const Value::DictionaryItems& Value::entries() const {
    if (const auto* d = std::get_if<std::shared_ptr<DictBox>>(&v_)) {
        return (*d)->entries;
    }
    return kNoEntries;
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, unused] : entries()) {
        out.push_back(k);
    }
    return out;
}

void Value::set(std::string_view key, Value v) {
    DictionaryItems& all = mutableDictionary().entries;
    if (v.isNil()) {
        if (auto it = all.find(key); it != all.end()) {
            all.erase(it);
        }
        return;
    }
    if (auto it = all.find(key); it != all.end()) {
        it->second = std::move(v);
    } else {
        all.emplace(std::string(key), std::move(v));
    }
}

void Value::remove(std::string_view key) {
    DictionaryItems& all = mutableDictionary().entries;
    if (auto it = all.find(key); it != all.end()) {
        all.erase(it);
    }
}

Value Value::deepCopy(bool mutableContainers) const {
    return deepCopyAt(mutableContainers, 0);
}

Value Value::deepCopyAt(bool mutableContainers, int depth) const {
    checkDepth(depth);
    if (const auto* a = std::get_if<std::shared_ptr<ArrayBox>>(&v_)) {
        ArrayItems copy;
        copy.reserve((*a)->items.size());
        for (const Value& item : (*a)->items) {
            copy.push_back(item.deepCopyAt(mutableContainers, depth + 1));
        }
        return array(std::move(copy), mutableContainers);
    }
    if (const auto* d = std::get_if<std::shared_ptr<DictBox>>(&v_)) {
        DictionaryItems copy;
        for (const auto& [k, item] : (*d)->entries) {
            copy.emplace(k, item.deepCopyAt(mutableContainers, depth + 1));
        }
        return dictionary(std::move(copy), mutableContainers);
    }
    return *this;
}

bool Value::operator==(const Value& other) const {
    return equalAt(other, 0);
}

bool Value::equalAt(const Value& other, int depth) const {
    checkDepth(depth);
    if (v_.index() != other.v_.index()) {
        return false;
    }
    if (const auto* a = std::get_if<std::shared_ptr<ArrayBox>>(&v_)) {
        const auto& b = std::get<std::shared_ptr<ArrayBox>>(other.v_);
        if (*a == b) {
            return true;
        }
        if ((*a)->items.size() != b->items.size()) {
            return false;
        }
        for (std::size_t i = 0; i < b->items.size(); ++i) {
            if (!(*a)->items[i].equalAt(b->items[i], depth + 1)) {
                return false;
            }
        }
        return true;
    }
    if (const auto* d = std::get_if<std::shared_ptr<DictBox>>(&v_)) {
        const auto& e = std::get<std::shared_ptr<DictBox>>(other.v_);
        if (*d == e) {
            return true;
        }
        if ((*d)->entries.size() != e->entries.size()) {
            return false;
        }
        auto it = e->entries.begin();
        for (const auto& [k, item] : (*d)->entries) {
            if (k != it->first || !item.equalAt(it->second, depth + 1)) {
                return false;
            }
            ++it;
        }
        return true;
    }
    return v_ == other.v_;
}

bool Value::isSameObject(const Value& other) const {
    if (isArray() || isDictionary()) {
        return v_ == other.v_; // shared_ptr compares by address
    }
    return *this == other;
}

} // namespace plat
