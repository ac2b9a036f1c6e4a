// Fuzz target for the PDF loader: the input is a PDF file. It is loaded with small limits,
// written back, and dropped, so reading, decoding, writing and the teardown all see it.

#include "pdf/MyPDFDoc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// One scratch file per process, in the private temporary folder.
const std::string& scratchPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        return (dir / ("qv-pdf-loader-fuzz-" + std::to_string(getpid()) + ".pdf")).string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(scratchPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    qv::PDFReadLimits limits;
    limits.maxDepth = 500;
    limits.maxObjects = 100'000;
    limits.decode.maxOutputBytes = std::size_t{4} << 20;
    limits.decode.ratioFreeBytes = 64 << 10;
    limits.maxTotalDecodedBytes = std::size_t{16} << 20;
    const auto doc = qv::MyPDFDoc::pdfDocWithPath(scratchPath(), true, limits);
    if (doc->catalog()) {
        (void)doc->pdfData();
    }
    std::error_code error;
    std::filesystem::remove(scratchPath(), error);
    return 0;
}
