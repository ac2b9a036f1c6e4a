#pragma once

#include "pdf/MyPDFDictionary.h"

namespace qv {

// A PDF stream: its dictionary entries and its data.
class MyPDFStream : public MyPDFDictionary {
public:
    // Values of dataFormat.
    static constexpr std::int32_t kFlateWritten = -1; // compressed by the writer
    static constexpr std::int32_t kDecoded = 0;       // all filters undone
    static constexpr std::int32_t kJPEG = 1;          // DCT data
    static constexpr std::int32_t kJPEG2000 = 2;
    // Still under the filters its "Filter" names (ones the reader cannot undo); written as is.
    static constexpr std::int32_t kFiltered = 3;

    explicit MyPDFStream(Token token) : MyPDFDictionary(token) {}

    // No entries, no data, decoded.
    static std::shared_ptr<MyPDFStream> create() { return stream(); }
    static std::shared_ptr<MyPDFStream> stream();

    // Atomic.
    std::string data() const;
    void setData(std::string data);
    // Set by the reader's decoding threads, one stream each, before anyone reads it.
    std::int32_t dataFormat() const { return dataFormat_; }
    void setDataFormat(std::int32_t format) { dataFormat_ = format; }
    // The platform's stream object while a document is loaded; not owned, meaningless after.
    const void* streamRef() const { return streamRef_; }
    void setStreamRef(const void* ref) { streamRef_ = ref; }

    // While the data is decoded, drops "DecodeParms" and "DL": they belonged to the filters the
    // reader undid, and beside new Flate data a predictor would garble it. The writer calls this
    // before it numbers the objects, so the old parameters never become objects of their own.
    void dropDecodedFilterParameters();

    // MyPDFObj:
    bool isContainer() const override { return true; }
    bool isStream() const override { return true; }
    // Decoded data is Flate-compressed first (once: it stays compressed), "Filter" and "Length"
    // set to match; predictor parameters of the old filters are dropped with it.
    std::string pdfData() override;

private:
    std::string data_;
    std::int32_t dataFormat_ = kDecoded;
    const void* streamRef_ = nullptr;
};

} // namespace qv
