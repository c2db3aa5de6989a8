#!/usr/bin/env bash
# The label tree reads nothing of the renderer: no source under the tree's folder includes a
# render header. It tells the renderer what changed through LabelTreeListener and keeps room for
# its state by the sizes in common/LabelStateRoom.h. Argument: the tree's source folder.
set -euo pipefail
if grep -n '#include "render/' "$1"/*; then
    echo "the tree includes render headers (above)" >&2
    exit 1
fi
