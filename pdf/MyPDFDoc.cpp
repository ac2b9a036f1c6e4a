#include "pdf/MyPDFDoc.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFStream.h"
#include "pdf/MyPDFString.h"
#include "pdf/PDFError.h"
#include "pdf/detail/PDFFileWriter.h"
#include "pdf/detail/PDFLoader.h"
#include "pdf/detail/pdfAlert.h"
#include "pdf/detail/releaseUnheld.h"
#include "pdf/detail/streamData.h"
#include "pdf/pdfReaders.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/fileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <unordered_set>

namespace qv {

namespace {

// "%PDF-1.3", then a binary comment: E2 E3 CF D3 as Latin-1 characters in UTF-8.
constexpr std::string_view kCodeHeader = "%PDF-1.3\n%\xC3\xA2\xC3\xA3\xC3\x8F\xC3\x93\n";
// The same four bytes as Mac OS Roman characters in UTF-8.
constexpr std::string_view kEmptyPathHeader =
    "%PDF-1.3\n%\xE2\x80\x9A\xE2\x80\x9E\xC5\x93\xE2\x80\x9D\n";

constexpr std::string_view kProductName = "Quorvane";
constexpr std::string_view kProductVersion = "7.20";

// What an object takes in a file besides its stream data, on average, and an entry of the
// cross-reference table: for sizing the file's buffer.
constexpr std::size_t kObjectBytes = 96;
constexpr std::size_t kXRefEntryBytes = 20;

// Files up to this size are read whole before they are parsed.
constexpr std::uintmax_t kInMemoryParseBytes = std::uintmax_t{256} << 20;

// A cross-reference entry has ten digits for the offset.
constexpr std::int64_t kMaxXRefOffset = 9'999'999'999;

std::string loginName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        return found->pw_name;
    }
    return {};
}

// What a user can act on: a password, another file, or nothing.
std::string refusalReason(const std::string& path, const std::string& whyNot) {
    if (whyNot == plat::pdf::kPasswordNeeded) {
        return "encrypted: a password is needed";
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return whyNot;
    }
    // Readers look for the header in the first kilobyte; without one the file is no PDF.
    std::string start(1024, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(in.gcount()));
    return start.find("%PDF-") == std::string::npos ? "not a PDF file" : "damaged beyond repair";
}

} // namespace

MyPDFDoc::~MyPDFDoc() {
    // Every strong reference the document holds; the custom lists are weak.
    try {
        std::vector<std::shared_ptr<MyPDFObj>> dropping;
        dropping.reserve(4 + pages_.size() + pdfObjs_.size());
        for (auto* held : {&root_, &info_, &catalog_, &pagesObj_}) {
            dropping.push_back(std::move(*held));
        }
        for (auto& page : pages_) {
            dropping.push_back(std::move(page));
        }
        for (auto& object : pdfObjs_) {
            dropping.push_back(std::move(object));
        }
        detail::releaseUnheld(std::move(dropping));
    } catch (...) {
        // No room for the list: the members go as they are, only cycles stay.
    }
}

std::shared_ptr<MyPDFDoc> MyPDFDoc::pdfDoc() {
    auto doc = std::make_shared<MyPDFDoc>(Token{});
    doc->makeEmpty(std::string(kCodeHeader));
    return doc;
}

std::shared_ptr<MyPDFDoc> MyPDFDoc::pdfDoc(const MyPDFDoc& source) {
    auto doc = pdfDoc();
    doc->pdfHeader_ = source.pdfHeader_;
    if (source.catalog_) {
        doc->catalog_->setObject(source.catalog_->objectForKeyedSubscript("OutputIntents"),
                                 "OutputIntents");
    }
    if (source.info_) {
        doc->info_->setObject(source.info_->objectForKeyedSubscript("GTS_PDFXVersion"),
                              "GTS_PDFXVersion");
    }
    doc->info_->setString(loginName(), "Creator");
    doc->info_->setString(std::string(kProductName) + " " + std::string(kProductVersion),
                          "Producer");
    return doc;
}

