/*
 * Implements a variant-based value whose arrays and dictionaries sit in shared boxes, so a change
 * made through one handle shows in its copies. Reads fall back to nil, zero or an empty container
 * on a wrong kind; writes pass through mutableArray or mutableDictionary, which check kind and
 * mutability first. A dictionary from textDictionary starts compact, as shared keys plus one
 * packed block of texts. Lookups, size and visits read that form directly, entries() builds a map
 * beside it, and the first write drops it for the map.
 */
#include "platform/core/Value.h"

#include "platform/core/TextArena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace plat {

namespace {

// items() and entries() return references, so a value of another kind needs an empty container
// that outlives the call.
const Value::ArrayItems kNoItems;
const Value::DictionaryItems kNoEntries;

// The outermost value has depth 0. Depth 512 passes and 513 throws, so a container that holds
// itself ends in an exception and not in an exhausted stack.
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
    // A DictBox holds a std::once_flag, which can be neither copied nor moved, so the box is built
    // in place and filled afterwards.
    auto box = std::make_shared<DictBox>();
    box->entries = std::move(items);
    box->isMutable = isMutable;
    v.v_ = std::move(box);
    return v;
}

namespace {

// The bytes of a text dictionary's block: the end offset of each text as 32 bits, then the
// texts. Throws std::length_error past 4 GB of text.
std::size_t textBlockBytes(std::span<const std::string_view> texts) {
    std::size_t textBytes = 0;
    for (const std::string_view text : texts) {
        textBytes += text.size();
    }
    // The end offsets are 32-bit running sums; a larger total would wrap them in writeTextBlock.
    if (textBytes > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("Value: the texts of one dictionary pass 4 GB");
    }
    return texts.size() * sizeof(std::uint32_t) + textBytes;
}

// Fills a block of textBlockBytes(texts) bytes. For "ab", "" and "cde" that is 3 * 4 + 5 = 17
// bytes: the ends 2, 2, 5, then "abcde" from byte 12.
void writeTextBlock(std::span<const std::string_view> texts, char* block) {
    char* ends = block;
    char* out = ends + texts.size() * sizeof(std::uint32_t);
    std::uint32_t end = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // An empty string_view may carry a null pointer, which memcpy must not get even for zero
        // bytes.
        if (!texts[i].empty()) {
            std::memcpy(out, texts[i].data(), texts[i].size());
            out += texts[i].size();
        }
        end += static_cast<std::uint32_t>(texts[i].size());
        std::memcpy(ends + i * sizeof end, &end, sizeof end);
    }
}

// Takes the memory of one shared object from a chunk that was reserved for it; frees nothing,
// the chunk goes when its last owner does. The copy that the shared object keeps holds the
// chunk alive as long as the object's control block.
template <class T>
struct ChunkAllocator {
    using value_type = T;

    explicit ChunkAllocator(std::shared_ptr<TextArena::Chunk> c) : chunk(std::move(c)) {}
    // std::allocate_shared rebinds the allocator to its own control block type; this conversion
    // carries the chunk over.
    template <class U>
    ChunkAllocator(const ChunkAllocator<U>& other) : chunk(other.chunk) {}

    T* allocate(std::size_t n) {
        // The division keeps n * sizeof(T) from wrapping round to a small size.
        void* memory = n <= SIZE_MAX / sizeof(T) ? chunk->take(n * sizeof(T), alignof(T)) : nullptr;
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(memory);
    }
    void deallocate(T*, std::size_t) noexcept {}

    template <class U>
    bool operator==(const ChunkAllocator<U>& other) const {
        return chunk == other.chunk;
    }

    std::shared_ptr<TextArena::Chunk> chunk;
};

// More than the control block std::allocate_shared puts around a DictBox: its counts, its
// allocator and padding.
constexpr std::size_t kSharedOverheadBytes = 64;

} // namespace

// Builds the compact form on the heap. The keys must be sorted and free of repeats, because get
// and contains search them by halving; only their count is checked here.
Value Value::textDictionary(const SharedKeys& keys, std::span<const std::string_view> texts) {
    if (keys == nullptr || keys->size() != texts.size()) {
        throw std::invalid_argument("Value: a text dictionary needs one text per key");
    }
    auto block = std::make_shared_for_overwrite<char[]>(textBlockBytes(texts));
    writeTextBlock(texts, block.get());
    Value v;
    auto box = std::make_shared<DictBox>();
    box->keys = keys;
    box->texts = std::move(block);
    v.v_ = std::move(box);
    return v;
}

