#pragma once

#include "platform/core/AtomicFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv::detail {

// The bytes of a PDF file as a writer produces them, with the position of every byte known,
// so that object offsets can be taken on the way. Opened on a path, the bytes go to the file
// in pieces of about a megabyte (one system call per object would dominate) and the file
// replaces its target only at commit; dropped before, nothing is at the path. Without a path
// they stay in memory for takeBytes.
class PDFFileWriter {
public:
    PDFFileWriter() = default;
    PDFFileWriter(const PDFFileWriter&) = delete;
    PDFFileWriter& operator=(const PDFFileWriter&) = delete;

    // False (and why, "PATH: REASON") when the file cannot be made.
    bool open(const std::string& path, std::string* error = nullptr);
    // False once a write to the file has failed; later bytes are dropped and commit reports
    // the first error.
    bool put(std::string_view bytes);
    // No write to the file has failed (always, without a file).
    bool ok() const { return !toFile_ || file_.ok(); }
    // Bytes produced so far.
    std::int64_t position() const { return written_ + static_cast<std::int64_t>(buffer_.size()); }
    // "N 0 obj\n", the body and "endobj\n"; the offset of its first byte.
    std::int64_t putObject(std::int64_t num, std::string_view body);
    // The same with the body appended in place by appendBody, so that a large stream is not
    // copied on its way. What it appended before throwing stays.
    std::int64_t putObject(std::int64_t num, const std::function<void(std::string&)>& appendBody);
    bool toFile() const { return toFile_; }
    // For memory: room for a file of about that size.
    void reserve(std::size_t bytes) { buffer_.reserve(bytes); }
    // The rest written, flushed to disk and put in place; false (target untouched) on failure.
    bool commit(std::string* error = nullptr);
    // Without a file: everything produced.
    std::string takeBytes() { return std::move(buffer_); }

private:
    void putObjectLine(std::int64_t num);
    bool flush();

    plat::AtomicFileWriter file_;
    bool toFile_ = false;
    std::string buffer_;
    std::int64_t written_ = 0; // bytes before buffer_
};

} // namespace qv::detail
