#!/usr/bin/env bash
# The source folders from the ground up; a file includes only from its own folder and those before
# it. Prints each include that reaches up and fails when there is one.
set -euo pipefail
src=${1:?usage: check-layers.sh SRC_DIR}
layers=(core config data ui/common ui/users ui/orders ui/licensekeys ui/licenseframes ui/settings ui/main app)
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
    for ((j = i + 1; j < ${#layers[@]}; j++)); do
        if grep -rn --include='*.h' --include='*.cpp' "#include \"${layers[j]}/" "$src/${layers[i]}"; then
            status=1
        fi
    done
done
[ "$status" -eq 0 ] && echo "every include stays at its layer or below"
exit "$status"
