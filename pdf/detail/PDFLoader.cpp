#include "pdf/detail/PDFLoader.h"

#include "foundation/alerts.h"
#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"
#include "pdf/PDFError.h"
#include "pdf/detail/releaseUnheld.h"
#include "pdf/detail/streamData.h"
#include "pdf/pdfReaders.h"

#include "platform/core/OperationQueue.h"

#include <algorithm>
#include <atomic>

namespace qv::detail {

namespace {

using plat::pdf::ObjectId;
using plat::pdf::ObjectKind;

// Adds size to total unless that passes cap.
bool reserve(std::atomic<std::size_t>& total, std::size_t size, std::size_t cap) {
    std::size_t used = total.load();
    do {
        if (size > cap || used > cap - size) {
            return false;
        }
    } while (!total.compare_exchange_weak(used, used + size));
    return true;
}

// A page-tree kid is a page when it says so or, not typed as a node, has no Kids (a leaf whose
// Type is missing or misspelt); any other dictionary is an intermediate node.
bool isPageNode(const MyPDFDictionary& kid) {
    const auto type = kid.type();
    return type == "/Page" || (type != "/Pages" && !kid.kids());
}

} // namespace

PDFLoader::PDFLoader(MyPDFDoc& doc, plat::pdf::Document& docRef, const PDFReadLimits& limits)
    : doc_(doc), docRef_(docRef), limits_(limits) {
    if (limits_.decodeOnDemand) {
        budget_ = std::make_shared<DecodeBudget>();
        budget_->cap = limits_.maxTotalDecodedBytes;
    }
}

PDFLoader::~PDFLoader() {
    dropStreams();
}

bool PDFLoader::setupPDFObjects() {
    bool clean = false;
    try {
        doc_.setInfo(pdfInfo());
        auto catalog = MyPDFDictionary::create();
        doc_.setCatalog(catalog);
        const plat::pdf::Object catalogRef = docRef_.catalog();
        if (const ObjectId id = catalogRef.id(); id.isIndirect()) {
            objRefToObj_[id] = {catalog, true};
        }
        setupPDFObjectsWithDict(catalog, catalogRef);
        setupPages();
        doc_.rebuildObjectsList();
        decodeStreams();
        setupCustomObjs();
        clean = true;
    } catch (const std::exception& e) {
        msgBox(e);
    } catch (...) {
        showVerbatim("unknown error while reading the PDF file");
    }
    if (!clean) {
        // The data step did not run: no stream has data, whatever the walk took on its way.
        for (const auto& stream : streams_) {
            if (stream->isUndecoded()) {
                stream->setDecoded(false, {}, MyPDFStream::kDecoded);
            }
        }
    }
    // What only a Parent link reached (a page tree of an earlier revision) belongs to nothing
    // of the document: freed here when nothing else holds it, cycles included. The load's own
    // references go first, or the collector would take them for holders.
    objRefToObj_.clear();
    dropStreams();
    releaseUnheld(std::move(parentTargets_));
    return clean;
}

void PDFLoader::resolveObjects(const plat::pdf::Document& docRef, const PDFReadLimits& limits) {
    try {
        std::vector<plat::pdf::Object> pending{docRef.catalog(), docRef.info()};
        std::unordered_set<ObjectId, plat::pdf::ObjectIdHash> seen;
        std::size_t visited = 0;
        while (!pending.empty() && ++visited <= limits.maxObjects) {
            const plat::pdf::Object object = std::move(pending.back());
            pending.pop_back();
            if (const ObjectId id = object.id(); id.isIndirect() && !seen.insert(id).second) {
                continue;
            }
            switch (object.kind()) {
            case ObjectKind::kArray:
                for (auto& element : object.elements()) {
                    pending.push_back(std::move(element));
                }
                break;
            case ObjectKind::kDictionary:
            case ObjectKind::kStream:
                for (auto& [key, value] :
                     (object.kind() == ObjectKind::kStream ? object.streamDictionary() : object)
                         .entries()) {
                    if (key != "Parent" && key != "StructTreeRoot") {
                        pending.push_back(std::move(value));
                    }
                }
                break;
            default:
                break;
            }
        }
    } catch (...) {
        // What could not be parsed here fails again in the load, which reports it.
    }
}

void PDFLoader::dropStreams() {
    for (const auto& stream : streams_) {
        stream->setStreamRef(nullptr);
    }
    streams_.clear();
}

std::shared_ptr<MyPDFDictionary> PDFLoader::pdfInfo() {
    auto info = MyPDFDictionary::create();
    const plat::pdf::Object infoRef = docRef_.info();
    if (!infoRef.isNull()) {
        if (const ObjectId id = infoRef.id(); id.isIndirect()) {
            objRefToObj_[id] = {info, true};
        }
        container_ = info.get();
        // One level only: Info's values are scalars in practice. A container left empty here is
        // filled when the Catalog's walk meets it.
        for (const Item& item : enumContainer(infoRef)) {
            std::shared_ptr<MyPDFObj> object;
            if (setupPDFObject(item.ref, item.key, object)) {
                if (CacheEntry* entry = pdfObjFromCache(item.ref)) {
                    entry->filled = false;
                }
            }
        }
        container_ = nullptr;
    }
    info->setString("7.20", "Quorvane");
    return info;
}

void PDFLoader::setupPDFObjectsWithDict(const std::shared_ptr<MyPDFObj>& into,
                                        const plat::pdf::Object& ref) {
    struct Frame {
        std::shared_ptr<MyPDFObj> container;
        std::vector<Item> items;
        std::size_t next = 0;
        plat::pdf::Object ref;
        // Part of a stream's "Filter" or "DecodeParms": the stream's filters are read from the
        // parser later, so the parser keeps it.
        bool keepParsed = false;
    };
    // Streams stay parsed until their data has been taken, which a load that keeps them
    // undecoded does as their frame goes.
    const bool takeStreams = budget_ != nullptr;
    // An explicit stack: a hostile file nesting objects deeply must not exhaust the thread's.
    std::vector<Frame> stack;
    // Each container gets room for its items at once: growing step by step leaves a quarter
    // of the room unused and copies the entries on the way.
    const auto push = [&stack](std::shared_ptr<MyPDFObj> container, const plat::pdf::Object& of,
                               bool keepParsed) {
        stack.push_back({std::move(container), enumContainer(of), 0, of, keepParsed});
        Frame& frame = stack.back();
        if (frame.container->isArray()) {
            static_cast<MyPDFArray&>(*frame.container).reserve(frame.items.size());
        } else {
            static_cast<MyPDFDictionary&>(*frame.container).reserve(frame.items.size());
        }
    };
    push(into, ref, false);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.items.size()) {
            // Its model is complete and the cache answers every later reference to it: the
            // parser's copy goes now, or a large file would be held twice until the end.
            const bool stream = top.container->isStream();
            if (stream && takeStreams) {
                keepUndecoded(static_cast<MyPDFStream&>(*top.container));
            }
            if ((!stream || takeStreams) && !top.keepParsed) {
                retire(top.ref);
            }
            stack.pop_back();
            continue;
        }
        const Item item = std::move(top.items[top.next++]);
        const bool keepParsed =
            top.keepParsed ||
            (top.container->isStream() && (item.key == "Filter" || item.key == "DecodeParms"));
        container_ = top.container.get();
        std::shared_ptr<MyPDFObj> object;
        if (!setupPDFObject(item.ref, item.key, object)) {
            continue;
        }
        if (stack.size() >= limits_.maxDepth) {
            throw PDFError("The PDF file nests its objects more than " +
                           std::to_string(limits_.maxDepth) +
                           " levels deep; it was read only up to that point.");
        }
        push(std::move(object), item.ref, keepParsed);
    }
    container_ = nullptr;
}

