#pragma once

#include "pdf/MyPDFDictionary.h"
#include "pdf/PDFReadLimits.h"

#include "platform/core/geometry.h"
#include "platform/pdf/Document.h"

#include <cstdarg>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv {

class MyPDFStream;

namespace detail {
class PDFFileWriter;
}

// A PDF document held as an object graph: Info, the Catalog with the page tree, and the pages in
// document order. Written as a whole new file every time: header, every container once as an
// indirect object (Info 1, Catalog 2, then depth-first from the Catalog), a classic
// cross-reference table and a trailer. Used on one thread at a time.
//
// The document owns the graph it reaches: when it goes, it frees every object that nothing
// else holds, reference cycles from file content included. What is held from elsewhere (a
// page appended to another document, a caller's handle) stays whole.
class MyPDFDoc {
    struct Token {
        explicit Token() = default;
    };

public:
    using WeakList = std::vector<std::weak_ptr<MyPDFObj>>;

    explicit MyPDFDoc(Token) {}
    ~MyPDFDoc();
    MyPDFDoc(const MyPDFDoc&) = delete;
    MyPDFDoc& operator=(const MyPDFDoc&) = delete;

    // A new document for building in code, with the 19-byte header.
    static std::shared_ptr<MyPDFDoc> pdfDoc();
    // A new document that takes the source's header, its Catalog's "OutputIntents" and its
    // Info's "GTS_PDFXVersion" (the same objects), and names the user and the product in Info.
    static std::shared_ptr<MyPDFDoc> pdfDoc(const MyPDFDoc& source);
    // Nothing at the path: a new empty document (22-byte header). A file the platform cannot
    // open: an unopened document (no header, Info, Catalog or pages), whose writes fail.
    // A file that opens is loaded: Info (stamped "Quorvane" = "7.20"), the Catalog's graph
    // without "StructTreeRoot", the pages, the object list and every stream's data. An error
    // while loading is shown in an alert; the document keeps what was built.
    static std::shared_ptr<MyPDFDoc> pdfDocWithPath(const std::string& path,
                                                    bool customObjs = false);
    static std::shared_ptr<MyPDFDoc> pdfDocWithPath(const std::string& path, bool customObjs,
                                                    const PDFReadLimits& limits);

    // A file opened and parsed, every object reachable from its Catalog and Info resolved,
    // nothing of the model built: the part of a load that can run on another thread while the
    // model of an earlier file is built. Nothing at the path, or a file that does not open,
    // gives no document (and whyNot).
    struct OpenedFile {
        bool exists = false;
        std::unique_ptr<plat::pdf::Document> document;
        std::string whyNot;
    };
    static OpenedFile openFile(const std::string& path, const PDFReadLimits& limits);
    // pdfDocWithPath over what openFile gave for path, on the thread that uses the document.
    static std::shared_ptr<MyPDFDoc> pdfDocWithOpenedFile(const std::string& path, OpenedFile file,
                                                          const PDFReadLimits& limits);

    const std::string& path() const { return path_; }
    // The last component of path.
    std::string name() const;
    int vMinor() const { return 0; }
    std::string description() const;

    // Holds "Info" and "Catalog" after loading; never written.
    const std::shared_ptr<MyPDFDictionary>& root() const { return root_; }
    const std::shared_ptr<MyPDFDictionary>& info() const { return info_; }
    void setInfo(std::shared_ptr<MyPDFDictionary> info) { info_ = std::move(info); }
    const std::shared_ptr<MyPDFDictionary>& catalog() const { return catalog_; }
    void setCatalog(std::shared_ptr<MyPDFDictionary> catalog) { catalog_ = std::move(catalog); }
    // The root of the page tree (the Catalog's "Pages").
    const std::shared_ptr<MyPDFDictionary>& pagesObj() const { return pagesObj_; }
    void setPagesObj(std::shared_ptr<MyPDFDictionary> pagesObj) { pagesObj_ = std::move(pagesObj); }
    // The pages in document order; the page operations edit this list in place.
    std::vector<std::shared_ptr<MyPDFDictionary>>& pages() { return pages_; }
    const std::vector<std::shared_ptr<MyPDFDictionary>>& pages() const { return pages_; }
    const std::string& pdfHeader() const { return pdfHeader_; }
    void setPdfHeader(std::string header) { pdfHeader_ = std::move(header); }
    // The object list of the last write or load; position + 1 = object number.
    const std::vector<std::shared_ptr<MyPDFObj>>& pdfObjs() const { return pdfObjs_; }
    // Made only when a file is loaded with customObjs.
    std::optional<WeakList>& xObjs() { return xObjs_; }
    std::optional<WeakList>& colorSpaces() { return colorSpaces_; }
    std::optional<WeakList>& fonts() { return fonts_; }
    bool rebuildPDFObjs() const { return rebuildPDFObjs_; }
    void setRebuildPDFObjs(bool value) { rebuildPDFObjs_ = value; }
    // The open platform document and its Catalog and Info, only while loading.
    const plat::pdf::Document* docRef() const { return docRef_.get(); }
    plat::pdf::Object catalogRef() const;
    plat::pdf::Object infoDict() const;
    // Streams stay decoded until written; nothing to do here.
    void encodeStreams() {}

