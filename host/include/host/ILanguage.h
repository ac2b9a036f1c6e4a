#pragma once

#include "host/Object.h"
#include "host/PMString.h"

namespace host {

// A language that text can be set in ("Neutral", "Deutsch", ...), by its name.
class ILanguage : public Object {
public:
    ILanguage() : Object(kClass::kLanguage) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<ILanguage>(*this); }

    const PMString& GetName() const { return name_; }
    void SetName(PMString name) { name_ = std::move(name); }

private:
    PMString name_;
};

} // namespace host