std::shared_ptr<MyPDFDoc> MyPDFDoc::pdfDocWithPath(const std::string& path, bool customObjs) {
    return pdfDocWithPath(path, customObjs, PDFReadLimits{});
}

std::shared_ptr<MyPDFDoc> MyPDFDoc::pdfDocWithPath(const std::string& path, bool customObjs,
                                                   const PDFReadLimits& limits) {
    auto doc = std::make_shared<MyPDFDoc>(Token{});
    doc->initWithPath(path, customObjs, limits);
    return doc;
}

void MyPDFDoc::makeEmpty(std::string header) {
    pdfHeader_ = std::move(header);
    info_ = MyPDFDictionary::create();
    pagesObj_ = MyPDFDictionary::pages();
    catalog_ = MyPDFDictionary::catalog(pagesObj_);
    pages_.clear();
}

MyPDFDoc::OpenedFile MyPDFDoc::openFile(const std::string& path, const PDFReadLimits& limits) {
    OpenedFile file = openFile(path);
    if (file.document) {
        detail::PDFLoader::resolveObjects(*file.document, limits);
    }
    return file;
}

MyPDFDoc::OpenedFile MyPDFDoc::openFile(const std::string& path) {
    OpenedFile file;
    std::error_code error;
    file.exists = std::filesystem::exists(std::filesystem::symlink_status(path, error));
    if (!file.exists) {
        return file;
    }
    // Parsed from memory when the file is of a size to hold: the parser reads each object
    // with a seek of its own, and from a file each seek is a system call.
    const auto size = std::filesystem::file_size(path, error);
    std::optional<std::string> bytes;
    if (!error && size <= kInMemoryParseBytes) {
        bytes = plat::readFile(path);
    }
    file.document = bytes ? plat::pdf::Document::openData(std::move(*bytes), &file.whyNot)
                          : plat::pdf::Document::open(path, &file.whyNot);
    return file;
}

std::shared_ptr<MyPDFDoc> MyPDFDoc::pdfDocWithOpenedFile(const std::string& path, OpenedFile file,
                                                         const PDFReadLimits& limits) {
    auto doc = std::make_shared<MyPDFDoc>(Token{});
    doc->initWithOpenedFile(path, std::move(file), false, limits);
    return doc;
}

void MyPDFDoc::initWithPath(const std::string& path, bool customObjs, const PDFReadLimits& limits) {
    initWithOpenedFile(path, openFile(path), customObjs, limits);
}

void MyPDFDoc::initWithOpenedFile(const std::string& path, OpenedFile file, bool customObjs,
                                  const PDFReadLimits& limits) {
    path_ = path;
    if (!file.exists) {
        makeEmpty(std::string(kEmptyPathHeader));
    } else {
        loadFile(std::move(file), customObjs, limits);
    }
    if (info_) {
        root_->setObject(info_, "Info");
    }
    if (catalog_) {
        root_->setObject(catalog_, "Catalog");
    }
}

void MyPDFDoc::loadFile(OpenedFile file, bool customObjs, const PDFReadLimits& limits) {
    docRef_ = std::move(file.document);
    if (!docRef_) {
        openError_ = refusalReason(path_, file.whyNot);
        return; // unopened: no header, Info, Catalog or pages
    }
    if (customObjs) {
        xObjs_.emplace();
        colorSpaces_.emplace();
        fonts_.emplace();
    }
    pdfHeader_ = pdfHeaderWithPath(path_, docRef_->version());
    loadedCleanly_ = detail::PDFLoader(*this, *docRef_, limits).setupPDFObjects();
    docRef_.reset();
}

plat::pdf::Object MyPDFDoc::catalogRef() const {
    return docRef_ ? docRef_->catalog() : plat::pdf::Object{};
}

plat::pdf::Object MyPDFDoc::infoDict() const {
    return docRef_ ? docRef_->info() : plat::pdf::Object{};
}

