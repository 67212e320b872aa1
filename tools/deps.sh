#!/usr/bin/env bash
# Installs the Debian packages of the purposes named (all of them when none is), when any is missing:
#   tools/deps.sh main       the default build: programs, pictures, the tests and benchmarks it configures
#   tools/deps.sh tests      running the test suite and the sanitizer build (in a virtual X display)
#   tools/deps.sh desktop    mivo-config on an X11 desktop in Xvfb (tools/linux-desktop-check.sh)
#   tools/deps.sh windows    the Windows cross build checked under Wine (tools/windows-check.sh)
#   tools/deps.sh fuzz       the libFuzzer targets (tools/fuzz-check.sh)
#   tools/deps.sh soak       the soak run (tools/soak.py)
#   tools/deps.sh package    the Debian package and its check (tools/package-check.sh)
set -euo pipefail

# The default preset configures the tests and benchmarks too, so their libraries are part of it.
main=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev libpixman-1-dev
  libx11-dev libxtst-dev libudev-dev
  librsvg2-bin
  # The click sound through ALSA (platform/linux/sound_alsa.cpp)
  libasound2-dev
  # The pointer settings through X input device properties (platform/linux/xinput_pointer.cpp)
  libxi-dev
  # The text faces the pictures and windows are drawn with (Tahoma comes from fonts-wine)
  fonts-dejavu-core fonts-liberation fonts-wine fonts-wqy-microhei fonts-thai-tlwg
  # sd-bus, for the D-Bus form of the notification-area icon
  libsystemd-dev
)
# The session bus the D-Bus tray tests start
tests=(xvfb xauth dbus-daemon dbus-bin)
# Real tray hosts for the tray icon check (trayer: GTK; tint2, which needs a window manager:
# openbox), and dbus-send for the check's calls on the session bus
desktop=(xvfb xauth xdotool imagemagick xcompmgr hsetroot trayer tint2 openbox dbus-daemon dbus-bin)
windows=(g++-mingw-w64-x86-64-posix wine64 nsis xvfb xauth xdotool imagemagick xcompmgr hsetroot)
fuzz=(clang-14 libclang-rt-14-dev)
soak=(python3)
# cpack's dependency list (dpkg-shlibdeps, file), lintian, desktop-file-validate
package=(dpkg-dev file lintian desktop-file-utils)

purposes=("$@")
((${#purposes[@]})) || purposes=(main tests desktop windows fuzz soak package)
packages=()
for purpose in "${purposes[@]}"; do
  case $purpose in
    main | tests | desktop | windows | fuzz | soak | package) ;;
    *) echo "deps.sh: unknown purpose '$purpose'" >&2; exit 2 ;;
  esac
  declare -n list=$purpose
  packages+=("${list[@]}")
  unset -n list
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
