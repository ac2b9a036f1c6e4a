/*
 * Builds and inspects plat::Value arrays and sets of indexes. The array builders append to a fresh
 * array and leave their input alone; exchangeEntries is the one function that changes its
 * argument. The range and swap loops test for index wrap-around, so extreme locations end them
 * early.
 */
#include "foundation/textUtils.h"

#include <utility>

namespace qv {

plat::Value firstObject(const plat::Value& array) {
    return array.at(0);
}

plat::Value lastObject(const plat::Value& array) {
    // The empty case is split off because size() - 1 would wrap to the largest index.
    return array.size() == 0 ? plat::Value() : array.at(array.size() - 1);
}

void exchangeEntries(plat::Value& array, std::size_t first, std::size_t second, std::size_t count) {
    const std::size_t size = array.size();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t a = first + k;
        const std::size_t b = second + k;
        // A sum smaller than its start has wrapped around. Both indexes only grow, so once one is
        // past the end no later pair can fit and the walk stops.
        if (a < first || b < second || a >= size || b >= size) {
            return;
        }
        // Pairs are swapped one after another, so overlapping ranges see earlier swaps: [1, 2, 3]
        // with first 0, second 1 and count 2 becomes [2, 1, 3], then [2, 3, 1].
        plat::Value held = array.at(a);
        array.set(a, array.at(b));
        array.set(b, std::move(held));
    }
}

plat::Value stringsForKey(const plat::Value& array, std::string_view key) {
    plat::Value values = plat::Value::array();
    for (const plat::Value& object : array.items()) {
        plat::Value value = object.get(key);
        if (value.isNil()) {
            break;
        }
        values.append(std::move(value));
    }
    return values;
}

plat::Value arrayWithIndexRange(plat::Range range) {
    plat::Value values = plat::Value::array();
    // The second condition ends the loop if location + i wraps past the largest index. Location 3
    // with length 2 gives 3 and 4.
    for (std::size_t i = 0; i < range.length && range.location + i >= range.location; ++i) {
        values.append(plat::Value(range.location + i));
    }
    return values;
}

plat::Value arrayWithIndexSet(const std::set<std::size_t>& indexes) {
    plat::Value values = plat::Value::array();
    for (std::size_t index : indexes) {
        values.append(plat::Value(index));
    }
    return values;
}

void enumerateRangesInIndexSet(const std::set<std::size_t>& indexes,
                               const std::function<bool(plat::Range)>& block) {
    auto it = indexes.begin();
    while (it != indexes.end()) {
        plat::Range range{*it, 1};
        // The set is sorted, so one pass finds the runs: {1, 2, 3, 7} gives location 1 length 3,
        // then location 7 length 1. The loop leaves the iterator on the start of the next run.
        for (++it; it != indexes.end() && *it == range.location + range.length; ++it) {
            ++range.length;
        }
        if (!block(range)) {
            return;
        }
    }
}

std::set<std::size_t> indexSetWithIndex(std::size_t index) {
    return {index};
}

plat::Value arrayWithDuplicates(const plat::Value& array) {
    plat::Value duplicates = plat::Value::array();
    const plat::Value::ArrayItems& items = array.items();
    // Members are compared only with ==, which needs no order or hash but takes quadratic time.
    // The backward scan skips values already handled, and the forward scan appends at the first
    // repeat: [a, b, a, b, a] gives [a, b].
    for (std::size_t i = 0; i < items.size(); ++i) {
        bool seenBefore = false;
        for (std::size_t j = 0; j < i && !seenBefore; ++j) {
            seenBefore = items[j] == items[i];
        }
        if (seenBefore) {
            continue;
        }
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            if (items[j] == items[i]) {
                duplicates.append(items[i]);
                break;
            }
        }
    }
    return duplicates;
}

bool isNumber(const plat::Value& object) {
    // Booleans count as numbers here.
    return object.isNumber() || object.isBool();
}

bool isString(const plat::Value& object) {
    return object.isString();
}

bool isAttributedString(const plat::Value&) {
    return false;
}

bool isEven(std::int64_t value) {
    // Comparing with 0 also works for negative values, where -3 % 2 is -1.
    return value % 2 == 0;
}

} // namespace qv
