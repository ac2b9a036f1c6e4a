#pragma once

#include "host/IPDFExportPrefs.h"
#include "host/Object.h"
#include "host/PMString.h"

namespace host {

// A PDF export preset as an object of the application database, so it has a UIDRef.
class PDFExportStyle : public Object {
public:
    PDFExportStyle() : Object(kClass::kPDFExportStyle) {}
    std::unique_ptr<Object> clone() const override {
        return std::make_unique<PDFExportStyle>(*this);
    }

    const PMString& GetName() const { return name_; }
    void SetName(PMString name) { name_ = std::move(name); }
    IPDFExportPrefs& prefs() { return prefs_; }
    const IPDFExportPrefs& prefs() const { return prefs_; }

private:
    PMString name_;
    IPDFExportPrefs prefs_;
};

} // namespace host
