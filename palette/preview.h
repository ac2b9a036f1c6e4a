#pragma once

#include <cstdint>
#include <optional>

// The preview's navigation: which record set a button of the palette leads to. The first and
// last buttons carry the tags -2 and 2; a stepping button carries its step.
namespace qv {

inline constexpr long kPreviewFirstTag = -2;
inline constexpr long kPreviewLastTag = 2;

// The 0-based set to show: records split into sets of offset records (the last one may be
// short), from the set on show (current). nullopt, which the palette answers with a beep, for a
// target outside the sets, for no records, and for an offset below 1 (a template without
// numbered frames has no sets).
std::optional<std::int64_t> previewTarget(std::int64_t records, std::int64_t offset,
                                          std::int64_t current, long tag);

} // namespace qv
