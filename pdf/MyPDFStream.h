#pragma once

#include "pdf/MyPDFDictionary.h"

#include <memory>

namespace qv {

namespace detail {
struct UndecodedData;
}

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

    explicit MyPDFStream(Token token);
    ~MyPDFStream() override;

    // No entries, no data, decoded.
    static std::shared_ptr<MyPDFStream> create() { return stream(); }
    static std::shared_ptr<MyPDFStream> stream();

    // Atomic. Data kept undecoded is decoded first.
    std::string data() const;
    void setData(std::string data);
    // Set by the reader's decoding threads, one stream each, before anyone reads it. Data kept
    // undecoded is decoded first, since only that tells its format.
    std::int32_t dataFormat() const;
    void setDataFormat(std::int32_t format);
    // The platform's stream object while a document is loaded; not owned, meaningless after.
    const void* streamRef() const { return streamRef_; }
    void setStreamRef(const void* ref) { streamRef_ = ref; }

    // The bytes as the file held them, under the filters its entries name: a stream that is
    // only passed through is written with them unchanged and decoded only when someone asks
    // for its data or format. Set by the reader.
    void keepUndecoded(std::unique_ptr<detail::UndecodedData> undecoded);
    bool isUndecoded() const;
    // Takes the undecoded bytes out, for decoding elsewhere (several streams in parallel); the
    // result goes back through setDecoded. Nothing when the data is decoded already.
    std::unique_ptr<detail::UndecodedData> takeUndecoded();
    // Data and format from decoding what takeUndecoded gave: a JPEG or JPEG 2000 image that
    // came through more filters then names only its image filter. No data (a limit stopped
    // the decoding): the stream is left empty.
    void setDecoded(bool hasData, std::string data, std::int32_t format);

    // While the data is decoded, drops "DecodeParms" and "DL": they belonged to the filters the
    // reader undid, and beside new Flate data a predictor would garble it. The writer calls this
    // before it numbers the objects, so the old parameters never become objects of their own.
    void dropDecodedFilterParameters();
    // Decoded data compressed (nothing when zlib fails), for the writer to apply with
    // setCompressed; safe to run for several streams on worker threads at once.
    bool needsCompression() const;
    std::optional<std::string> compressedCopy() const;
    void setCompressed(std::optional<std::string> packed);

    // How many bytes of data the writer writes now (undecoded or compressed: as they stand).
    std::size_t dataSize() const;

    // MyPDFObj:
    bool isContainer() const override { return true; }
    bool isStream() const override { return true; }
    // Decoded data is Flate-compressed first (once: it stays compressed), "Filter" and "Length"
    // set to match; predictor parameters of the old filters are dropped with it. Undecoded data
    // is written as the file held it.
    std::string pdfData() override;
    void appendPdfData(std::string& out) override;

private:
    void decodeIfUndecoded() const;

    // Decoding on first use changes nothing anyone sees, so const readers may do it.
    mutable std::string data_;
    mutable std::int32_t dataFormat_ = kDecoded;
    mutable std::unique_ptr<detail::UndecodedData> undecoded_;
    const void* streamRef_ = nullptr;
};

} // namespace qv
