/*
 * Builds shared boolean objects through the token constructor of the class.
 */
#include "pdf/MyPDFBoolean.h"

namespace qv {

std::shared_ptr<MyPDFBoolean> MyPDFBoolean::boolean(bool value) {
    return std::make_shared<MyPDFBoolean>(Token{}, value);
}

} // namespace qv
