#include "Verb.h"

#include <cstdio>

namespace {

const VerbRegistrar kVersion{{"version", "version                 print the tool's version",
                              [](std::span<const std::string> args) {
                                  if (!args.empty()) {
                                      throw VerbError{"expects no arguments"};
                                  }
                                  std::puts("qvtool 0.1.0");
                                  return 0;
                              }}};

} // namespace
