/*
 * Hands out font instances that measure text with the same Pango layouts CairoGraphicsPort draws
 * with, so a measured width fits the drawn label.
 */
#include "host/IFontMgr.h"

#include "faults.h"
#include "host/PMString.h"
#include "view/labelFonts.h"

#include <cmath>

namespace host {

namespace {

class FontInstance : public IFontInstance {
public:
    FontInstance(std::string family, PMReal size) : family_(std::move(family)), size_(size) {}

    PMReal MeasureWidth(const std::u16string& text) const override {
        detail::LayoutPtr layout = detail::labelLayout(family_, size_, PMString(text).utf8());
        int width = 0;
        pango_layout_get_size(layout.get(), &width, nullptr);
        // Pango reports sizes in units of 1/PANGO_SCALE, with PANGO_SCALE 1024: 51200 becomes 50.
        return static_cast<PMReal>(width) / PANGO_SCALE;
    }
    PMReal GetSize() const override { return size_; }

private:
    std::string family_;
    PMReal size_;
};

class FontMgr : public IFontMgr {
public:
    std::unique_ptr<IFontInstance> QueryFontInstance(const std::string& family,
                                                     PMReal size) const override {
        // Both size limits are themselves allowed. The family only has to be non-empty; it is not
        // looked up here, so a non-null result does not prove that the font is installed.
        if (family.empty() || !std::isfinite(size) || size < detail::kMinLabelSize ||
            size > detail::kMaxLabelSize) {
            return nullptr;
        }
        return std::make_unique<FontInstance>(family, size);
    }
};

} // namespace

const IFontMgr* GetFontMgr() {
    static const FontMgr manager;
    return testing::faults().noFontManager ? nullptr : &manager;
}

} // namespace host
