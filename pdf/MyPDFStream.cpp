#include "pdf/MyPDFStream.h"

#include "pdf/flateCompression.h"

namespace qv {

std::shared_ptr<MyPDFStream> MyPDFStream::stream() {
    return std::make_shared<MyPDFStream>(Token{});
}

std::string MyPDFStream::data() const {
    std::lock_guard guard(lock_);
    return data_;
}

void MyPDFStream::setData(std::string data) {
    std::lock_guard guard(lock_);
    data_ = std::move(data);
}

void MyPDFStream::dropDecodedFilterParameters() {
    if (dataFormat_ == kDecoded) {
        setObject(nullptr, "DecodeParms");
        setObject(nullptr, "DL");
    }
}

std::string MyPDFStream::pdfData() {
    if (dataFormat_ == kDecoded) {
        dropDecodedFilterParameters();
        if (auto packed = compressedData(data())) {
            setFilter("FlateDecode");
            setData(std::move(*packed));
            dataFormat_ = kFlateWritten;
        } else {
            setObject(nullptr, "Filter");
        }
    }
    const std::string bytes = data();
    setLength(static_cast<std::int64_t>(bytes.size()));
    std::string out = dictionaryData();
    out.reserve(out.size() + bytes.size() + 19);
    out += "stream\n";
    out += bytes;
    out += "\nendstream\n";
    return out;
}

} // namespace qv
