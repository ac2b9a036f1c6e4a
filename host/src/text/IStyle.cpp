/*
 * Fixes a style's kind at construction and derives from it the class handed to the Object base.
 */
#include "host/IStyle.h"

namespace host {

IStyle::IStyle(StyleKind kind) : Object(classFor(kind)), kind_(kind) {}

ClassID IStyle::classFor(StyleKind kind) {
    switch (kind) {
    case StyleKind::kCharacter:
        return kClass::kCharStyle;
    case StyleKind::kParagraph:
        return kClass::kParaStyle;
    case StyleKind::kTable:
        return kClass::kTableStyle;
    case StyleKind::kCell:
        return kClass::kCellStyle;
    case StyleKind::kObject:
        return kClass::kObjectStyle;
    }
    // Catches a value outside the enumerators handled above.
    return kClass::kObjectStyle;
}

} // namespace host
