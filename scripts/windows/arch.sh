# Sourced by the Windows scripts with the architecture to build for:
# x86_64 (64-bit Windows, the default) or i686 (32-bit Windows). Sets the
# mingw-w64 triplet (MINGW), the Debian packages' name for it (DEB_ARCH),
# the build folder (WIN_BUILD), the configure preset (PRESET; its release
# is "release-$PRESET", built in build-release/$PRESET), the release zip's
# name (ZIP), the width of an address in bytes (ADDRESS_BYTES), and the
# NSPR and libidn2 built elsewhere that the caller names, if any
# (NSPR_WIN_PREFIX and IDN2_WIN_PREFIX for x86_64, NSPR_WIN_X86_PREFIX and
# IDN2_WIN_X86_PREFIX for i686). Also, for the libraries' builds, how they
# keep clear of a path with a space.
ARCH=${1:-x86_64}
case $ARCH in
    x86_64)
        MINGW=x86_64-w64-mingw32 DEB_ARCH=x86-64 WIN_BUILD=build-win PRESET=windows
        ZIP=win64 ADDRESS_BYTES=8
        NSPR_GIVEN=${NSPR_WIN_PREFIX:-} IDN2_GIVEN=${IDN2_WIN_PREFIX:-} ;;
    i686)
        MINGW=i686-w64-mingw32 DEB_ARCH=i686 WIN_BUILD=build-win-x86 PRESET=windows-x86
        ZIP=win32 ADDRESS_BYTES=4
        NSPR_GIVEN=${NSPR_WIN_X86_PREFIX:-} IDN2_GIVEN=${IDN2_WIN_X86_PREFIX:-} ;;
    *)
        echo "error: no Windows architecture $ARCH (x86_64 or i686)" >&2
        exit 1 ;;
esac

# Autotools builds cannot take a path with a space (NSPR's configure refuses
# one, libtool splits it). stage_away_from_spaces, given SRC and PREFIX,
# sets STAGE, the prefix a build installs into: PREFIX itself, or when
# either path holds a space a scratch folder, where SRC then moves too;
# unstage copies STAGE to PREFIX.
stage_away_from_spaces() {
    STAGE=$PREFIX
    if [[ "$SRC$PREFIX" == *' '* ]]; then
        SCRATCH=$(mktemp -d)
        trap 'rm -rf "$SCRATCH"' EXIT
        SRC=$SCRATCH/src STAGE=$SCRATCH/prefix
    fi
}
unstage() {
    [ "$STAGE" = "$PREFIX" ] && return
    rm -rf "$PREFIX"
    mkdir -p "$(dirname "$PREFIX")"
    cp -a "$STAGE" "$PREFIX"
}
