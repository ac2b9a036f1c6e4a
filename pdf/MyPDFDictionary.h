#pragma once

#include "pdf/MyPDFObj.h"
#include "pdf/MyPDFRect.h"

#include <string_view>
#include <unordered_map>
#include <utility>

namespace qv {

class MyPDFArray;

// A PDF dictionary; owns its entry values. Entries keep the order in which their keys were first
// set (a replaced value keeps its place), so written files are the same bytes every time. The
// page-tree parent is a weak link, written as the entry "Parent" but never stored as one.
class MyPDFDictionary : public MyPDFObj {
public:
    using Entries = std::vector<std::pair<std::string, std::shared_ptr<MyPDFObj>>>;

    explicit MyPDFDictionary(Token token) : MyPDFObj(token) {}
    ~MyPDFDictionary() override;

    // Factories.
    static std::shared_ptr<MyPDFDictionary> create();
    // From text pairs: a value beginning with "/" becomes a name, any other a string.
    static std::shared_ptr<MyPDFDictionary>
    dictionary(const std::vector<std::pair<std::string, std::string>>& values);
    static std::shared_ptr<MyPDFDictionary>
    catalog(const std::shared_ptr<MyPDFDictionary>& pagesRoot);
    // Type Pages, empty Kids, Count 0.
    static std::shared_ptr<MyPDFDictionary> pages();
    static std::shared_ptr<MyPDFDictionary> resources(const std::vector<std::string>& procSets);
    static std::shared_ptr<MyPDFDictionary> ttFont(std::string_view fontName);
    static std::shared_ptr<MyPDFDictionary> courier();

    // The entry map (key without "/"), atomic: a copy in order.
    Entries dictionary() const;

    // Nothing when absent; setting nothing removes the entry.
    std::shared_ptr<MyPDFObj> objectForKeyedSubscript(std::string_view key) const;
    void setObject(std::shared_ptr<MyPDFObj> object, std::string_view key);
    // Room for that many entries, for a reader that knows how many are coming.
    void reserve(std::size_t count);

    // The page-tree parent, while it lives.
    std::shared_ptr<MyPDFDictionary> parent() const;
    void setParent(const std::shared_ptr<MyPDFDictionary>& parent);
    // Kept for callers; nothing here reads it.
    std::optional<std::string> matrix() const {
        return matrix_ ? std::optional<std::string>(*matrix_) : std::nullopt;
    }
    void setMatrix(std::optional<std::string> matrix) {
        matrix_ = matrix ? std::make_unique<std::string>(std::move(*matrix)) : nullptr;
    }

    // Typed accessors. Readers give the entry's display text (nothing when absent).
    std::optional<std::string> type() const { return stringForKey("Type"); }
    void setType(std::optional<std::string> type) { setName(std::move(type), "Type"); }
    std::optional<std::string> subtype() const { return nameForKey("Subtype"); }
    void setSubtype(std::optional<std::string> subtype) { setName(std::move(subtype), "Subtype"); }
    std::optional<std::string> filter() const { return nameForKey("Filter"); }
    void setFilter(std::optional<std::string> filter) { setName(std::move(filter), "Filter"); }
    std::optional<std::string> title() const { return stringForKey("Title"); }
    void setTitle(std::optional<std::string> title) { setString(std::move(title), "Title"); }
    std::shared_ptr<MyPDFObj> kids() const { return objectForKeyedSubscript("Kids"); }
    void setKids(std::shared_ptr<MyPDFObj> kids) { setObject(std::move(kids), "Kids"); }
    std::shared_ptr<MyPDFObj> contents() const { return objectForKeyedSubscript("Contents"); }
    void setContents(std::shared_ptr<MyPDFObj> contents) {
        setObject(std::move(contents), "Contents");
    }
    std::shared_ptr<MyPDFObj> resources() const { return objectForKeyedSubscript("Resources"); }
    void setResources(std::shared_ptr<MyPDFObj> resources) {
        setObject(std::move(resources), "Resources");
    }
    std::shared_ptr<MyPDFObj> colorSpaces() const { return objectForKeyedSubscript("ColorSpace"); }

    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<std::string> nameForKey(std::string_view key) const { return stringForKey(key); }
    void setString(std::optional<std::string> text, std::string_view key);
    void setName(std::optional<std::string> text, std::string_view key);
    // 0 when absent or not a number.
    std::int64_t integerForKey(std::string_view key) const;
    void setInteger(std::int64_t value, std::string_view key);

