#!/usr/bin/env bash
# Compiler launcher of the fuzz build (clang). qpdf 11.3's JSON.hh does not compile under clang
# with libstdc++ in C++20 (a vector of the class being defined, destroyed in a defaulted virtual
# destructor), so a source that fails on exactly that is compiled again with g++, without the
# sanitizers and coverage: those few qpdf wrappers go uninstrumented, everything else is fuzzed.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if "$@" 2>"$log"; then
    cat "$log" >&2
    exit 0
fi
if ! grep -q "incomplete type 'JSON'" "$log"; then
    cat "$log" >&2
    exit 1
fi
args=(g++)
shift
for arg in "$@"; do
    case "$arg" in
        -fsanitize*|-fno-sanitize*) ;;
        *) args+=("$arg") ;;
    esac
done
exec "${args[@]}"
