#!/usr/bin/env bash
# The layers point downwards only: system folders -> host/ -> platform/.
set -u
system='foundation|datasource|pdf|document|merge|palette|exporthook'
fail=0
report() { echo "$1"; fail=1; }

while IFS= read -r line; do report "platform includes a higher layer: $line"; done < <(
    grep -rnE "#include [\"<](host/|($system)/)" platform/ 2>/dev/null)
while IFS= read -r line; do report "host includes system code: $line"; done < <(
    grep -rnE "#include [\"<]($system)/" host/ 2>/dev/null)
while IFS= read -r line; do report "the model plug-in includes the palette: $line"; done < <(
    grep -rnE "#include [\"<]palette/" exporthook/ 2>/dev/null)
while IFS= read -r line; do report "the UI plug-in includes the export hook: $line"; done < <(
    grep -rnE "#include [\"<]exporthook/" palette/ 2>/dev/null)

if [ "$fail" -eq 0 ]; then echo "layering: ok"; fi
exit "$fail"
