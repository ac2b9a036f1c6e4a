#pragma once

#include "pdf/MyPDFObj.h"

#include <string_view>

namespace qv {

// A PDF string: its bytes exactly as the document holds them once string syntax is undone.
class MyPDFString : public MyPDFObj {
public:
    MyPDFString(Token token, std::string data) : MyPDFObj(token), data_(std::move(data)) {}

    // No data.
    static std::shared_ptr<MyPDFString> create();
    // A copy of length bytes; a length of -1 means up to the first NUL byte. A negative length
    // other than -1, or no bytes, gives no data.
    static std::shared_ptr<MyPDFString> stringWithBytes(const char* bytes, std::int64_t length);
    // The text's UTF-8 bytes up to its first NUL.
    static std::shared_ptr<MyPDFString> stringWithString(std::string_view text);

    // Atomic.
    std::string data() const;
    void setData(std::string data);

    // The data as text: UTF-8, else the guessed encoding.
    std::string string() const;

    // MyPDFObj:
    bool isString() const override { return true; }
    std::string pdfString() const override;
    std::string pdfData() override;

private:
    std::string data_;
};

} // namespace qv
