# Shared by scripts/run and scripts/test. Source it; it defines helpers and sets ROOT.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

VX_PACKAGES=(cmake ninja-build g++ libgtest-dev libbenchmark-dev mingw-w64 wine64 xvfb xdotool
             imagemagick xclip x11-utils python3 fonts-dejavu-core clang-format git xmp nsis)

# The end-to-end cases that type through the program (tests/e2e/run --only takes it): every
# mode, F8, F12, Pause, the 3,000-key chord bursts (which cover the plain burst's keys too), the
# Alt shortcuts and one mode of keys injected by another program while the user types (a busy
# machine widens the races between the two keyboards). scripts/test runs them a second time on a
# loaded machine. The words after long pauses stay out: their point is the quiet, not the load.
VX_E2E_TYPING='typing:|own output|F8 from|F12 types|Pause types|chords|Alt shortcuts|injects keys while the user types, mode 1'

# Installs what is missing (quick when everything is present).
vx_install_deps() {
    local missing=()
    for p in "${VX_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The program's version, from the project() line of the top-level CMakeLists.txt.
vx_version() {
    sed -nE 's/^project\(Vexaglyph VERSION ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p' "$ROOT/CMakeLists.txt"
}

vx_build() {  # vx_build PRESET
    cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}

# One private Wine prefix for this run, booted once.
vx_wine_prefix() {
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    if [ -z "${WINEPREFIX:-}" ]; then
        VX_WINE_DIR=$(mktemp -d /tmp/vexaglyph-wine.XXXXXX)
        export WINEPREFIX="$VX_WINE_DIR/pfx"
    fi
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
}

vx_wine_stop() {
    [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
}

# A free X display number.
vx_free_display() {
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    echo "$n"
}
