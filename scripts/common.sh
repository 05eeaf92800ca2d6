# Shared by scripts/test and scripts/run: the Debian packages the build needs, installed when
# missing, and the configure-and-build step.

# What the CMake files look for (the Qt modules with those their packages need: WebSockets for
# HttpServer, xkbcommon found through pkg-config for Gui; Quick, which the web engine module sets
# to draw in software), the compilers, and what the run
# itself uses: clang-format and git for the format check, openssl as the tests' reference
# implementation, D-Bus and gnome-keyring for the stored password, xvfb and xauth for a run
# without a display, and a font with the Chinese texts.
TWK_PACKAGES=(
    build-essential cmake ninja-build pkg-config clang lld clang-format libclang-rt-14-dev git
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev
    qt6-httpserver-dev qt6-websockets-dev qt6-svg-dev libgl-dev libxkbcommon-dev
    libssl-dev openssl libicu-dev qtkeychain-qt6-dev libgtest-dev libgmock-dev libbenchmark-dev
    fonts-noto-cjk dbus gnome-keyring xvfb xauth
)

twk_root() {
    cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd
}

twk_install_packages() {
    local missing=()
    local pkg
    for pkg in "${TWK_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Parallel jobs for builds and tests; TWK_JOBS overrides (a shared machine).
twk_jobs() {
    echo "${TWK_JOBS:-$(nproc)}"
}

# twk_configure BUILD_DIR [cmake options...]
twk_configure() {
    local dir="$1"
    shift
    cmake -S "$(twk_root)" -B "$dir" -G Ninja "$@"
}

# twk_build BUILD_DIR [cmake options...]: configures, then builds everything or, with
# TWK_BUILD_TARGET set, only the targets it names (separated by blanks).
twk_build() {
    local dir="$1"
    shift
    twk_configure "$dir" "$@"
    twk_build_targets "$dir"
}

# twk_build_targets BUILD_DIR: builds a configured tree (everything, or TWK_BUILD_TARGET). One
# compile more than there are processors: while one waits for the disk or a link, the
# processors stay busy. The compilers' heaps go on huge pages where the system offers them on
# request: clang and lld then take about a fifth less time (fewer page faults and TLB misses).
twk_build_targets() {
    # shellcheck disable=SC2086 # the target list splits on blanks
    GLIBC_TUNABLES="${GLIBC_TUNABLES:-glibc.malloc.hugetlb=1}" \
        cmake --build "$1" -j "$(($(twk_jobs) + 1))" ${TWK_BUILD_TARGET:+--target $TWK_BUILD_TARGET}
}

# The test processes' web engine: Chromium refuses to run as root with its sandbox on. The
# application turns it off itself (with a warning) when it runs as root; the tests turn it off
# from the start, so that no test process prints that warning. A normal user keeps the sandbox.
twk_webengine_env() {
    if [ "$(id -u)" -eq 0 ]; then
        export QTWEBENGINE_DISABLE_SANDBOX=1
    fi
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
}