std::string MyPDFDoc::name() const {
    return std::filesystem::path(path_).filename().string();
}

std::string MyPDFDoc::description() const {
    return "\n" + std::string(28, '-') + "\n";
}

void MyPDFDoc::rebuildObjectsList() {
    collectObjects(false);
}

void MyPDFDoc::collectObjects(bool forWriting) {
    if (!info_ || !catalog_) {
        throw PDFError("The document has no Info or Catalog dictionary.");
    }
    std::vector<std::shared_ptr<MyPDFObj>> list{info_, catalog_};
    // Seeded with Info and the Catalog so that a container referring back to either does not
    // put it in the file twice.
    std::unordered_set<const MyPDFObj*> visited{info_.get(), catalog_.get()};
    // The last list is a good guess of this one's size: no rehash after rehash on the way.
    visited.reserve(pdfObjs_.size());
    list.reserve(pdfObjs_.size());
    // The walk enters a container only after this has seen it, so parameters a stream drops
    // here are not collected.
    const MyPDFEnumProc append = [&list, forWriting](const std::shared_ptr<MyPDFObj>& container,
                                                     void*) {
        if (forWriting && container->isStream()) {
            static_cast<MyPDFStream&>(*container).dropDecodedFilterParameters();
        }
        list.push_back(container);
        return true;
    };
    MyPDFObj::walkContainers(catalog_, visited, append, nullptr);
    // Containers held only by Info get numbers too, so its references are never "0 0 R".
    MyPDFObj::walkContainers(info_, visited, append, nullptr);
    // What the previous list held and the document no longer reaches (an entry taken out, the
    // parameters a stream dropped) goes through the collector, or a cycle in it would outlive
    // the document.
    std::vector<std::shared_ptr<MyPDFObj>> cutOut;
    for (auto& object : pdfObjs_) {
        if (!visited.contains(object.get())) {
            cutOut.push_back(std::move(object));
        }
    }
    pdfObjs_ = std::move(list);
    detail::releaseUnheld(std::move(cutOut));
}

void MyPDFDoc::appendFormat(std::string& bytes, const char* format, ...) {
    char scratch[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(scratch, sizeof scratch, format, args);
    va_end(args);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof scratch) {
        throw PDFError("A line of the PDF file does not fit its buffer.");
    }
    bytes.append(scratch, static_cast<std::size_t>(length));
}

bool MyPDFDoc::writePDFObjs(const std::vector<std::shared_ptr<MyPDFObj>>& objects,
                            std::string& bytes, std::vector<std::int64_t>& offsets,
                            std::size_t firstIndex) {
    try {
        for (std::size_t i = firstIndex; i < objects.size(); ++i) {
            offsets.at(i) = static_cast<std::int64_t>(bytes.size());
            appendFormat(bytes, "%zu 0 obj\n", i + 1);
            objects[i]->appendPdfData(bytes);
            appendString(bytes, "endobj\n");
        }
        return true;
    } catch (...) {
        detail::showCurrentExceptionAlert();
        return false;
    }
}

void MyPDFDoc::writeXRef(std::string& bytes, const std::vector<std::int64_t>& offsets,
                         std::size_t count) {
    appendString(bytes, "xref\n");
    appendFormat(bytes, "0 %zu\n", count + 1);
    appendString(bytes, "0000000000 65535 f \n");
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t offset = i < offsets.size() ? offsets[i] : 0;
        if (offset > kMaxXRefOffset) {
            throw PDFError("The PDF file is too large for a cross-reference table.");
        }
        appendFormat(bytes, "%010lld 00000 n \n", static_cast<long long>(offset));
    }
}

void MyPDFDoc::writeTrailer(std::string& bytes, std::size_t count, std::int64_t xrefStart) {
    appendString(bytes, "trailer\n");
    appendFormat(bytes, "<</Size %zu /Info 1 0 R /Root 2 0 R>>\n", count + 1);
    appendString(bytes, "startxref\n");
    appendFormat(bytes, "%lld\n", static_cast<long long>(xrefStart));
    appendString(bytes, "%%EOF\n");
}

