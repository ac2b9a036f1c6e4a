#!/usr/bin/env bash
# Builds one include probe (see includeProbe.cmake) and checks how it came out.
#   includeProbe.sh BUILD_DIR TARGET compiles HEADER...
#   includeProbe.sh BUILD_DIR TARGET missing HEADER
# "missing" passes only when the build fails because HEADER, a file that exists below the source
# root (the working directory), is not on the probe's include path: not for any other reason.
set -u
build=$1 target=$2 expect=$3
header=${4:-}
output=$(cmake --build "$build" --target "$target" 2>&1)
status=$?

case "$expect" in
compiles)
    if [ "$status" -ne 0 ]; then
        echo "$output"
        echo "$target: an include its layer allows does not compile"
        exit 1
    fi
    echo "$target: compiles"
    ;;
missing)
    if [ ! -f "$header" ]; then
        echo "$target: $header does not exist, so the probe would fail for the wrong reason"
        exit 1
    fi
    if [ "$status" -eq 0 ]; then
        echo "$target: $header compiled, though its layer may not reach it"
        exit 1
    fi
    if ! grep -qF "$header: No such file or directory" <<<"$output"; then
        echo "$output"
        echo "$target: the build failed, but not because $header is out of reach"
        exit 1
    fi
    echo "$target: $header is out of reach"
    ;;
*)
    echo "usage: includeProbe.sh BUILD_DIR TARGET compiles|missing HEADER..." >&2
    exit 2
    ;;
esac
