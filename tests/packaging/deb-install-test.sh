#!/bin/sh
# Builds the Debian package from a built tree, unpacks it into a temporary
# root as an install would, and starts the programs from there.
#   deb-install-test.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack"
fi
deb=$(ls "$work"/out/halvo_*.deb)
echo "package: $(basename "$deb")"

# The libraries the programs link, found by dpkg-shlibdeps, and the
# platform plugins the window needs.
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for package in libqt6widgets6 libqt6serialport6 libqt6network6 libtelnet2 qt6-qpa-plugins; do
  echo "$depends" | grep -q "$package" || fail "Depends lacks $package"
done

dpkg-deb -x "$deb" "$work/root"
usr="$work/root/usr"
for program in halvo halvo-cli halvo-sim; do
  [ -x "$usr/bin/$program" ] || fail "$program not installed"
done
[ -f "$usr/share/applications/halvo.desktop" ] || fail "no .desktop file"
[ -f "$usr/share/icons/hicolor/scalable/apps/halvo.svg" ] || fail "no icon"
[ -f "$usr/share/locale/de/LC_MESSAGES/halvo.mo" ] || fail "no German catalogue"
grep -q '^Exec=halvo$' "$usr/share/applications/halvo.desktop" || fail "the menu entry does not start halvo"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/halvo.desktop" || fail "invalid .desktop file"
fi

version=$(QT_QPA_PLATFORM=offscreen "$usr/bin/halvo" --version) || fail "halvo --version"
echo "$version" | grep -q '^Halvo [0-9]' || fail "halvo --version printed: $version"
"$usr/bin/halvo-cli" --help | grep -q '^Usage: halvo-cli' || fail "halvo-cli --help"
"$usr/bin/halvo-sim" --version >/dev/null || fail "halvo-sim --version"
echo "installed programs start"
