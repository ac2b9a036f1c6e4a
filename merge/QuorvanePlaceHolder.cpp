/*
 * Stores where a placeholder sits and which record it is bound to. The key is not stored but cut
 * from the mirror on each call, so the positions must still match the text.
 */
#include "merge/QuorvanePlaceHolder.h"

#include "platform/core/format.h"

#include <utility>

namespace qv {

namespace {

std::int32_t toIndex(long value) {
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

QuorvanePlaceHolder::Ptr QuorvanePlaceHolder::placeHolderWithPos1(long pos1, long pos2) {
    return std::make_shared<QuorvanePlaceHolder>(Key(), toIndex(pos1), toIndex(pos2));
}

void QuorvanePlaceHolder::setMapping(const plat::Value& mapping) {
    mapping_ = mapping.isNil() ? plat::Value() : mapping.deepCopy(false);
}

std::u16string QuorvanePlaceHolder::key(std::u16string_view mirror) const {
    // For "<<abc>>" at 0, pos2 is 5, so start is 2 and length 3; "<<>>" has length 0 and gives an
    // empty key. The check against the size matters because substr throws when it starts past the
    // end.
    const std::int64_t start = std::int64_t{pos1_} + 2;
    const std::int64_t length = std::int64_t{pos2_} - pos1_ - 2;
    if (start < 0 || length <= 0 || start > static_cast<std::int64_t>(mirror.size())) {
        return {};
    }
    return std::u16string(
        mirror.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
}

std::string QuorvanePlaceHolder::description() const {
    return plat::formatString("pos1: %d, pos2: %d, mapping: %@", pos1_, pos2_, mapping_);
}

} // namespace qv