    // The file's bytes. Renumbers the objects and compresses decoded streams. An error is shown
    // in an alert and the bytes made so far are returned (empty when it came before the header).
    std::string pdfData();
    // Replaces the file at path atomically with the complete bytes. False, and nothing at the
    // path changed, when there are no complete bytes or the file cannot be written; `error`
    // then says why a write failed, with the system's reason.
    bool writeToFile(const std::string& path, std::string* error = nullptr);
    // Info, Catalog, then every container reachable from the Catalog in depth-first pre-order,
    // then those reachable only from Info; each once. Throws PDFError without Info or Catalog.
    void rebuildObjectsList();

    // Sections of the file. writePDFObjs records each object's offset and is false when an
    // object could not be serialised (shown in an alert; no further object written).
    static bool writePDFObjs(const std::vector<std::shared_ptr<MyPDFObj>>& objects,
                             std::string& bytes, std::vector<std::int64_t>& offsets,
                             std::size_t firstIndex);
    // Throws PDFError for an offset the ten digits of an entry cannot hold.
    static void writeXRef(std::string& bytes, const std::vector<std::int64_t>& offsets,
                          std::size_t count);
    static void writeTrailer(std::string& bytes, std::size_t count, std::int64_t xrefStart);
    // printf-style into a 256-byte scratch buffer; a longer result throws PDFError.
    static void appendFormat(std::string& bytes, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    static void appendString(std::string& bytes, const char* text) { bytes += text; }

    // Writes the document under its name to Documents/Quorvane (not created here); the path.
    std::string writeToTmpFolder();
    // Loads the PDF at path and writes it back there; the path. The flag has no effect.
    static std::string doMyPDF(const std::string& path, bool flag);

    // Position for addPageWithRect: after the last page.
    static constexpr std::size_t kAtEnd = std::numeric_limits<std::size_t>::max();

    // The page-tree root's "Count" (0 without a root).
    std::int64_t numberOfPages() const;
    // Rebuilds the page tree from pages: flat when groupSize is 0 or not below the page count,
    // otherwise intermediate nodes of groupSize pages each (the last one holds the rest).
    void rebuildPageList(std::size_t groupSize);
    // A node under root holding the first n pages of the list, which are taken off it.
    static std::shared_ptr<MyPDFDictionary>
    kidsObjectForPages(const std::shared_ptr<MyPDFDictionary>& root,
                       std::vector<std::shared_ptr<MyPDFDictionary>>& list, std::size_t n);
    // A new page with MediaBox and CropBox rect, empty content and resources, appended to the
    // root's Kids and put into pages at pos (kAtEnd, or any position past the end: appended).
    // Nothing when the document has no page tree.
    std::shared_ptr<MyPDFDictionary> addPageWithRect(const MyPDFRect& rect,
                                                     std::size_t pos = kAtEnd);
    // A form XObject drawing the page: BBox its crop box, its content (streams joined by line
    // feeds) and its resources (the same object; inherited ones when it has none of its own).
    static std::shared_ptr<MyPDFStream>
    formForPageObj(const std::shared_ptr<MyPDFDictionary>& page);
    // The form of page index with the page's trim box as "TrimBox"; nothing past the last page.
    std::shared_ptr<MyPDFStream> formForPageNum(std::size_t index) const;

    // Whole-document edits. They expect content streams that still hold decoded data.

    // With two pages or more: drops the last page and rebuilds the root's Kids flat.
    void deleteLastPage();
    // With two pages or more: the root's Kids in reverse order and the object list rebuilt;
    // pages keeps its order.
    void revertPages();
    // Prefixes the first content stream with "sx 0 0 sy 0 0 cm" and scales the page's boxes.
    // Without content only the boxes scale; content that is not decoded (or no stream) leaves the
    // page alone (logged), since text before encoded bytes would corrupt them.
    void scalePage(const std::shared_ptr<MyPDFDictionary>& page, double byX, double byY);
    void scaleDocByX(double byX, double byY);
    void scaleDoc(double factor) { scaleDocByX(factor, factor); }
    // Each page by the size over its trim box; a trim box without width or height is skipped.
    void scaleDocToSize(const plat::Size& size);
    // Crop and media box set to the trim box where the crop box differs from it.
    void cropDocToTrimBox();
    // count pages of the first page's media box (zero without pages) at pos; a negative pos
    // appends. A count of 0 or less adds nothing.
    void addEmptyPages(std::int64_t count, std::int64_t pos);
    void addEmptyPages(std::int64_t count) { addEmptyPages(count, -1); }
    // A Type1 font dictionary in MacRomanEncoding, attached to nothing.
    static std::shared_ptr<MyPDFDictionary> addFont(const std::string& font,
                                                    const std::string& pdfName);
    // The colour-space containers met walking pages [location, location + length) (length 0: to
    // the last page), each once, in the order first met. Nothing when location is negative or not
    // below the page count.
    std::optional<std::vector<std::shared_ptr<MyPDFObj>>>
    colorSpacesForPageRange(std::int64_t location, std::int64_t length) const;

    // True once a file at path was opened and read without an error.
    bool loadedCleanly() const { return loadedCleanly_; }
    // Why the file at path could not be opened ("encrypted: a password is needed", "not a PDF
    // file", "damaged beyond repair", or what the platform said); empty when it opened.
    const std::string& openError() const { return openError_; }

private:
    // A /Pages node under root holding the pages.
    static std::shared_ptr<MyPDFDictionary>
    pagesNode(const std::shared_ptr<MyPDFDictionary>& root,
              std::span<const std::shared_ptr<MyPDFDictionary>> pages);
    void initWithPath(const std::string& path, bool customObjs, const PDFReadLimits& limits);
    void initWithOpenedFile(const std::string& path, OpenedFile file, bool customObjs,
                            const PDFReadLimits& limits);
    void makeEmpty(std::string header);
    static OpenedFile openFile(const std::string& path);
    // Reads an opened file into the model; leaves the document unopened when it did not open.
    void loadFile(OpenedFile file, bool customObjs, const PDFReadLimits& limits);
    // Everything pdfData does, the bytes going to out; false when they are incomplete (an
    // error shown in an alert, or a failed write to out's file).
    bool buildPDFData(detail::PDFFileWriter& out);
    // rebuildObjectsList; for writing, decoded streams drop their old filter parameters before
    // the walk reaches them (the reader still needs them until it has decoded the data).
    void collectObjects(bool forWriting);

    std::string path_;
    std::shared_ptr<MyPDFDictionary> root_ = MyPDFDictionary::create();
    std::shared_ptr<MyPDFDictionary> info_;
    std::shared_ptr<MyPDFDictionary> catalog_;
    std::shared_ptr<MyPDFDictionary> pagesObj_;
    std::vector<std::shared_ptr<MyPDFDictionary>> pages_;
    std::string pdfHeader_;
    std::vector<std::shared_ptr<MyPDFObj>> pdfObjs_;
    std::optional<WeakList> xObjs_;
    std::optional<WeakList> colorSpaces_;
    std::optional<WeakList> fonts_;
    bool rebuildPDFObjs_ = false;
    bool loadedCleanly_ = false;
    std::string openError_;
    std::unique_ptr<plat::pdf::Document> docRef_;
};

} // namespace qv
