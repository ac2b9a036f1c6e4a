#pragma once

#include "pdf/MyPDFObj.h"

namespace qv {

// A PDF array; owns its children.
class MyPDFArray : public MyPDFObj {
public:
    explicit MyPDFArray(Token token) : MyPDFObj(token) {}
    ~MyPDFArray() override;

    static std::shared_ptr<MyPDFArray> create() { return array(); }
    static std::shared_ptr<MyPDFArray> array();

    // Atomic: a copy of the list, and its replacement.
    std::vector<std::shared_ptr<MyPDFObj>> children() const;
    void setChildren(std::vector<std::shared_ptr<MyPDFObj>> children);

    // An index outside the list, or a null object, is the caller's error: std::out_of_range,
    // std::invalid_argument.
    std::shared_ptr<MyPDFObj> objectAtIndexedSubscript(std::size_t index) const;
    void setObject(std::shared_ptr<MyPDFObj> object, std::size_t index);
    void addObject(std::shared_ptr<MyPDFObj> object);
    // Room for that many children, for a reader that knows how many are coming.
    void reserve(std::size_t count);

    // "[" + each child's number in millimetres ("%.3f", ".000" removed) joined by spaces + "]".
    std::optional<std::string> boxString() const override;

    // MyPDFObj:
    bool isArray() const override { return true; }
    bool isBox() const override;
    std::size_t numberOfChildren() const override;
    std::string pdfString() const override;
    std::string pdfData() override;
    std::vector<std::shared_ptr<MyPDFObj>> childObjects() const override { return children(); }

protected:
    void releaseChildren() override;

private:
    std::vector<std::shared_ptr<MyPDFObj>> children_;
};

} // namespace qv
