#!/usr/bin/env bash
# The score model stands below the drawing, the document, MIDI, the
# interchange formats and the window: its sources include nothing of theirs,
# its libraries need none of theirs, and no other library defines a function
# that a model header declares (a declaration the model cannot keep alone);
# nor does any define what the document's own header or its settings'
# headers (page settings, title page, document settings) declare.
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

# The classes that headers define.
classes_of() {
    grep -hoE '^(class|struct) [A-Za-z_][A-Za-z_0-9]*( final)?( *:[^;]*)?( *\{)?$' "$@" | awk '{print $2}' | sort -u |
        paste -sd'|'
}

# No library but the owner (given as the names of its libraries) defines a
# member of the classes.
defined_only_by() {
    local classes=$1 owners=$2 what=$3
    if [ -z "$classes" ]; then
        echo "no $what classes found"
        fail=1
        return
    fi
    for other in "$libdir"/libcorvin_*.so; do
        case " $owners " in *" $(basename "$other" .so) "*) continue ;; esac
        defined=$(nm -DC --defined-only "$other" | awk '$2 == "T"' | cut -d' ' -f3- | grep -E "^($classes)::" |
            sed 's/(.*//' | sort -u)
        if [ -n "$defined" ]; then
            echo "$(basename "$other") defines members of $what classes:"
            echo "$defined"
            fail=1
        fi
    done
}

libdir=$(dirname "$1")
# The model's classes (not those of its dialogs), and the document's own.
defined_only_by "$(find "$src/model" -name '*.h' -not -path '*/ui/*' -exec cat {} + | classes_of -)" \
    "libcorvin_model libcorvin_model_ui" model
defined_only_by "$(classes_of "$src/document/doc/PellarkDoc.h" "$src/document/settings/PageSettings.h" \
    "$src/document/settings/TitlePage.h" "$src/document/settings/DocumentSettings.h")" "libcorvin_document" document
exit $fail
