#!/usr/bin/env bash
# The score model stands below the drawing, the document, MIDI, the
# interchange formats and the window: its sources include nothing of theirs,
# its libraries need none of theirs, and no other library defines a function
# that a model header declares (a declaration the model cannot keep alone).
# Arguments: the project's src folder, then the model's libraries.
set -uo pipefail
src=$1
shift
fail=0

includes=$(grep -rnE '#include "(document|view|shell|midi|interchange|library|picture|xmltree)/' "$src/model")
if [ -n "$includes" ]; then
    echo "the model includes a layer above it:"
    echo "$includes"
    fail=1
fi

for lib in "$@"; do
    above=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(libcorvin_[a-z_]*\)\.so\]/\1/p' |
        grep -vE '^libcorvin_(core|xmlwriter|ui|model)$' | paste -sd' ')
    if [ -n "$above" ]; then
        echo "$(basename "$lib") needs a library above the model: $above"
        fail=1
    fi
done

# Classes the model's headers define (not those of its dialogs).
classes=$(find "$src/model" -name '*.h' -not -path '*/ui/*' -exec grep -hoE '^(class|struct) [A-Za-z_][A-Za-z_0-9]*( final)?( *:[^;]*)?( *\{)?$' {} + |
    awk '{print $2}' | sort -u | paste -sd'|')
if [ -z "$classes" ]; then
    echo "no model classes found under $src/model"
    exit 1
fi
libdir=$(dirname "$1")
for other in "$libdir"/libcorvin_*.so; do
    case $(basename "$other") in libcorvin_model.so | libcorvin_model_ui.so) continue ;; esac
    defined=$(nm -DC --defined-only "$other" | awk '$2 == "T"' | cut -d' ' -f3- | grep -E "^($classes)::" | sed 's/(.*//' | sort -u)
    if [ -n "$defined" ]; then
        echo "$(basename "$other") defines members of model classes:"
        echo "$defined"
        fail=1
    fi
done
exit $fail
