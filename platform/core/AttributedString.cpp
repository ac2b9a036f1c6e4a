/*
 * Builds text as runs that carry attribute dictionaries, merging neighbours as they are appended.
 */
#include "platform/core/AttributedString.h"

namespace plat {

AttributedString::AttributedString(std::string text, Value attributes) {
    append(text, std::move(attributes));
}

void AttributedString::append(std::string_view text, Value attributes) {
    if (text.empty()) {
        return;
    }
    // Done before the comparison below, so a nil and an empty dictionary count as equal and merge
    // into one run.
    if (!attributes.isDictionary()) {
        attributes = Value::dictionary();
    }
    if (!runs_.empty() && runs_.back().attributes == attributes) {
        runs_.back().text.append(text);
        return;
    }
    runs_.push_back({std::string(text), std::move(attributes)});
}

std::string AttributedString::string() const {
    std::string out;
    for (const Run& run : runs_) {
        out += run.text;
    }
    return out;
}

} // namespace plat
