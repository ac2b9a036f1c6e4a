#pragma once

#include "host/Object.h"
#include "host/PrintStyleList.h"

namespace host {

// A print preset as an object of the application database, so it has a UIDRef; its name is
// the list's.
class PrintStyle : public Object {
public:
    PrintStyle() : Object(kClass::kPrintStyle) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<PrintStyle>(*this); }
};

} // namespace host
