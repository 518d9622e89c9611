#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Easel authors
# SPDX-License-Identifier: MIT

# The hint scripts/lib/common.sh prints for missing Debian packages, as a user without root sees
# it: each package once, and `sudo` only where sudo is installed. dpkg-query, id and sudo are
# stand-ins on a PATH of their own, so that nothing is installed and no root is needed.
#
#   tests/scripts/check_install_hint.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
stubs=$(mktemp -d "${TMPDIR:-/tmp}/easel-hint.XXXXXX")
trap 'rm -rf "$stubs"' EXIT

# Nothing is installed; the user is not root.
printf '#!/bin/sh\nexit 1\n' >"$stubs/dpkg-query"
printf '#!/bin/sh\necho 1000\n' >"$stubs/id"
chmod +x "$stubs/dpkg-query" "$stubs/id"

# hint: what easel_install_packages prints, and fails with, for a list that repeats packages.
hint() {
    ! PATH="$stubs:/usr/bin:/bin" bash -c \
        "source '$root/scripts/lib/common.sh'; easel_install_packages cmake g++ cmake pkg-config g++" 2>&1
}
fail() {
    echo "FAILED: $1" >&2
    echo "$2" >&2
    exit 1
}

# /usr/bin and /bin must not hold a sudo of their own for the first case.
if [ -x /usr/bin/sudo ] || [ -x /bin/sudo ]; then
    echo "sudo is installed on this machine: the case without sudo is not checked"
else
    out=$(hint)
    expected='  apt-get update && apt-get install -y cmake g++ pkg-config'
    grep -qxF -- "$expected" <<<"$out" || fail "without sudo, the plain command to run as root" "$out"
    grep -q sudo <<<"$out" && fail "without sudo, no sudo in the hint" "$out"
    echo "Without sudo: $expected"
fi

# A sudo that wants a password: the hint uses it.
printf '#!/bin/sh\nexit 1\n' >"$stubs/sudo"
chmod +x "$stubs/sudo"
out=$(hint)
expected='  sudo apt-get update && sudo apt-get install -y cmake g++ pkg-config'
grep -qxF -- "$expected" <<<"$out" || fail "with sudo, the sudo command" "$out"
echo "With sudo: $expected"
