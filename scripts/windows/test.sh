#!/usr/bin/env bash
# The Windows builds and their tests, for 64-bit and 32-bit Windows alike:
# cross-builds NSPR and libidn2 (once) and the tool with mingw-w64 (the
# "windows" and "windows-x86" presets), lints the code they compile, then
# runs the unit tests and the end-to-end tests against each
# tralvinex-lookup.exe under Wine, in the sandbox of
# scripts/windows/sandbox.sh: the x64 one in a 64-bit prefix, the x86 one
# in a 64-bit prefix (as WoW64 runs it) and in a 32-bit one (as 32-bit
# Windows does). Any failure of the environment (no Wine, no namespace)
# fails this script.
#
# usage: scripts/windows/test.sh
set -euo pipefail

cd "$(dirname "$0")/../.."
scripts/install_packages.sh g++-mingw-w64-x86-64 g++-mingw-w64-i686 wine wine64 wine32:i386 \
    googletest locales
for arch in x86_64 i686; do
    scripts/windows/build_nspr.sh "$arch"
    scripts/windows/build_idn2.sh "$arch"
    (. scripts/windows/arch.sh "$arch" && scripts/setup.sh "$PRESET")
done
scripts/lint.sh build-win/project

# suite PRESET BUILD WINEARCH: the preset's tests, in a fresh prefix of
# that kind.
suite() {
    TRALVINEX_WINEARCH=$3 scripts/windows/sandbox.sh bash -euo pipefail -c '
        # A build that does not run (a missing DLL, a wrong architecture)
        # may still exit 0: the record is the proof.
        d=$(mktemp -d)
        scripts/windows/wine-run.sh "$1/tralvinex-lookup.exe" 10.1.2.3 80 0 "$d/smoke.dat" "$d"
        [ "$(od -An -tx1 "$d/smoke.dat" | tr -d " \n" | cut -c1-16)" = 020000500a010203 ] ||
            { echo "error: $1 does not run under Wine ($WINEARCH)" >&2; exit 1; }
        ctest --preset "$2"
    ' suite "$2" "$1"
}
suite windows build-win/project win64
suite windows-x86 build-win-x86/project win64
suite windows-x86 build-win-x86/project win32
