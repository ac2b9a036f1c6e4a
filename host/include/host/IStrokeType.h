#pragma once

#include "host/Object.h"
#include "host/PMString.h"

namespace host {

// A named stroke pattern ("Solid", "Dashed", "Dotted").
class IStrokeType : public Object {
public:
    IStrokeType() : Object(kClass::kStrokeType) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<IStrokeType>(*this); }

    const PMString& GetName() const { return name_; }
    void SetName(PMString name) { name_ = std::move(name); }

private:
    PMString name_;
};

} // namespace host
