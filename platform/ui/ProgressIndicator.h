#pragma once

#include "platform/ui/View.h"

namespace plat {

// A progress bar: a value between a minimum and a maximum, or indeterminate.
class ProgressIndicator : public View {
public:
    std::string kindName() const override { return "progressIndicator"; }

    double minValue() const { return min_; }
    void setMinValue(double v) { min_ = v; }
    double maxValue() const { return max_; }
    void setMaxValue(double v) { max_ = v; }
    double doubleValue() const { return value_; }
    // Kept within the bounds, as the bar draws it.
    void setDoubleValue(double v);
    void incrementBy(double delta) { setDoubleValue(value_ + delta); }
    bool isIndeterminate() const { return indeterminate_; }
    void setIndeterminate(bool on) { indeterminate_ = on; }

private:
    double min_ = 0;
    double max_ = 100;
    double value_ = 0;
    bool indeterminate_ = false;
};

} // namespace plat
