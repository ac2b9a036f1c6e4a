#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

// One placeholder occurrence found by the scan of a story: the story indexes of its "<<" and
// its ">>", and the record it is bound to.
class QuorvanePlaceHolder {
public:
    using Ptr = std::shared_ptr<QuorvanePlaceHolder>;

    // Positions are stored as 32-bit story indexes.
    static Ptr placeHolderWithPos1(long pos1, long pos2);

    std::int32_t pos1() const { return pos1_; }
    std::int32_t pos2() const { return pos2_; }
    void setPos1(std::int32_t pos) { pos1_ = pos; }
    void setPos2(std::int32_t pos) { pos2_ = pos; }

    const plat::Value& mapping() const { return mapping_; }
    // Keeps a copy, so later changes to the record do not reach the placeholder.
    void setMapping(const plat::Value& mapping);
    // Binds to a copy the caller took already (as setMapping takes it), which the placeholders
    // of one record share: a story's fill copies each record once, not once per placeholder.
    void shareMapping(const plat::Value& copy) { mapping_ = copy; }

    // The text between "<<" and ">>" in the mirror; empty when the positions lie outside it.
    std::u16string key(std::u16string_view mirror) const;
    // "pos1: %d, pos2: %d, mapping: %@".
    std::string description() const;

    // Only the factory makes placeholders.
    class Key {
        friend class QuorvanePlaceHolder;
        Key() = default;
    };
    QuorvanePlaceHolder(Key, std::int32_t pos1, std::int32_t pos2) : pos1_(pos1), pos2_(pos2) {}

private:
    std::int32_t pos1_ = 0;
    std::int32_t pos2_ = 0;
    plat::Value mapping_;
};

} // namespace qv
