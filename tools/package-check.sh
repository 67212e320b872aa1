#!/usr/bin/env bash
# The Debian package of a build (default: build/default): made with CPack and checked by lintian,
# installed on this machine with apt-get, its programs run from /usr/bin with a fresh home folder
# (the profile and Language.ini must appear in ~/.config/korvex-mivo and nowhere else), then removed
# (the profile must stay) and purged. Needs root; leaves no package installed, also after a failure,
# and may run again.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
pkg=korvex-mivo
failures=0
source tools/desktop-check-lib.sh
export DEBIAN_FRONTEND=noninteractive

if (($(id -u) != 0)); then
  echo "package check: 1 failed (needs root to install the package)"
  exit 1
fi
tools/deps.sh package || { echo "package check: 1 failed (packages)"; exit 1; }
installed() { dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; }
known() { dpkg-query -W "$pkg" >/dev/null 2>&1; }
work=$(mktemp -d)
cleanup() {
  if known; then dpkg --purge "$pkg" >/dev/null 2>&1 || echo "!! could not purge $pkg"; fi
  rm -rf "$work"
}
trap cleanup EXIT
# A copy left by an interrupted run would hide what this one installs.
if known; then
  echo "purging an earlier $pkg"
  dpkg --purge "$pkg" >/dev/null
fi

echo "== package: cpack -G DEB in $build"
rm -f "$build"/${pkg}_*.deb
if ! (cd "$build" && timeout 600 cpack -G DEB); then
  echo "package check: 1 failed (cpack)"
  exit 1
fi
deb=$(ls "$PWD/$build"/${pkg}_*.deb)
dpkg-deb -I "$deb" | sed -n '/Package:/,$p'

echo "== lintian"
# Errors fail; the warning kept on purpose (no bug closed by a first upload) is in README.md.
lint=$(timeout 600 lintian --info "$deb" 2>&1)
echo "${lint:-(nothing reported)}"
grep -q '^E:' <<<"$lint" && fail "lintian reports errors"

echo "== postinst with a running udev (faked: a stand-in udevadm that logs, then one that fails)"
# This machine may have no udev; the package's own script runs with its /run/udev and udevadm
# replaced, so both sides of its guard are seen.
mkdir -p "$work/control" "$work/fakebin" "$work/run-udev"
dpkg-deb -e "$deb" "$work/control"
sed "s|/run/udev|$work/run-udev|" "$work/control/postinst" >"$work/postinst"
printf '#!/bin/sh\necho "$*" >>"%s/udevadm.log"\nexit ${UDEVADM_STATUS:-0}\n' "$work" >"$work/fakebin/udevadm"
chmod +x "$work/fakebin/udevadm"
PATH=$work/fakebin:$PATH sh "$work/postinst" configure || fail "postinst: exit $?"
PATH=$work/fakebin:$PATH UDEVADM_STATUS=1 sh "$work/postinst" configure || fail "postinst: a failing udevadm failed it"
printf '  udevadm %s\n' "$(head -2 "$work/udevadm.log" | paste -sd '|' | sed 's/|/ ; udevadm /')"
[[ $(head -2 "$work/udevadm.log") == $'control --reload-rules\ntrigger --subsystem-match=hidraw --action=change' ]] ||
  fail "postinst: did not reload the rules and replay hidraw"
rm -rf "$work/run-udev"
: >"$work/udevadm.log"
PATH=$work/fakebin:$PATH sh "$work/postinst" configure || fail "postinst without udev: exit $?"
[[ ! -s $work/udevadm.log ]] || fail "postinst ran udevadm without a running udev"

echo "== install"
timeout 600 apt-get install -y -qq -o Dpkg::Use-Pty=0 --no-install-recommends "$deb" || fail "apt-get install $deb"
installed || { echo "package check: 1 failed (not installed)"; exit 1; }
for f in /usr/bin/mivo-config /usr/bin/mivoctl /usr/share/$pkg/UIPIC/MainWindow_normal.png \
  /usr/share/$pkg/English.lng /usr/share/$pkg/icons/icon_133_16.png /usr/lib/udev/rules.d/70-$pkg.rules \
  /usr/share/applications/$pkg.desktop /etc/xdg/autostart/$pkg.desktop \
  /usr/share/icons/hicolor/16x16/apps/$pkg.png /usr/share/icons/hicolor/256x256/apps/$pkg.png; do
  [[ -f $f ]] || fail "not installed: $f"
done
desktop-file-validate /usr/share/applications/$pkg.desktop /etc/xdg/autostart/$pkg.desktop ||
  fail "desktop-file-validate"
grep -qx 'Exec=mivo-config silent' /etc/xdg/autostart/$pkg.desktop || fail "autostart: not 'mivo-config silent'"

echo "== the installed programs with a fresh home folder"
home=$work/home cwd=$work/cwd
mkdir -p "$home" "$cwd"
chmod 700 "$home"
config=$home/.config/$pkg
run() { (cd "$cwd" && env -u XDG_CONFIG_HOME HOME="$home" timeout 120 "$@"); }
run /usr/bin/mivoctl --simulate apply >"$work/mivoctl.out" 2>&1 || fail "mivoctl --simulate apply: exit $?"
tail -2 "$work/mivoctl.out"
[[ -f $config/1.cfg ]] || fail "mivoctl: no profile at $config/1.cfg"
[[ $(stat -c %a "$config" 2>/dev/null) == 700 ]] || fail "$config is not owner-only"

load_controls "$build"
rm -f "$config/1.cfg"
cat >"$work/apply.script" <<EOF
wait 700
screenshot main main-page
click main $control_apply
wait 2000
tray rpress
menu exit
EOF
run /usr/bin/mivo-config --simulate --headless --script "$work/apply.script" --screenshot-dir "$work" \
  --log "$work/config.log" || fail "mivo-config --simulate --headless: exit $?"
grep -q "profile.save $config/1.cfg" "$work/config.log" || fail "mivo-config: no profile.save of $config/1.cfg"
[[ -f $config/1.cfg && -f $config/Language.ini ]] || fail "mivo-config: no 1.cfg and Language.ini in $config"
grep -E 'skin.sheet-missing|paths\.' "$work/config.log" && fail "mivo-config: pictures or folders missing"
[[ -s $work/main-page.png ]] || fail "mivo-config: no screenshot"
stray=$(find "$cwd" /usr/bin /usr/share/$pkg \( -name '1.cfg' -o -iname 'language.ini' \) 2>/dev/null)
if [[ -n $stray ]]; then
  fail "user files outside the configuration folder: $stray"
  # Not the package's files: removed here, or the next run would find them again.
  rm -f $stray
fi
ls -l "$config"
profile=$(cat "$config/1.cfg")

echo "== remove (apt-get remove keeps the user's profile)"
timeout 600 apt-get remove -y -qq -o Dpkg::Use-Pty=0 "$pkg" || fail "apt-get remove"
installed && fail "$pkg is still installed"
[[ ! -e /usr/bin/mivo-config && ! -e /usr/share/$pkg ]] || fail "files left after removal"
[[ $(cat "$config/1.cfg" 2>/dev/null) == "$profile" ]] || fail "the profile did not survive the removal"
dpkg --purge "$pkg" >/dev/null || fail "dpkg --purge"
[[ ! -e /etc/xdg/autostart/$pkg.desktop ]] || fail "autostart entry left after purge"

echo "package check: $failures failed"
((failures == 0))
