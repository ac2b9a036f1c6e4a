/*
 * Keeps one layer's name and its visible, printable, locked and pages-layer settings as plain
 * stored values, which the setters replace without any check.
 */
#pragma once

#include "host/Object.h"
#include "host/PMString.h"

namespace host {

// A document-wide layer; index 0 of the layer list is the pages layer.
class IDocumentLayer : public Object {
public:
    IDocumentLayer() : Object(kClass::kDocumentLayer) {}
    // The copy constructor carries the base part and each field over, so a copyable field added
    // later is cloned without a change here.
    std::unique_ptr<Object> clone() const override {
        return std::make_unique<IDocumentLayer>(*this);
    }

    const PMString& GetName() const { return name_; }
    void SetName(PMString name) { name_ = std::move(name); }
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsPrintable() const { return printable_; }
    void SetPrintable(bool printable) { printable_ = printable; }
    bool IsLocked() const { return locked_; }
    void SetLocked(bool locked) { locked_ = locked; }
    bool IsPagesLayer() const { return pagesLayer_; }
    void SetPagesLayer(bool pagesLayer) { pagesLayer_ = pagesLayer; }

private:
    PMString name_;
    bool visible_ = true;
    bool printable_ = true;
    bool locked_ = false;
    // Stored separately from the layer's position: reordering the document's layer list leaves
    // this flag as it was.
    bool pagesLayer_ = false;
};

} // namespace host
