#pragma once

#include "host/Object.h"
#include "host/PMString.h"

#include <vector>

namespace host {

enum class ColorSpace : int32_t { kRGB = 0, kCMYK = 1 };

// A named colour; stock swatches carry their stock number (0 None, 1 Paper, 2 Black,
// 3 Registration), others -1.
class ISwatch : public Object {
public:
    ISwatch() : Object(kClass::kSwatch) {}
    std::unique_ptr<Object> clone() const override { return std::make_unique<ISwatch>(*this); }

    const PMString& GetName() const { return name_; }
    void SetName(PMString name) { name_ = std::move(name); }
    ColorSpace GetColorSpace() const { return space_; }
    // 3 components (0..1) for RGB, 4 for CMYK.
    const std::vector<double>& GetComponents() const { return components_; }
    void SetColor(ColorSpace space, std::vector<double> components) {
        space_ = space;
        components_ = std::move(components);
    }
    int32_t GetStockNumber() const { return stock_; }
    void SetStockNumber(int32_t stock) { stock_ = stock; }

private:
    PMString name_;
    ColorSpace space_ = ColorSpace::kCMYK;
    std::vector<double> components_ = {0, 0, 0, 0};
    int32_t stock_ = -1;
};

} // namespace host
