/*
 * Registers a verb that prints one line, a fixed prefix joined at compile time with the QV_VERSION
 * string, and throws VerbError if it is given any argument.
 */
#include "Verb.h"

#include <cstdio>

namespace {

const VerbRegistrar kVersion{{"version", "version                 print the tool's version",
                              [](std::span<const std::string> args) {
                                  if (!args.empty()) {
                                      throw VerbError{"expects no arguments"};
                                  }
                                  // The project version, from the qv_version target.
                                  std::puts("qvtool " QV_VERSION);
                                  return 0;
                              }}};

} // namespace
