#!/usr/bin/env bash
# The source folders from the ground up; a file includes only from its own folder and those before
# it, and the feature folders of the windows do not include each other (what one needs of another,
# the main window hands down). Prints each include that breaks the rule and fails when there is one.
set -euo pipefail
src=${1:?usage: check-layers.sh SRC_DIR}
layers=(core config data lists ui/common "ui/users ui/orders ui/licensekeys ui/licenseframes ui/settings ui/history" ui/main app)
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
    for folder in ${layers[i]}; do
        # Folders of later layers.
        for ((j = i + 1; j < ${#layers[@]}; j++)); do
            for higher in ${layers[j]}; do
                if grep -rn --include='*.h' --include='*.cpp' "#include \"$higher/" "$src/$folder"; then
                    status=1
                fi
            done
        done
        # The other folders of the same layer.
        for other in ${layers[i]}; do
            [ "$other" = "$folder" ] && continue
            if grep -rn --include='*.h' --include='*.cpp' "#include \"$other/" "$src/$folder"; then
                status=1
            fi
        done
    done
done
[ "$status" -eq 0 ] && echo "every include stays at its layer or below, and no feature folder includes another"
exit "$status"
