/*
 * Holds one truth value as a PDF object that can be changed in place, false when created without a
 * value, and renders it as the bare keyword true or false.
 */
#pragma once

#include "pdf/MyPDFObj.h"

namespace qv {

// A PDF boolean.
class MyPDFBoolean : public MyPDFObj {
public:
    MyPDFBoolean(Token token, bool value) : MyPDFObj(token), b_(value) {}

    static std::shared_ptr<MyPDFBoolean> create() { return boolean(false); }
    static std::shared_ptr<MyPDFBoolean> boolean() { return boolean(false); }
    static std::shared_ptr<MyPDFBoolean> boolean(bool value);

    bool b() const { return b_; }
    void setB(bool value) { b_ = value; }

    // MyPDFObj:
    std::string pdfString() const override { return b_ ? "true" : "false"; }

private:
    bool b_;
};

} // namespace qv