void PDFLoader::retire(const plat::pdf::Object& ref) {
    if (forgetting_) {
        docRef_.forgetObject(ref);
        return;
    }
    retired_.push_back(ref);
    if (retired_.size() >= limits_.maxParsedKept) {
        forgetting_ = true;
        for (const auto& done : retired_) {
            docRef_.forgetObject(done);
        }
        retired_ = {};
    }
}

bool PDFLoader::setupPDFObject(const plat::pdf::Object& ref, const std::optional<std::string>& key,
                               std::shared_ptr<MyPDFObj>& object) {
    if (CacheEntry* cached = pdfObjFromCache(ref)) {
        object = cached->object;
        addObject(object, key);
        const bool walk = !cached->filled && object->isContainer();
        cached->filled = true;
        return walk;
    }
    object = objWithObjRef(ref);
    if (const ObjectId id = ref.id(); id.isIndirect()) {
        objRefToObj_[id] = {object, true};
    }
    if (key == "Parent" && object->isContainer()) {
        parentTargets_.push_back(object);
    }
    addObject(object, key);
    return object->isContainer();
}

PDFLoader::CacheEntry* PDFLoader::pdfObjFromCache(const plat::pdf::Object& ref) {
    const ObjectId id = ref.id();
    if (!id.isIndirect()) {
        return nullptr;
    }
    const auto found = objRefToObj_.find(id);
    return found == objRefToObj_.end() ? nullptr : &found->second;
}