bool MyPDFDoc::buildPDFData(detail::PDFFileWriter& out) {
    bool complete = false;
    try {
        // A Catalog without a page tree makes a file that readers refuse: it gets an empty one.
        if (catalog_ && !std::dynamic_pointer_cast<MyPDFDictionary>(
                            catalog_->objectForKeyedSubscript("Pages"))) {
            pagesObj_ = MyPDFDictionary::pages();
            catalog_->setObject(pagesObj_, "Pages");
        }
        collectObjects(true);
        const std::size_t count = pdfObjs_.size();
        for (std::size_t i = 0; i < count; ++i) {
            pdfObjs_[i]->setObjNum(static_cast<std::int64_t>(i) + 1);
        }
        detail::compressStreams(pdfObjs_);
        if (!out.toFile()) {
            // The buffer sized once: growing it step by step would hold the old and the new
            // buffer at once, up to three times the file.
            std::size_t estimate = pdfHeader_.size() + 64;
            for (const auto& object : pdfObjs_) {
                estimate += kObjectBytes + kXRefEntryBytes;
                if (object->isStream()) {
                    estimate += static_cast<const MyPDFStream&>(*object).dataSize();
                }
            }
            out.reserve(estimate);
        }
        out.put(pdfHeader_);
        std::vector<std::int64_t> offsets(count, 0);
        bool allObjects = true;
        try {
            for (std::size_t i = 0; i < count && out.ok(); ++i) {
                MyPDFObj& object = *pdfObjs_[i];
                offsets[i] =
                    out.putObject(static_cast<std::int64_t>(i) + 1,
                                  [&object](std::string& bytes) { object.appendPdfData(bytes); });
            }
        } catch (...) {
            detail::showCurrentExceptionAlert();
            allObjects = false;
        }
        const std::int64_t xrefStart = out.position();
        if (xrefStart > kMaxXRefOffset) {
            throw PDFError("The PDF file is too large for a cross-reference table.");
        }
        std::string tail;
        writeXRef(tail, offsets, count);
        writeTrailer(tail, count, xrefStart);
        out.put(tail);
        complete = allObjects && out.ok();
    } catch (...) {
        detail::showCurrentExceptionAlert();
        complete = false;
    }
    return complete;
}

std::string MyPDFDoc::pdfData() {
    detail::PDFFileWriter out;
    buildPDFData(out);
    return out.takeBytes();
}

bool MyPDFDoc::writeToFile(const std::string& path, std::string* error) {
    try {
        // The file is written as the objects are, so that the document and its file are never
        // both in memory. Incomplete bytes would be a file with missing objects: dropped
        // unfinished, the writer leaves the old file in place and nothing beside it.
        detail::PDFFileWriter out;
        std::string openError;
        if (!out.open(path, &openError)) {
            // The document is written all the same (numbers, compressed streams, alerts), as
            // when the bytes came first; only a complete write reports the file's error.
            detail::PDFFileWriter memory;
            if (buildPDFData(memory) && error != nullptr) {
                *error = openError;
            }
            return false;
        }
        if (!buildPDFData(out)) {
            if (!out.ok()) {
                out.commit(error); // the first failed write's reason; nothing is put in place
            }
            return false;
        }
        return out.commit(error);
    } catch (...) {
        detail::showCurrentExceptionAlert();
        return false;
    }
}

std::string MyPDFDoc::writeToTmpFolder() {
    const char* home = std::getenv("HOME");
    const std::filesystem::path folder =
        std::filesystem::path(home != nullptr ? home : "") / "Documents" / kProductName;
    const std::string target = (folder / name()).string();
    writeToFile(target);
    return target;
}

std::string MyPDFDoc::doMyPDF(const std::string& path, bool) {
    pdfDocWithPath(path)->writeToFile(path);
    return path;
}

} // namespace qv
