#pragma once

#include "pdf/MyPDFObj.h"

#include <variant>

namespace qv {

// A PDF number, or the null object when it holds no number. The number keeps the kind it was
// made with: an integer, a single-precision real (read from a file) or a double (computed).
class MyPDFNumber : public MyPDFObj {
public:
    using Value = std::variant<std::int64_t, float, double>;

    MyPDFNumber(Token token, std::optional<Value> value) : MyPDFObj(token), number_(value) {}

    // The null object.
    static std::shared_ptr<MyPDFNumber> create() { return number(std::nullopt); }
    static std::shared_ptr<MyPDFNumber> number(std::optional<Value> value);

    // Atomic.
    std::optional<Value> number() const;
    void setNumber(std::optional<Value> value);

    // The number read as single precision (0 for null), widened.
    double floatValue() const;
    // Stores the value as a double.
    void setFloatValue(double value);
    void scale(double factor) { setFloatValue(floatValue() * factor); }
    // The number as a 64-bit integer: reals cut towards zero and clamped; 0 for null.
    std::int64_t integerValue() const;

    // The text a file holds for a value: integers in decimal; reals rounded to 7 (float) or 16
    // (double) significant digits in positional form, then cut after three decimals.
    static std::string textForValue(const Value& value);

    // MyPDFObj:
    bool isNumber() const override { return true; }
    std::string pdfString() const override;

private:
    std::optional<Value> number_;
};

} // namespace qv
