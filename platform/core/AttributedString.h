#pragma once

#include "platform/core/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Text with attributes per run: each run is a stretch of the text and the dictionary Value of
// its attributes. Neighbouring runs with equal attributes are merged as they are appended, so
// runs() gives the runs of equal attributes.
class AttributedString {
public:
    struct Run {
        std::string text;
        Value attributes; // a dictionary (possibly empty)
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, Value attributes = Value::dictionary());

    void append(std::string_view text, Value attributes = Value::dictionary());
    std::string string() const;
    const std::vector<Run>& runs() const { return runs_; }

private:
    std::vector<Run> runs_;
};

} // namespace plat
