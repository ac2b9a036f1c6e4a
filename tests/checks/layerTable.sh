#!/usr/bin/env bash
# qv_system_library refuses dependencies that cmake/QvLayers.cmake does not allow, and names that
# are no target: each case configures layerTable/ and checks the outcome and the message.
#   layerTable.sh CMAKE PROJECT_DIR CMAKE_MODULE_DIR WORK_DIR
set -u
cmake=$1 project=$2 modules=$3 work=$4
fail=0

# case | expected outcome: "ok", or a fragment of the error
cases=(
    "allowed|ok"
    "sibling|datasource/ may not depend on pdf/ (qv_pdf)"
    "upwards|datasource/ may not depend on merge/ (qv_merge_model)"
    "otherPlugIn|exporthook/ may not depend on palette/ (qv_palette)"
    "missing|DEPS names qv_foundaton, which is not a target"
    "notALayer|DEPS names qvhost_testing, which is no layer's library"
    "unknownFolder|toolbox/ is not in the layer table"
)

for row in "${cases[@]}"; do
    name=${row%%|*}
    expected=${row#*|}
    rm -rf "$work/$name"
    output=$("$cmake" -S "$project" -B "$work/$name" -DQV_CMAKE_DIR="$modules" -DQV_CASE="$name" 2>&1)
    status=$?
    # CMake wraps long messages: compare with the line breaks and indents folded.
    folded=$(tr '\n' ' ' <<<"$output" | tr -s ' ')
    if [ "$expected" = ok ]; then
        if [ "$status" -ne 0 ]; then
            echo "$output"
            echo "layer table, $name: refused what the table allows"
            fail=1
        fi
    elif [ "$status" -eq 0 ]; then
        echo "layer table, $name: accepted, expected: $expected"
        fail=1
    elif ! grep -qF "$expected" <<<"$folded"; then
        echo "$output"
        echo "layer table, $name: refused, but not with: $expected"
        fail=1
    fi
done

if [ "$fail" -eq 0 ]; then echo "layer table: ok (${#cases[@]} cases)"; fi
exit "$fail"
