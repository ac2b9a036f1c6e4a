#!/usr/bin/env bash
# Constructs the project does not use in library code: `using namespace` in headers, raw
# new/delete, atoi and friends, console output.
set -u
libs=(platform host/src host/include foundation datasource pdf document merge palette exporthook)
fail=0
report() { echo "$1"; fail=1; }

# Comments and string literals are left out roughly: lines starting with // are skipped.
scan() { # pattern, files...
    local pattern=$1
    shift
    grep -nE "$pattern" "$@" 2>/dev/null | grep -vE '^[^:]+:[0-9]+:\s*//'
}

# The host's executable (host/src/app/) is not library code: it talks on the console.
notLibs=(-path host/src/app -prune -o)
mapfile -t headers < <(find "${libs[@]}" "${notLibs[@]}" -name '*.h' -print 2>/dev/null)
mapfile -t sources < <(
    find "${libs[@]}" "${notLibs[@]}" \( -name '*.h' -o -name '*.cpp' \) -print 2>/dev/null)

if ((${#headers[@]})); then
    while IFS= read -r l; do report "using namespace in a header: $l"; done < <(
        scan '^\s*using namespace' "${headers[@]}")
fi
if ((${#sources[@]})); then
    while IFS= read -r l; do report "raw new: $l"; done < <(
        scan '(^|[^_A-Za-z0-9.>])new\s+[A-Za-z_:][A-Za-z_0-9:<>]*\s*[\(\[{;]' "${sources[@]}" |
            grep -v 'placement new ok')
    while IFS= read -r l; do report "raw delete: $l"; done < <(
        scan '(^|[^_A-Za-z0-9=])delete(\[\])?\s+[A-Za-z_(*]' "${sources[@]}")
    while IFS= read -r l; do report "unchecked number parsing: $l"; done < <(
        scan '(^|[^_A-Za-z0-9])(atoi|atol|atoll|atof)\s*\(' "${sources[@]}")
    while IFS= read -r l; do report "console output in library code: $l"; done < <(
        scan 'std::(cout|cerr|clog)|(^|[^_A-Za-z0-9.])(printf|puts)\s*\(' "${sources[@]}")
fi

if [ "$fail" -eq 0 ]; then echo "banned constructs: none"; fi
exit "$fail"