Value Value::textDictionary(const SharedKeys& keys, std::span<const std::string_view> texts,
                            TextArena& arena) {
    if (keys == nullptr || keys->size() != texts.size()) {
        throw std::invalid_argument("Value: a text dictionary needs one text per key");
    }
    const std::size_t blockBytes = textBlockBytes(texts);
    // Room for the block and the box is asked for at once, so both are cut from the same chunk.
    std::shared_ptr<TextArena::Chunk> chunk =
        arena.chunkWithRoom(blockBytes + sizeof(DictBox) + kSharedOverheadBytes);
    char* block = static_cast<char*>(chunk->take(blockBytes, alignof(std::uint32_t)));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    writeTextBlock(texts, block);
    Value v;
    auto box = std::allocate_shared<DictBox>(ChunkAllocator<DictBox>(chunk));
    box->keys = keys;
    // The pointer is to the texts but the ownership is of the chunk, so the bytes live as long as
    // this box or a deep copy refers to them. The chunk is moved from last, after the allocator
    // has taken its own copy.
    box->texts = std::shared_ptr<const char[]>(std::move(chunk), block);
    v.v_ = std::move(box);
    return v;
}

// A text runs from the end of the one before it to its own end. With ends 2, 2, 5, index 1 gives
// an empty text and index 2 gives bytes 2 to 5. The index must be below keys->size(), and the view
// is valid only while the block is.
std::string_view Value::DictBox::textAt(std::size_t index) const {
    const char* ends = texts.get();
    std::uint32_t end = 0;
    std::uint32_t begin = 0;
    std::memcpy(&end, ends + index * sizeof end, sizeof end);
    if (index > 0) {
        std::memcpy(&begin, ends + (index - 1) * sizeof begin, sizeof begin);
    }
    const char* bytes = ends + keys->size() * sizeof end;
    return {bytes + begin, end - begin};
}

// Fills entries on the first call and returns the same map afterwards. keys and texts stay, so
// isCompact() remains true and get, size and contains go on reading the block until a write. If
// building throws, std::call_once lets the next call try again, and emplace_hint leaves keys
// already inserted alone.
const Value::DictionaryItems& Value::DictBox::expandedEntries() {
    // Readers on several threads may ask at once; the texts never change meanwhile.
    std::call_once(expanded, [this] {
        if (!isCompact()) {
            return;
        }
        for (std::size_t i = 0; i < keys->size(); ++i) {
            entries.emplace_hint(entries.end(), (*keys)[i], Value(textAt(i)));
        }
    });
    return entries;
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

// An integer with more than 53 significant bits is rounded: 9007199254740993 reads as
// 9007199254740992.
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
        return (*d)->isCompact() ? (*d)->keys->size() : (*d)->entries.size();
    }
    return 0;
}

// items() is empty for a non-array, so one bounds test covers both a wrong kind and an index past
// the end. A nested container comes back as a handle to the same box.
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

// The array writers come through here, so a wrong kind or an immutable array throws before
// anything changes.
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
    DictBox& box = **d;
    if (box.isCompact()) {
        // Expansion reads keys and texts, so it must come before the resets. Afterwards
        // isCompact() is false for each handle on this box, and the spent once_flag keeps later
        // expandedEntries() calls from rebuilding the map.
        box.expandedEntries();
        box.keys.reset();
        box.texts.reset();
    }
    return box;
}

void Value::append(Value v) {
    mutableArray().items.push_back(std::move(v));
}

void Value::insert(std::size_t index, Value v) {
    ArrayItems& all = mutableArray().items;
    // With three items, index 10 becomes 3 and the value is appended.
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
        // A scalar lands here too and gets the error for a dictionary operation.
        mutableDictionary().entries.clear();
    }
}

Value Value::get(std::string_view key) const {
    if (const auto* d = std::get_if<std::shared_ptr<DictBox>>(&v_); d && (*d)->isCompact()) {
        const std::vector<std::string>& keys = *(*d)->keys;
        // lower_bound stops at the first key not less than the one asked for, hence the equality
        // test that follows. The position found is also the index of the text.
        const auto it = std::lower_bound(keys.begin(), keys.end(), key, std::less<>());
        if (it == keys.end() || *it != key) {
            return Value();
        }
        return Value((*d)->textAt(static_cast<std::size_t>(it - keys.begin())));
    }
    const DictionaryItems& all = entries();
    auto it = all.find(key);
    // A stored item can itself be nil, since dictionary() takes its items as given; contains()
    // tells that from an absent key.
    return it == all.end() ? Value() : it->second;
}

