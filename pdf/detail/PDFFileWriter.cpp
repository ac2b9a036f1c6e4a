/*
 * Gathers output in buffer_ and, when a file is open, passes it on in large pieces. written_ plus
 * the buffer's size is the current position, which gives each object's offset before its first
 * byte is added. Without a file nothing is flushed and the buffer keeps everything.
 */
#include "pdf/detail/PDFFileWriter.h"

#include <charconv>

namespace qv::detail {

namespace {

// Bytes gathered before a write to the file.
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

} // namespace

bool PDFFileWriter::open(const std::string& path, std::string* error) {
    toFile_ = file_.open(path, error);
    if (toFile_) {
        // The extra quarter leaves room for the addition that crosses the flush threshold.
        buffer_.reserve(kFlushBytes + kFlushBytes / 4);
    }
    return toFile_;
}

bool PDFFileWriter::put(std::string_view bytes) {
    buffer_ += bytes;
    return !toFile_ || buffer_.size() < kFlushBytes || flush();
}

void PDFFileWriter::putObjectLine(std::int64_t num) {
    char line[32];
    const auto printed = std::to_chars(line, line + sizeof line, num);
    buffer_.append(line, printed.ptr);
    buffer_ += " 0 obj\n";
}

std::int64_t PDFFileWriter::putObject(std::int64_t num, std::string_view body) {
    const std::int64_t offset = position();
    putObjectLine(num);
    buffer_ += body;
    put("endobj\n");
    return offset;
}

std::int64_t PDFFileWriter::putObject(std::int64_t num,
                                      const std::function<void(std::string&)>& appendBody) {
    const std::int64_t offset = position();
    putObjectLine(num);
    // appendBody gets the shared buffer, with earlier objects possibly still in it, so it may only
    // append. No flush happens until the put below.
    appendBody(buffer_);
    put("endobj\n");
    return offset;
}

bool PDFFileWriter::flush() {
    const bool ok = file_.write(buffer_);
    written_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
    return ok;
}

bool PDFFileWriter::commit(std::string* error) {
    if (!toFile_) {
        return false;
    }
    flush();
    return file_.commit(error);
}

} // namespace qv::detail
