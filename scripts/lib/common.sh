# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# Shared by the scripts in scripts/: installs what the build needs and configures the build tree.
# Sourced, not run.

EASEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
EASEL_JOBS=${EASEL_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Debian packages the library and its examples are built with; what the tests and benchmarks need
# beside them (cpack's Debian packages need file and dpkg-shlibdeps); and the Qt of each supported
# major version.
EASEL_PACKAGES=(cmake g++ make)
EASEL_TEST_PACKAGES=(pkg-config libbenchmark-dev file dpkg-dev)
EASEL_QT5_PACKAGES=(qtbase5-dev qtbase5-dev-tools)
EASEL_QT6_PACKAGES=(qt6-base-dev qt6-base-dev-tools)
# The Python module of each Qt: SIP, PyQt's .sip files, Python's headers, pytest for its tests,
# venv (with the pip it bundles) for the wheel's test, and mypy to check the package's types.
EASEL_PYTHON_PACKAGES=(python3-dev sip-tools python3-sipbuild python3-pyqtbuild python3-pytest
    python3-venv python3-mypy)
EASEL_PYTHON_QT5_PACKAGES=(python3-pyqt5 pyqt5-dev)
EASEL_PYTHON_QT6_PACKAGES=(python3-pyqt6 pyqt6-dev)

# easel_python_packages MAJOR: the Debian packages of the Python module for that Qt.
easel_python_packages() {
    case $1 in
    5) echo "${EASEL_PYTHON_PACKAGES[@]}" "${EASEL_PYTHON_QT5_PACKAGES[@]}" ;;
    6) echo "${EASEL_PYTHON_PACKAGES[@]}" "${EASEL_PYTHON_QT6_PACKAGES[@]}" ;;
    esac
}

# easel_qt_packages MAJOR: the Debian packages of that Qt.
easel_qt_packages() {
    case $1 in
    5) echo "${EASEL_QT5_PACKAGES[@]}" ;;
    6) echo "${EASEL_QT6_PACKAGES[@]}" ;;
    esac
}

# easel_build_dir NAME MAJOR: build/ for Qt 5, build-qt6/ for Qt 6, and so on for other trees.
easel_build_dir() {
    local name=$1 major=$2
    if [ "$major" = 6 ]; then
        echo "$EASEL_ROOT/$name-qt6"
    else
        echo "$EASEL_ROOT/$name"
    fi
}

# easel_missing_packages PACKAGE...: those not installed yet, each named once, in the order given.
easel_missing_packages() {
    local missing=() package
    for package in "$@"; do
        [[ " ${missing[*]} " == *" $package "* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    echo "${missing[@]}"
}

# Installs the given Debian packages that are not installed yet: directly as root, through sudo
# when it needs no password, otherwise prints the command to run and fails. The printed command
# uses sudo only where sudo is installed; without it (a Debian set up with a root password) it is
# the plain command, to run as root.
easel_install_packages() {
    local missing
    missing=$(easel_missing_packages "$@")
    [ -z "$missing" ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            sudo=(sudo)
        else
            echo "Easel needs these Debian packages: $missing" >&2
            if command -v sudo >/dev/null 2>&1; then
                echo "Install them with:" >&2
                echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
            else
                echo "Install them as root (for example after su -):" >&2
                echo "  apt-get update && apt-get install -y $missing" >&2
            fi
            return 1
        fi
    fi

    echo "Installing $missing"
    export DEBIAN_FRONTEND=noninteractive
    # The package lists of a fresh machine are empty, so update once before installing.
    "${sudo[@]}" apt-get update -qq </dev/null
    # shellcheck disable=SC2086
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends $missing </dev/null
}

# easel_configure PRESET DIR [CMAKE ARGUMENTS...]: configures DIR with a preset of
# CMakePresets.json, the same configurations an IDE offers. The first configure shows CMake's
# report; later runs keep the tree and rebuild only what changed.
easel_configure() {
    local preset=$1 dir=$2
    shift 2
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S "$EASEL_ROOT" --preset "$preset" -B "$dir" "$@"
    else
        cmake -S "$EASEL_ROOT" --preset "$preset" -B "$dir" "$@" >/dev/null
    fi
}

easel_build() {
    local dir=$1
    shift
    cmake --build "$dir" --parallel "$EASEL_JOBS" "$@"
}
