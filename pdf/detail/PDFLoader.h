#pragma once

#include "pdf/PDFReadLimits.h"

#include "platform/pdf/Document.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qv {
class MyPDFDoc;
class MyPDFObj;
class MyPDFDictionary;
class MyPDFStream;
} // namespace qv

namespace qv::detail {

struct DecodeBudget;

// Converts an open platform document into a MyPDFDoc's model: Info, the Catalog's graph with
// shared objects kept shared, the page list, the object list, every stream's data (decoded in
// parallel) and the custom object lists. Holds the object cache for the length of one load.
// Runs on the loading thread; only the decoding runs on worker threads.
class PDFLoader {
public:
    PDFLoader(MyPDFDoc& doc, plat::pdf::Document& docRef, const PDFReadLimits& limits);
    ~PDFLoader();
    PDFLoader(const PDFLoader&) = delete;
    PDFLoader& operator=(const PDFLoader&) = delete;

    // Parses every object reachable from the Catalog and Info of an open document, within the
    // limits on objects, without building anything: a load on another thread then finds them
    // parsed. Errors are left to that load.
    static void resolveObjects(const plat::pdf::Document& docRef, const PDFReadLimits& limits);

    // The steps in order. An error in one is shown in an alert and skips the rest; the document
    // keeps what was built. False after such an error.
    bool setupPDFObjects();

private:
    struct CacheEntry {
        std::shared_ptr<MyPDFObj> object;
        bool filled = false; // its content has been walked
    };
    struct Item {
        std::optional<std::string> key; // none for array elements
        plat::pdf::Object ref;
    };

    std::shared_ptr<MyPDFDictionary> pdfInfo();
    // Walks a platform container into a model container, depth first, with its own stack.
    void setupPDFObjectsWithDict(const std::shared_ptr<MyPDFObj>& into,
                                 const plat::pdf::Object& ref);
    // Attaches the model object of ref to the cursor under key; true when its content must be
    // walked next.
    bool setupPDFObject(const plat::pdf::Object& ref, const std::optional<std::string>& key,
                        std::shared_ptr<MyPDFObj>& object);
    CacheEntry* pdfObjFromCache(const plat::pdf::Object& ref);
    std::shared_ptr<MyPDFObj> objWithObjRef(const plat::pdf::Object& ref);
    static std::vector<Item> enumContainer(const plat::pdf::Object& ref);
    void addObject(const std::shared_ptr<MyPDFObj>& object, const std::optional<std::string>& key);
    // Stores object under key of the cursor without setting the object's key.
    void addString(const std::shared_ptr<MyPDFObj>& object, const std::string& key);
    // A container whose walk is done: the parser may drop its copy (once the load is large).
    void retire(const plat::pdf::Object& ref);
    void setupPages();
    void addPages(const std::shared_ptr<MyPDFDictionary>& node);
    // A stream whose walk is done, in a load that keeps streams undecoded: its bytes taken
    // from the parser now, so that the parser's copy can go.
    void keepUndecoded(MyPDFStream& stream);
    void decodeStreams();
    void setupCustomObjs();
    // Unhooks the model's streams from the platform's handles and lets them go.
    void dropStreams();

    MyPDFDoc& doc_;
    plat::pdf::Document& docRef_;
    const PDFReadLimits& limits_;
    // The object cache, keyed by the identity of indirect objects (direct ones are met once).
    std::unordered_map<plat::pdf::ObjectId, CacheEntry, plat::pdf::ObjectIdHash> objRefToObj_;
    // The loading cursor; the container being filled, held by the walk's stack.
    MyPDFObj* container_ = nullptr;
    // Stream handles; each model stream's streamRef points at its own while loading.
    std::vector<std::unique_ptr<plat::pdf::Object>> streamRefs_;
    std::vector<std::shared_ptr<MyPDFStream>> streams_;
    // Containers first met as the target of a Parent link.
    std::vector<std::shared_ptr<MyPDFObj>> parentTargets_;
    std::size_t objectCount_ = 0;
    // The key texts the objects of this load are attached under.
    std::unordered_map<std::string, std::shared_ptr<const std::string>> keys_;
    // Walked containers the parser still holds, until the load is large enough to drop them.
    std::vector<plat::pdf::Object> retired_;
    bool forgetting_ = false;
    // What the undecoded streams of the file may decode to (decodeOnDemand).
    std::shared_ptr<DecodeBudget> budget_;
};

} // namespace qv::detail