std::shared_ptr<MyPDFObj> PDFLoader::objWithObjRef(const plat::pdf::Object& ref) {
    if (++objectCount_ > limits_.maxObjects) {
        throw PDFError("The PDF file holds more than " + std::to_string(limits_.maxObjects) +
                       " objects; it was read only up to that point.");
    }
    std::shared_ptr<MyPDFObj> object = qv::objWithObjRef(ref);
    if (ref.kind() == ObjectKind::kStream) {
        auto stream = std::static_pointer_cast<MyPDFStream>(object);
        streamRefs_.push_back(std::make_unique<plat::pdf::Object>(ref));
        stream->setStreamRef(streamRefs_.back().get());
        streams_.push_back(std::move(stream));
    }
    return object;
}

std::vector<PDFLoader::Item> PDFLoader::enumContainer(const plat::pdf::Object& ref) {
    std::vector<Item> items;
    if (ref.kind() == ObjectKind::kArray) {
        for (plat::pdf::Object& element : arrayWithPDFArray(ref)) {
            items.push_back({std::nullopt, std::move(element)});
        }
        return items;
    }
    for (auto& [key, value] : dictWithPDFDict(ref)) {
        items.push_back({key, value});
    }
    return items;
}

void PDFLoader::addObject(const std::shared_ptr<MyPDFObj>& object,
                          const std::optional<std::string>& key) {
    if (!key) {
        if (auto* array = dynamic_cast<MyPDFArray*>(container_)) {
            array->addObject(object);
        }
        return;
    }
    auto* dictionary = dynamic_cast<MyPDFDictionary*>(container_);
    if (dictionary == nullptr) {
        return;
    }
    if (*key == "Parent") {
        // The page-tree link; a Parent that is no dictionary links nothing.
        if (auto parent = std::dynamic_pointer_cast<MyPDFDictionary>(object)) {
            dictionary->setParent(parent);
        }
        return;
    }
    // One text per key for the whole load, shared by every object attached under it.
    auto [known, added] = keys_.try_emplace(*key);
    if (added) {
        known->second = std::make_shared<const std::string>(*key);
    }
    object->setKey(known->second);
    dictionary->setObject(object, *key);
}

void PDFLoader::addString(const std::shared_ptr<MyPDFObj>& object, const std::string& key) {
    if (auto* dictionary = dynamic_cast<MyPDFDictionary*>(container_)) {
        dictionary->setObject(object, key);
    }
}