bool Value::contains(std::string_view key) const {
    if (const auto* d = std::get_if<std::shared_ptr<DictBox>>(&v_); d && (*d)->isCompact()) {
        const std::vector<std::string>& keys = *(*d)->keys;
        return std::binary_search(keys.begin(), keys.end(), key, std::less<>());
    }
    return entries().contains(key);
}

const Value::DictionaryItems& Value::entries() const {
    if (const auto* d = std::get_if<std::shared_ptr<DictBox>>(&v_)) {
        // The map lives in the shared box: the reference holds while some handle keeps the box,
        // and later writes show through it.
        return (*d)->expandedEntries();
    }
    return kNoEntries;
}

// visit must not write to this dictionary: a write releases the keys and texts the compact loop is
// reading, or may erase the map entry being visited. In the compact form the Value passed is a
// temporary, so a visitor that keeps it must copy it.
void Value::forEachEntry(const std::function<void(const std::string&, const Value&)>& visit) const {
    const auto* d = std::get_if<std::shared_ptr<DictBox>>(&v_);
    if (d == nullptr) {
        return;
    }
    const DictBox& box = **d;
    if (box.isCompact()) {
        for (std::size_t i = 0; i < box.keys->size(); ++i) {
            visit((*box.keys)[i], Value(box.textAt(i)));
        }
        return;
    }
    for (const auto& [key, item] : box.entries) {
        visit(key, item);
    }
}

std::vector<std::string> Value::keys() const {
    if (const auto* d = std::get_if<std::shared_ptr<DictBox>>(&v_); d && (*d)->isCompact()) {
        return *(*d)->keys;
    }
    std::vector<std::string> out;
    for (const auto& [k, unused] : entries()) {
        out.push_back(k);
    }
    return out;
}

void Value::set(std::string_view key, Value v) {
    // Runs before the nil test, so removing an absent key still throws on an immutable dictionary
    // and turns a compact one into a map.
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

// Gives each new container the requested mutability, whatever the source had. A container reached
// by two paths is copied twice, so the result is a tree.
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
        if ((*d)->isCompact()) {
            // The texts never change while compact: the copy shares them.
            auto box = std::make_shared<DictBox>();
            box->isMutable = mutableContainers;
            box->keys = (*d)->keys;
            box->texts = (*d)->texts;
            Value v;
            v.v_ = std::move(box);
            return v;
        }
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

// Kinds are compared first, so integer 1 and real 1.0 differ, and the std::get calls on the other
// side cannot throw.
bool Value::equalAt(const Value& other, int depth) const {
    checkDepth(depth);
    if (v_.index() != other.v_.index()) {
        return false;
    }
    if (const auto* a = std::get_if<std::shared_ptr<ArrayBox>>(&v_)) {
        const auto& b = std::get<std::shared_ptr<ArrayBox>>(other.v_);
        // The same box needs no walk. This also makes an array holding a NaN equal to itself,
        // though a NaN scalar is not.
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
        // Two compact dictionaries are compared text by text with no map built; a mixed pair goes
        // on to the map form.
        if ((*d)->isCompact() && e->isCompact()) {
            if (*(*d)->keys != *e->keys) {
                return false;
            }
            for (std::size_t i = 0; i < e->keys->size(); ++i) {
                if ((*d)->textAt(i) != e->textAt(i)) {
                    return false;
                }
            }
            return true;
        }
        const DictionaryItems& mine = (*d)->expandedEntries();
        const DictionaryItems& theirs = e->expandedEntries();
        if (mine.size() != theirs.size()) {
            return false;
        }
        // Both maps are in key order and of equal size, so equal dictionaries pair up position by
        // position and the iterator cannot pass the end inside the loop.
        auto it = theirs.begin();
        for (const auto& [k, item] : mine) {
            if (k != it->first || !item.equalAt(it->second, depth + 1)) {
                return false;
            }
            ++it;
        }
        return true;
    }
    return v_ == other.v_;
}

// Two separate arrays with equal items are equal under == but are not the same object here.
bool Value::isSameObject(const Value& other) const {
    if (isArray() || isDictionary()) {
        return v_ == other.v_; // shared_ptr compares by address
    }
    return *this == other;
}

} // namespace plat
