# Shared by scripts/run and scripts/test: installs what is missing and builds.

TESSALY_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TESSALY_BUILD=${TESSALY_BUILD:-$TESSALY_ROOT/build}

TESSALY_PACKAGES=(g++ cmake make qt6-base-dev libicu-dev unixodbc unixodbc-dev libsqliteodbc libsqlite3-dev odbc-postgresql
    postgresql sqlite3 xvfb xauth clang-format poppler-utils
    pkg-config libxlsxwriter-dev unzip locales python3)

# The locales the tests run under; a machine of the kind CI runs on has only C and POSIX.
TESSALY_LOCALES=(en_US.UTF-8 de_DE.UTF-8 fr_FR.UTF-8 ko_KR.UTF-8)

install_packages() {
    local missing=() package
    for package in "${TESSALY_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}

# Generates the locales the tests need, when missing, with Debian's locale-gen.
ensure_locales() {
    local missing=() name available
    available=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
    for name in "${TESSALY_LOCALES[@]}"; do
        local normal
        normal=$(echo "$name" | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
        grep -qx "$normal" <<<"$available" || missing+=("$name")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Generating locales: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    for name in "${missing[@]}"; do
        grep -qx "$name UTF-8" /etc/locale.gen 2>/dev/null \
            || echo "$name UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    done
    "${sudo[@]}" locale-gen >/dev/null
}

# The builds go through the presets in CMakePresets.json, which hold every build's settings; the
# tree may be elsewhere (TESSALY_BUILD for the dev tree).

# Builds everything with warnings as errors (the dev preset); extra arguments go to the configuration.
build_all() {
    cmake --preset dev -S "$TESSALY_ROOT" -B "$TESSALY_BUILD" "$@" >/dev/null
    cmake --build "$TESSALY_BUILD" -j "$(nproc)"
}

# Builds the programs alone (the desktop program and tessaly-config), not the tests, in the same
# tree, keeping whether it fails on warnings as it is (the programs preset).
build_programs() {
    cmake --preset programs -S "$TESSALY_ROOT" -B "$TESSALY_BUILD" >/dev/null
    cmake --build "$TESSALY_BUILD" -j "$(nproc)" --target tessaly-desktop tessaly-config tessaly_share
}

# Builds tests under a sanitizer preset (asan or tsan) in its own tree: build_sanitized PRESET
# TARGET..., where a TARGET is core-tests (the data and list tests), list-tests or window-tests.
build_sanitized() {
    cmake --preset "$1" -S "$TESSALY_ROOT" >/dev/null
    cmake --build "$TESSALY_ROOT/build-$1" -j "$(nproc)" --target "${@:2}"
}
