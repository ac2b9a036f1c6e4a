#pragma once

#include "pdf/MyPDFObj.h"

#include <string_view>

namespace qv {

// A PDF name: its bytes including the leading "/", number-sign escapes undone.
class MyPDFName : public MyPDFObj {
public:
    MyPDFName(Token token, std::string data) : MyPDFObj(token), data_(std::move(data)) {}

    // No data.
    static std::shared_ptr<MyPDFName> create() { return name(); }
    static std::shared_ptr<MyPDFName> name();
    // The C text, with "/" put in front when it does not begin with one.
    static std::shared_ptr<MyPDFName> nameWithCString(const char* text);
    // The same for the text's UTF-8 bytes up to its first NUL: "Page" and "/Page" are one name.
    static std::shared_ptr<MyPDFName> nameWithString(std::string_view text);

    // Atomic.
    std::string data() const;
    void setData(std::string data);

    // How a file spells the name: bytes outside the regular characters (and delimiters) become
    // "#xx". Also used for dictionary keys.
    static std::string escapedName(std::string_view data);

    // MyPDFObj:
    bool isName() const override { return true; }
    std::string pdfString() const override;
    std::string pdfData() override { return escapedName(data()); }

private:
    std::string data_;
};

} // namespace qv
