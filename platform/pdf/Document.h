#pragma once

#include "platform/pdf/Object.h"
#include "platform/pdf/Page.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat::pdf {

// The reason open gives for a file locked with a user password.
inline constexpr std::string_view kPasswordNeeded = "the file is locked with a password";

namespace detail {
struct DocumentState;
}

// An open PDF file: parsing, repair of damaged cross-references and decryption with the empty
// user password. Owns the parsed file; handles taken from it read as null once it is destroyed.
// Not thread-safe: open, walk and fetch on one thread.
class Document {
    struct Token {
        explicit Token() = default;
    };

public:
    Document(Token, std::shared_ptr<detail::DocumentState> state);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Nothing when the path is no regular file, cannot be read, is no PDF (or damaged beyond
    // repair), or is locked with a user password; why goes to whyNot when given.
    static std::unique_ptr<Document> open(const std::string& path, std::string* whyNot = nullptr);
    // The same over bytes in memory (tests, fuzzing).
    static std::unique_ptr<Document> openData(std::string bytes, std::string* whyNot = nullptr);

    // Always a dictionary.
    Object catalog() const;
    // Null when the file has no Info dictionary.
    Object info() const;
    bool isEncrypted() const;
    // The version the parser found in the header ("1.7"), wherever the header stood.
    std::string version() const;

    // Drops what was parsed of an indirect array, dictionary or stream that the caller has read
    // in full (a stream's data taken), so that a reader walking a large file need not hold it
    // twice: every handle to it reads as an empty array or dictionary afterwards (a stream as
    // an empty dictionary), so references to it stay, and so does its identity. Nothing for
    // other objects, direct ones and handles of another document.
    void forgetObject(const Object& object);

    // The page tree in document order (looping or broken trees as qpdf repairs them).
    std::size_t pageCount() const;
    // Nothing past the last page.
    std::optional<Page> page(std::size_t index) const;

private:
    template <typename Process>
    static std::unique_ptr<Document> parse(std::shared_ptr<detail::DocumentState> state,
                                           Process&& process, std::string* whyNot);

    std::shared_ptr<detail::DocumentState> state_;
};

} // namespace plat::pdf