void PDFLoader::setupPages() {
    auto pagesObj = std::dynamic_pointer_cast<MyPDFDictionary>(
        doc_.catalog()->objectForKeyedSubscript("Pages"));
    doc_.pages().clear();
    if (pagesObj && pagesObj->type() == "/Page") {
        // A Catalog naming its only page as the tree: readers show that page, so it gets a
        // tree of its own and is not lost when the document is written or joined.
        auto root = MyPDFDictionary::pages();
        auto kids = std::static_pointer_cast<MyPDFArray>(root->kids());
        kids->addObject(pagesObj);
        root->setInteger(1, "Count");
        pagesObj->setParent(root);
        doc_.catalog()->setObject(root, "Pages");
        doc_.setPagesObj(root);
        doc_.pages().push_back(std::move(pagesObj));
        return;
    }
    doc_.setPagesObj(pagesObj);
    if (pagesObj) {
        addPages(pagesObj);
    }
}

void PDFLoader::addPages(const std::shared_ptr<MyPDFDictionary>& node) {
    struct Level {
        std::vector<std::shared_ptr<MyPDFObj>> kids;
        std::size_t next = 0;
    };
    // A lone dictionary in Kids' place is the one kid it names, as readers take it: it gets
    // the array a written tree needs.
    const auto kidsOf = [](MyPDFDictionary& dict) -> std::vector<std::shared_ptr<MyPDFObj>> {
        const auto kids = dict.kids();
        if (const auto array = std::dynamic_pointer_cast<MyPDFArray>(kids)) {
            return array->children();
        }
        if (kids && kids->isDictionary()) {
            auto array = MyPDFArray::array();
            array->addObject(kids);
            dict.setKids(array);
            return {kids};
        }
        return {};
    };
    // Every /Pages node is entered once: a tree that refers back to one of its own nodes
    // would otherwise be walked for ever.
    std::unordered_set<const MyPDFObj*> entered{node.get()};
    std::vector<Level> stack;
    stack.push_back({kidsOf(*node)});
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next == top.kids.size()) {
            stack.pop_back();
            continue;
        }
        auto kid = std::dynamic_pointer_cast<MyPDFDictionary>(top.kids[top.next++]);
        if (!kid) {
            continue;
        }
        if (isPageNode(*kid)) {
            // Readers show a leaf without the right Type as a page: it is one here too, typed
            // so that the file written from it says so.
            if (kid->type() != "/Page") {
                kid->setType("Page");
            }
            doc_.pages().push_back(std::move(kid));
        } else {
            if (!entered.insert(kid.get()).second) {
                showVerbatim("The page tree of the PDF file refers back to itself; the pages "
                             "after that point were left out.");
                return;
            }
            if (stack.size() >= limits_.maxPageTreeDepth) {
                showVerbatim("The page tree of the PDF file is more than " +
                             std::to_string(limits_.maxPageTreeDepth) +
                             " levels deep; the pages below were left out.");
                return;
            }
            stack.push_back({kidsOf(*kid)});
        }
    }
}

void PDFLoader::keepUndecoded(MyPDFStream& stream) {
    const auto* ref = static_cast<const plat::pdf::Object*>(stream.streamRef());
    if (ref == nullptr) {
        return;
    }
    // No data to be had: the stream keeps none, as decoding would leave it.
    if (auto raw = ref->rawStreamData()) {
        stream.keepUndecoded(std::make_unique<UndecodedData>(
            UndecodedData{std::move(*raw), streamFilters(*ref), limits_.decode, budget_}));
    }
    stream.setStreamRef(nullptr);
}

