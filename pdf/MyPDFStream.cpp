/*
 * Holds a stream's bytes in one of two states: as the file had them (undecoded_), or as data_ with
 * a dataFormat_ saying which encoding is left. Asking for data or format runs decodeIfUndecoded,
 * which takes the raw bytes out, decodes them and hands the result to setDecoded. Writing goes the
 * other way: decoded data is compressed through compressedCopy and setCompressed, then
 * appendPdfData emits dictionary and bytes, while undecoded bytes pass straight through. Filter
 * entries must change together with the bytes, or the dictionary would describe an encoding the
 * data no longer has.
 */
#include "pdf/MyPDFStream.h"

#include "foundation/alerts.h"
#include "pdf/MyPDFArray.h"
#include "pdf/detail/streamData.h"
#include "pdf/flateCompression.h"

namespace qv {

namespace {

// A JPEG or JPEG 2000 image that came through more filters: its data is now the image's own,
// so the file must name only the image filter (and its parameters, when it has any).
void reduceToImageFilter(MyPDFStream& stream, std::int32_t format) {
    const auto filters =
        std::dynamic_pointer_cast<MyPDFArray>(stream.objectForKeyedSubscript("Filter"));
    // A single filter name needs no reduction, so the entries stay as they are.
    if (!filters) {
        return;
    }
    const std::size_t count = filters->children().size();
    std::shared_ptr<MyPDFObj> imageParams;
    if (const auto parms =
            std::dynamic_pointer_cast<MyPDFArray>(stream.objectForKeyedSubscript("DecodeParms"))) {
        const auto all = parms->children();
        // Parameters pair with filters by position and the image filter comes last: for
        // [FlateDecode DCTDecode] count is 2, so all[1] is kept. A shorter array or a
        // non-dictionary entry gives no parameters.
        if (count > 0 && all.size() >= count && all[count - 1]->isDictionary()) {
            imageParams = all[count - 1];
        }
    } else if (count == 1) {
        imageParams = stream.objectForKeyedSubscript("DecodeParms");
    }
    stream.setFilter(format == MyPDFStream::kJPEG ? "DCTDecode" : "JPXDecode");
    if (imageParams) {
        imageParams->setKey("DecodeParms");
    }
    // With no image parameters this passes null, which drops the old entry along with the undone
    // filters' parameters.
    stream.setObject(imageParams, "DecodeParms");
}

} // namespace

MyPDFStream::MyPDFStream(Token token) : MyPDFDictionary(token) {}

MyPDFStream::~MyPDFStream() = default;

std::shared_ptr<MyPDFStream> MyPDFStream::stream() {
    return std::make_shared<MyPDFStream>(Token{});
}

std::string MyPDFStream::data() const {
    // Decoding comes before the lock because it takes lock_ itself, in takeUndecoded and
    // setDecoded.
    decodeIfUndecoded();
    std::lock_guard guard(lock_);
    return data_;
}

void MyPDFStream::setData(std::string data) {
    // The format of the old data is the new data's too: it must be known first.
    decodeIfUndecoded();
    std::lock_guard guard(lock_);
    data_ = std::move(data);
}

std::int32_t MyPDFStream::dataFormat() const {
    decodeIfUndecoded();
    return dataFormat_;
}

void MyPDFStream::setDataFormat(std::int32_t format) {
    // Decoding later would overwrite the format given here, so it has to happen first.
    decodeIfUndecoded();
    dataFormat_ = format;
}

void MyPDFStream::keepUndecoded(std::unique_ptr<detail::UndecodedData> undecoded) {
    std::lock_guard guard(lock_);
    data_.clear();
    dataFormat_ = kFiltered;
    undecoded_ = std::move(undecoded);
}

bool MyPDFStream::isUndecoded() const {
    std::lock_guard guard(lock_);
    return undecoded_ != nullptr;
}

// From here until setDecoded the stream has neither raw nor decoded bytes, so whoever takes them
// must hand back a result before the data is read.
std::unique_ptr<detail::UndecodedData> MyPDFStream::takeUndecoded() {
    std::lock_guard guard(lock_);
    return std::move(undecoded_);
}

void MyPDFStream::setDecoded(bool hasData, std::string data, std::int32_t format) {
    {
        std::lock_guard guard(lock_);
        undecoded_.reset();
        data_ = hasData ? std::move(data) : std::string();
        // A failed decode counts as kDecoded with empty data, so it is later written as an
        // ordinary empty stream.
        dataFormat_ = hasData ? format : kDecoded;
    }
    if (hasData && (format == kJPEG || format == kJPEG2000)) {
        reduceToImageFilter(*this, format);
    }
}

void MyPDFStream::decodeIfUndecoded() const {
    // The object is always made non-const (create), and decoding is invisible to readers.
    auto& self = const_cast<MyPDFStream&>(*this);
    const auto undecoded = self.takeUndecoded();
    if (!undecoded) {
        return;
    }
    detail::DecodedStream decoded = detail::decodeUndecoded(*undecoded);
    if (decoded.tooLarge) {
        detail::showVerbatim(
            "A stream of the PDF file decodes to more data than allowed; it was left "
            "empty.");
    }
    self.setDecoded(decoded.hasData, std::move(decoded.data), decoded.format);
}

void MyPDFStream::dropDecodedFilterParameters() {
    if (!isUndecoded() && dataFormat_ == kDecoded) {
        setObject(nullptr, "DecodeParms");
        setObject(nullptr, "DL");
    }
}

bool MyPDFStream::needsCompression() const {
    return !isUndecoded() && dataFormat_ == kDecoded;
}

std::optional<std::string> MyPDFStream::compressedCopy() const {
    std::lock_guard guard(lock_);
    return compressedData(data_);
}

void MyPDFStream::setCompressed(std::optional<std::string> packed) {
    // Format is checked again so that data already compressed is not replaced or labelled a second
    // time.
    if (!needsCompression()) {
        return;
    }
    dropDecodedFilterParameters();
    if (packed) {
        setFilter("FlateDecode");
        std::lock_guard guard(lock_);
        data_ = std::move(*packed);
        dataFormat_ = kFlateWritten;
    } else {
        // Without packed data the plain bytes stay, so no filter may be named. The format remains
        // kDecoded and the next write tries again.
        setObject(nullptr, "Filter");
    }
}

std::size_t MyPDFStream::dataSize() const {
    std::lock_guard guard(lock_);
    return undecoded_ ? undecoded_->raw.size() : data_.size();
}

std::string MyPDFStream::pdfData() {
    std::string out;
    appendPdfData(out);
    return out;
}

void MyPDFStream::appendPdfData(std::string& out) {
    if (needsCompression()) {
        setCompressed(compressedCopy());
    }
    std::unique_lock guard(lock_);
    // Written straight from where the bytes are kept: no copy of them on the way.
    const std::string_view bytes =
        undecoded_ ? std::string_view(reinterpret_cast<const char*>(undecoded_->raw.data()),
                                      undecoded_->raw.size())
                   : std::string_view(data_);
    guard.unlock();
    // Length must be set before the dictionary is serialised; it counts the data alone, without
    // the line break before endstream.
    setLength(static_cast<std::int64_t>(bytes.size()));
    out += dictionaryData();
    // The keywords and line breaks take 7 + 11 = 18 bytes, so 19 covers them with one to spare.
    out.reserve(out.size() + bytes.size() + 19);
    out += "stream\n";
    out += bytes;
    out += "\nendstream\n";
}

} // namespace qv