    std::int64_t length() const { return integerForKey("Length"); }
    void setLength(std::int64_t value) { setInteger(value, "Length"); }
    // The "Count" entry, not the number of entries (that is numberOfChildren).
    std::int64_t count() const { return integerForKey("Count"); }
    void setCount(std::int64_t value) { setInteger(value, "Count"); }
    std::int64_t width() const { return integerForKey("Width"); }
    void setWidth(std::int64_t value) { setInteger(value, "Width"); }
    std::int64_t height() const { return integerForKey("Height"); }
    void setHeight(std::int64_t value) { setInteger(value, "Height"); }
    std::int64_t bitsPerComponent() const { return integerForKey("BitsPerComponent"); }
    void setBitsPerComponent(std::int64_t value) { setInteger(value, "BitsPerComponent"); }

    bool isPages() const { return type() == "/Pages"; }
    bool isImage() const { return subtype() == "/Image"; }
    bool isForm() const { return subtype() == "/Form"; }

    // Page boxes. getBoxRectObj: the first 4-element array under key, this dictionary first, then
    // up through the parents. getBoxRect: the entry of the nearest holder of key (whatever its
    // kind) as a rectangle; zero unless it is an array of 4. Parent cycles end the search.
    std::shared_ptr<MyPDFArray> getBoxRectObj(std::string_view key) const;
    MyPDFRect getBoxRect(std::string_view key) const;
    MyPDFRect mediaBox() const { return getBoxRect("MediaBox"); }
    MyPDFRect cropBox() const;
    MyPDFRect bleedBox() const;
    MyPDFRect trimBox() const;
    // This dictionary's own entries only.
    MyPDFRect artBox() const;
    MyPDFRect bbox() const;
    bool hasTrimBox() const { return getBoxRectObj("TrimBox") != nullptr; }
    // Store [x y x+width y+height] as doubles.
    void setMediaBox(const MyPDFRect& rect) { setBox(rect, "MediaBox"); }
    void setCropBox(const MyPDFRect& rect) { setBox(rect, "CropBox"); }
    void setBleedBox(const MyPDFRect& rect) { setBox(rect, "BleedBox"); }
    void setTrimBox(const MyPDFRect& rect) { setBox(rect, "TrimBox"); }
    void setArtBox(const MyPDFRect& rect) { setBox(rect, "ArtBox"); }
    void setBbox(const MyPDFRect& rect) { setBox(rect, "BBox"); }
    // Without an own entry under key, share the inherited array (getBoxRectObj) as own entry.
    void setBoxRectForPage(std::string_view key);
    // Own MediaBox (the inherited one, or zero), then own CropBox, BleedBox, TrimBox if inherited.
    void setBoxRectsForPage();

    // The data of "Contents": one stream's, or an array's streams one after the other.
    std::optional<std::string> contentsData() const;

    // The platform's kind of description of the entry map.
    std::string description() const;

    // MyPDFObj:
    bool isDictionary() const override { return true; }
    bool isPage() const override { return type() == "/Page"; }
    bool isXObj() const override;
    bool isFont() const override { return type() == "/Font"; }
    std::size_t numberOfChildren() const override;
    std::string pdfString() const override;
    std::string pdfData() override;
    std::vector<std::shared_ptr<MyPDFObj>> childObjects() const override;

protected:
    void releaseChildren() override;
    // The dictionary part of the file bytes: "<<", the entries, the parent line, ">>".
    std::string dictionaryData() const;

private:
    void setBox(const MyPDFRect& rect, std::string_view key);
    static MyPDFRect rectForObject(const std::shared_ptr<MyPDFObj>& object);

    // Small dictionaries, nearly all of them, are searched in order; larger ones get an index.
    static constexpr std::size_t kIndexedFrom = 16;
    static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>{}(key);
        }
    };
    // Under the lock.
    std::size_t findEntry(std::string_view key) const;
    void reindex();

    Entries entries_;
    using Index = std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>>;
    // Only for large dictionaries: most have none, and a file holds many.
    std::unique_ptr<Index> index_;
    std::weak_ptr<MyPDFDictionary> parent_;
    // Nearly always absent: a pointer, not a text in every dictionary.
    std::unique_ptr<std::string> matrix_;
};

} // namespace qv
