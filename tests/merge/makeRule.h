#pragma once

#include "merge/Rule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A rule with a valid name, its source column and its replacement list.
inline std::shared_ptr<qv::Rule> makeRule(const std::string& name, const std::string& column,
                                          const std::string& list) {
    auto rule = qv::Rule::create();
    EXPECT_TRUE(rule->setName(name));
    rule->setContentOf(column);
    rule->setReplacements(list);
    return rule;
}