void PDFLoader::decodeStreams() {
    struct Job {
        std::shared_ptr<MyPDFStream> stream;
        DecodedStream result;
        bool failed = false;
    };
    std::vector<std::unique_ptr<Job>> jobs;
    std::atomic<std::size_t> total{0};
    const PDFReadLimits& limits = limits_;
    const std::shared_ptr<DecodeBudget>& budget = budget_;
    {
        plat::OperationQueue queue;
        for (const auto& object : doc_.pdfObjs()) {
            auto stream = std::dynamic_pointer_cast<MyPDFStream>(object);
            if (!stream || stream->streamRef() == nullptr) {
                continue;
            }
            // qpdf is not thread-safe: the bytes are fetched here, only decoding is parallel.
            const auto* ref = static_cast<const plat::pdf::Object*>(stream->streamRef());
            auto raw = ref->rawStreamData();
            if (!raw) {
                continue;
            }
            auto filters = streamFilters(*ref);
            if (budget) {
                stream->keepUndecoded(std::make_unique<UndecodedData>(
                    UndecodedData{std::move(*raw), std::move(filters), limits.decode, budget}));
                continue;
            }
            jobs.push_back(std::make_unique<Job>());
            Job* job = jobs.back().get();
            job->stream = std::move(stream);
            const std::size_t index = jobs.size() - 1;
            queue.addOperation(
                [job, index, raw = std::move(*raw), filters = std::move(filters), &total, &limits] {
                    try {
                        if (limits.decodeHookForTesting) {
                            limits.decodeHookForTesting(index);
                        }
                        plat::DecodeLimits capped = limits.decode;
                        const std::size_t used = total.load();
                        capped.maxOutputBytes =
                            std::min(capped.maxOutputBytes, used < limits.maxTotalDecodedBytes
                                                                ? limits.maxTotalDecodedBytes - used
                                                                : std::size_t{0});
                        DecodedStream decoded = decodeStreamData(raw, filters, capped);
                        if (decoded.hasData &&
                            !reserve(total, decoded.data.size(), limits.maxTotalDecodedBytes)) {
                            decoded = DecodedStream{};
                            decoded.tooLarge = true;
                        }
                        job->result = std::move(decoded);
                    } catch (...) {
                        job->result = DecodedStream{};
                        job->failed = true;
                    }
                });
        }
        queue.waitUntilAllOperationsAreFinished();
    }
    std::size_t tooLarge = 0;
    std::size_t failed = 0;
    for (const auto& job : jobs) {
        if (job->result.tooLarge) {
            ++tooLarge;
        }
        if (job->failed) {
            ++failed;
        }
        if (!job->result.hasData) {
            continue;
        }
        const std::int32_t format = job->result.format;
        job->stream->setDecoded(true, std::move(job->result.data), format);
    }
    if (tooLarge > 0) {
        showVerbatim(std::to_string(tooLarge) +
                     " streams of the PDF file decode to more data than allowed; they were left "
                     "empty.");
    }
    if (failed > 0) {
        showVerbatim(std::to_string(failed) +
                     " streams of the PDF file could not be decoded; they were left empty.");
    }
}

void PDFLoader::setupCustomObjs() {
    if (!doc_.xObjs()) {
        return;
    }
    std::vector<std::shared_ptr<MyPDFObj>> colorSpaces;
    std::unordered_set<const MyPDFObj*> seen;
    const auto addColorSpaces = [&](const std::shared_ptr<MyPDFObj>& object) {
        const auto add = [&](const std::shared_ptr<MyPDFObj>& space) {
            if (space && seen.insert(space.get()).second) {
                colorSpaces.push_back(space);
            }
        };
        if (object->isArray()) {
            add(object);
        } else if (object->isDictionary()) {
            for (const auto& value : object->childObjects()) {
                add(value);
            }
        }
    };
    for (const auto& object : doc_.pdfObjs()) {
        if (object->isXObj()) {
            doc_.xObjs()->push_back(object);
        } else if (object->isColorSpace()) {
            addColorSpaces(object);
        } else if (object->isFont()) {
            doc_.fonts()->push_back(object);
        }
    }
    for (const auto& space : colorSpaces) {
        doc_.colorSpaces()->push_back(space);
    }
}

} // namespace qv::detail
