#!/usr/bin/env bash
# Cross-builds the Windows programs and tests (preset win64, mingw-w64) and runs them under Wine
# in a virtual X display: the backend's own tests, the core tests that need no display, and
# mivoctl applying the profile to the simulated mouse. Needs tools/deps.sh's Windows packages.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
win=$root/build/win64

if [[ "${1:-}" != "--inside" ]]; then
  export WINDOWS_CHECK_START=${WINDOWS_CHECK_START:-$(date +%s)}
  tools/deps.sh main windows
  # The asset generator and the control centres the clicks below use come from the default build.
  cmake --preset default >/dev/null
  cmake --build --preset default --target mivo_assetgen mivo_controls_sh
  cmake --preset win64 >/dev/null
  cmake --build --preset win64
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside
fi

wine=/usr/lib/wine/wine64
[[ -x $wine ]] || wine=$(command -v wine64 || command -v wine)
export WINEPREFIX=$win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# One Wine server for the whole check, kept running between programs: a program started while an
# idle server is shutting down can fail to start. A server left from another display would serve
# this one's programs with that display, so it goes first.
wineserver=${wine%64}server64
restart_wineserver() {  # ends every Windows program of the prefix and starts a persistent server
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  "$wineserver" -p
}
"$wineserver" -k 2>/dev/null || true
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "== new Wine prefix in $WINEPREFIX"
  timeout 180 "$wine" wineboot -i >/dev/null 2>&1
fi
restart_wineserver
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# Tahoma, as Windows ships it (the window's text face).
fonts=$WINEPREFIX/drive_c/windows/Fonts
for f in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
  [[ -f $f && ! -f $fonts/$(basename "$f") ]] && cp "$f" "$fonts/"
done

# A desktop picture and a compositing manager, as a Windows desktop has: only a compositing manager
# blends a layered window's half-clear pixels (soft edges, shadow) with what lies beneath; without
# one, the server shows them unblended and Wine merely cuts the fully clear ones out of the window.
# Screenshots read the root window as shown (import), not window by window (xwd pastes each
# window's own pixels in, alpha ignored).
desktop=$win/desktop.png
convert -size 1280x1024 gradient:'#1d4f7a-#8fc1e3' "$desktop"
hsetroot -fill "$desktop" >/dev/null
xcompmgr 2>"$win/xcompmgr.log" &
compositor=$!
trap 'kill $compositor 2>/dev/null || true; "$wineserver" -k 2>/dev/null || true' EXIT
shot() { import -window root "$1"; }
pixel_of() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' || true; }
near() {  # near #RRGGBB #RRGGBB: the same colour within 3 per channel (the desktop is dithered)
  local a=${1#\#} b=${2#\#} i
  [[ ${#a} == 6 && ${#b} == 6 ]] || return 1
  for i in 0 2 4; do
    local d=$((16#${a:i:2} - 16#${b:i:2}))
    ((d <= 3 && d >= -3)) || return 1
  done
}

failures=0
source tools/desktop-check-lib.sh
load_controls "$root/build/default"
run() {  # run NAME EXE [ARGS...]: one Windows program under Wine, at most two minutes
  local name=$1
  shift
  echo "== $name"
  local code=0
  (cd "$win" && timeout 120 "$wine" "$@") || code=$?
  if ((code)); then
    echo "!! $name failed (exit $code)"
    failures=$((failures + 1))
  fi
}

gtest_brief=(--gtest_brief=1)
run platform_win32_tests bin/platform_win32_tests.exe "${gtest_brief[@]}"
# Our INI reader and writer against Wine's private-profile functions, case by case.
run platform_win32_ini_tests bin/platform_win32_ini_tests.exe
for t in platform_tests platform_sim_parser_tests base_tests device_tests settings_tests resources_tests cli_tests \
         toolkit_tests; do
  run "$t" "bin/$t.exe" "${gtest_brief[@]}"
done
# Left out on Windows, each for a reason in the test or the core, not in the backend:
# - the sound copy's link cases: Wine creates no symbolic links;
# - the sound copy's private folder in a shared temporary folder: it checks POSIX permission bits,
#   and Windows never asks for that folder (its temporary folder is the user's own).
run auxiliary_tests bin/auxiliary_tests.exe "${gtest_brief[@]}" \
  "--gtest_filter=-SoundTest.NeverWritesThroughALinkAtTheTargetName:SoundTest.SharedTemporaryFolder*"

# mivoctl on the simulated mouse: the factory profile, then an apply that sends eight reports.
data=$(mktemp -d "$win/mivoctl-XXXXXX")
run "mivoctl reset" bin/mivoctl.exe --data-dir "$data" reset
run "mivoctl --simulate apply" bin/mivoctl.exe --simulate --data-dir "$data" --log "$data/events.log" apply
reports=$(tr -d '\r' <"$data/events.log" | grep -E '^[0-9]+ hid\.set 03 ' | awk '{print $4}' | tr '\n' ' ')
echo "reports sent: $reports"
if [[ "$reports" != "C0 A0 A1 A2 B0 B1 D0 EE " ]]; then
  echo "!! mivoctl --simulate apply: expected the eight reports C0 A0 A1 A2 B0 B1 D0 EE"
  failures=$((failures + 1))
fi

# The real pointer settings: an apply without a mouse still writes them; read them back.
run "mivoctl set" bin/mivoctl.exe --data-dir "$data" set DClickSpeed=3 ScrollSpeed=5 MouseAcceleration=1 \
  DisplayPointerTrails=1
echo "== mivoctl apply (no mouse: pointer settings only)"
(cd "$win" && timeout 60 "$wine" bin/mivoctl.exe --data-dir "$data" apply) || true
pointer=$(cd "$win" && timeout 60 "$wine" bin/win32_window_probe.exe pointer | tr -d '\r')
echo "system: $pointer"
if [[ "$pointer" != "dclick 1000 wheel 5 trails 3 mouse 0 1 2" ]]; then
  echo "!! pointer settings: expected dclick 1000 wheel 5 trails 3 mouse 0 1 2"
  failures=$((failures + 1))
fi
rm -rf "$data"

# Arguments come from the wide command line: a folder named outside the ANSI code page is reached.
data=$(mktemp -d "$win/mivoctl-XXXXXX")
wide="$data/数据-Ωλ"
mkdir -p "$wide"
run "mivoctl reset (folder named outside the code page)" bin/mivoctl.exe --data-dir "$wide" reset
if [[ ! -f $wide/1.cfg ]]; then
  echo "!! mivoctl: no profile in the folder given as $wide"
  failures=$((failures + 1))
fi
rm -rf "$data"

# mivo-config on the simulated desktop with the Windows pictures and fonts: the main window
# composes at its background's size and its screenshot is a PNG of that size.
if [[ -f $win/bin/mivo-config.exe ]]; then
  echo "== mivo-config --headless --simulate"
  shots=$(mktemp -d "$win/shots-XXXXXX")
  printf 'wait 800\nscreenshot main main\nmenu exit\n' >"$shots/script.txt"
  code=0
  (cd "$win" && timeout 120 "$wine" bin/mivo-config.exe --headless --simulate --data-dir "$win/bin" \
    --script "$shots/script.txt" --screenshot-dir "$shots" --log "$shots/events.log") || code=$?
  size=$(identify -format '%wx%h' "$shots/main.png" 2>/dev/null || echo none)
  rm -f "$win/headless-main.png"
  cp "$shots/main.png" "$win/headless-main.png" 2>/dev/null || true
  echo "exit $code, screenshot $size"
  if [[ $code != 0 || $size != 800x500 ]] || ! tr -d '\r' <"$shots/events.log" | grep -q "window.present main 800x500"; then
    echo "!! mivo-config: expected exit 0 and an 800x500 main window; the end of its event log:"
    tail -5 "$shots/events.log" 2>/dev/null || echo "(no event log)"
    failures=$((failures + 1))
  fi
  rm -rf "$shots"
fi

# A layered window on the X display: its opaque half shows, its clear half lets the desktop
# through, a click reaches it in client coordinates, and a second copy makes it answer.
echo "== layered window"
out=$(mktemp "$win/probe-XXXXXX")
(cd "$win" && timeout 90 "$wine" bin/win32_window_probe.exe >"$out" 2>&1) &
probe=$!
for _ in $(seq 100); do grep -q ready "$out" && break; sleep 0.2; done
sleep 1
shot "$win/probe.png"
inside=$(pixel_of "$win/probe.png" 150 150)
outside=$(pixel_of "$win/probe.png" 250 150)
beneath=$(pixel_of "$desktop" 250 150)
xdotool mousemove 150 150 click 1
sleep 1
(cd "$win" && timeout 60 "$wine" bin/win32_window_probe.exe second) || true
code=0
wait $probe || code=$?
echo "opaque half $inside, clear half $outside (desktop $beneath), first copy exit $code: $(tr -d '\r' <"$out" | tr '\n' ' ')"
if [[ $inside != "#FF0000" || $code != 7 ]] || ! near "$outside" "$beneath" || ! grep -q "down 50 50" "$out" ||
   ! grep -q "show-request" "$out"; then
  echo "!! layered window: expected red inside, the desktop in the clear half, the press at 50 50 and exit 7"
  failures=$((failures + 1))
fi
rm -f "$out" "$win/probe.png"

# mivo-config on the Wine desktop. Every wait polls with a time limit; times are window-relative
# through the window's place on the X display.
no_main_window() { [[ -z $(main_window) ]]; }
wx=0 wy=0
click() { xdotool mousemove $((wx + $1)) $((wy + $2)) click 1 mousemove 2 2; }  # window coordinates
page_area() { shot "$1.full.png" && convert "$1.full.png" -crop "780x320+$((wx + 10))+$((wy + 125))" +repage "$1"; }
same_picture() { [[ $(compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1) == 0 ]]; }
log_has() { tr -d '\r' 2>/dev/null <"$1" | grep -qE "$2"; }

echo "== mivo-config on the desktop (simulated mouse): silent start, second copy, pages, apply"
app=$(mktemp -d "$win/desktop-XXXXXX")
cp -r "$win/package/mivo/." "$app/"   # a fresh folder: no profile yet, so the factory one is used
(cd "$win" && timeout 150 "$wine" "$app/mivo-config.exe" --simulate --log "$app/events.log" silent) &
first=$!
if ! poll 60 log_has "$app/events.log" '^[0-9]+ hid\.open '; then
  fail "mivo-config silent: no HID open within 60 s"
elif has_main_window; then
  fail "mivo-config silent: the main window is visible"
else
  code=0
  (cd "$win" && timeout 60 "$wine" "$app/mivo-config.exe" --simulate) || code=$?
  poll 20 has_main_window || fail "second copy: the first copy did not show its window"
  [[ $code == 0 ]] || fail "second copy: exit $code, expected 0"
  echo "second copy exit $code"
fi
if has_main_window; then
  eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
  wx=$X wy=$Y
  echo "main window at $X,$Y size ${WIDTH}x$HEIGHT"
  [[ $WIDTH == 800 && $HEIGHT == 500 ]] || fail "main window: size ${WIDTH}x$HEIGHT, expected 800x500"
  # The main page over the desktop: the window's part of the display is the headless picture of
  # the same page blended over the desktop picture (rounded corners and soft edges included), and
  # its clear corner shows the desktop.
  xdotool mousemove 2 2   # no control under the pointer
  mkdir -p "$win/screenshots"
  [[ -f $win/headless-main.png ]] || fail "main window: no headless picture of the main page to compare with"
  convert "$desktop" -crop "800x500+$wx+$wy" +repage "$win/headless-main.png" -composite "$app/expected.png" || true
  window_part() { shot "$app/screen.png" && convert "$app/screen.png" -crop "800x500+$wx+$wy" +repage "$app/window.png"; }
  as_expected() { window_part && same_picture "$app/expected.png" "$app/window.png"; }
  poll 20 as_expected || true
  cp "$app/screen.png" "$win/screenshots/desktop-main.png"
  differ=$(compare -metric AE -fuzz 2% "$app/expected.png" "$app/window.png" null: 2>&1 || true)
  corner=$(pixel_of "$app/screen.png" $((wx + 1)) $((wy + 1)))
  beneath=$(pixel_of "$desktop" $((wx + 1)) $((wy + 1)))
  echo "main window over the desktop: $differ of 400000 pixels differ from the page blended over" \
    "the desktop picture; corner $corner, desktop there $beneath"
  [[ $differ == 0 ]] || fail "main window: the display does not show the page blended over the desktop"
  near "$corner" "$beneath" || fail "main window: the clear corner does not show the desktop"

  # Pages: the advanced tab changes the page area, the main tab brings the same picture back.
  page_area "$app/main.png"
  click $control_advanced_tab
  changed() { page_area "$app/now.png" && ! same_picture "$app/main.png" "$app/now.png"; }
  poll 10 changed || fail "click on the advanced tab: the page did not change"
  click $control_main_tab
  back() { page_area "$app/now.png" && same_picture "$app/main.png" "$app/now.png"; }
  poll 10 back || fail "click on the main settings tab: the main page did not come back"

  # Apply: eight reports, each after its pause.
  click $control_apply
  poll 30 log_has "$app/events.log" '^[0-9]+ hid\.set 03 EE ' || true
  check_apply "$app/events.log"
  # The pointer settings the apply wrote, read back from the system (Wine keeps no pointer speed).
  pointer=$(cd "$win" && timeout 60 "$wine" bin/win32_window_probe.exe pointer | tr -d '\r')
  echo "system: $pointer"
  [[ $pointer == "dclick 600 wheel 3 trails 0 mouse 0 0 0" ]] ||
    fail "pointer settings after the apply: expected dclick 600 wheel 3 trails 0 mouse 0 0 0"
fi
restart_wineserver
wait $first 2>/dev/null || true

# Without --simulate Wine's HID bus has no mouse: the device check shows, the main window does not.
echo "== mivo-config on the desktop without a mouse"
rm -f "$app/events.log" "$app/1.cfg"
(cd "$win" && timeout 120 "$wine" "$app/mivo-config.exe" --log "$app/events.log") &
first=$!
dialog() {
  local id
  for id in $(xdotool search --onlyvisible --class mivo-config.exe 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [[ $WIDTH == 474 && $HEIGHT == 297 ]] && { echo "$X $Y"; return 0; }
  done
  return 1
}
has_dialog() { dialog >/dev/null; }
no_dialog() { ! dialog >/dev/null; }
if ! poll 60 has_dialog; then
  fail "without a mouse: no device-check dialog within 60 s"
else
  has_main_window && fail "without a mouse: the main window shows with the device check"
  read -r wx wy <<<"$(dialog)"
  click $control_devcheck_ok
  poll 10 no_dialog || fail "without a mouse: the device check stayed after its OK button"
  ! poll 2 has_main_window || fail "without a mouse: the main window showed after the device check"
  echo "device check shown and dismissed; main window hidden"
fi
restart_wineserver
wait $first 2>/dev/null || true
rm -rf "$app"

# The installer: a silent per-user install puts the package, an uninstaller and a start menu entry
# in place, and with /AUTOSTART the start at login (the user's Run value); the installed mivoctl
# writes its profile beside itself; a silent uninstall removes everything the installer wrote and
# keeps the user's profile.
echo "== installer: silent install, installed mivoctl, silent uninstall"
users=$WINEPREFIX/drive_c/users
installed() { find "$users" -type d -path '*/Programs/Korvex Mivo' -print -quit 2>/dev/null; }
shortcut() { find "$users" -name 'Korvex Mivo.lnk' -print -quit 2>/dev/null; }
# The "Start at login" entry: the user's Run value, printed when it is there.
autostart() { "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v KorvexMivo 2>/dev/null | tr -d '\r' | grep KorvexMivo; }
if [[ ! -f $win/package/mivo-setup.exe ]]; then
  fail "installer: package/mivo-setup.exe was not built"
else
  old=$(installed)
  [[ -z $old ]] || rm -rf "$old"
  code=0
  (cd "$win" && timeout 120 "$wine" package/mivo-setup.exe /S /AUTOSTART) || code=$?
  dir=$(installed)
  if [[ $code != 0 || -z $dir ]]; then
    fail "installer: exit $code, no installed folder"
  else
    missing=$(cd "$win/package/mivo" && find . -type f | while read -r f; do [[ -f $dir/$f ]] || echo "$f"; done)
    [[ -z $missing ]] || fail "installer: not installed: $missing"
    [[ -f $dir/uninstall.exe && -n $(shortcut) ]] || fail "installer: no uninstaller or no start menu entry"
    grep -q 'mivo-config.exe" silent$' <<<"$(autostart)" || fail "installer: /AUTOSTART gave no Run value 'mivo-config.exe silent'"
    (cd "$win" && timeout 60 "$wine" "$dir/mivoctl.exe" reset >/dev/null) || fail "installed mivoctl: reset failed"
    [[ -f $dir/1.cfg ]] || fail "installed mivoctl: no profile beside the program"
    # The uninstaller runs from a copy of itself, so its end is awaited by what it removes.
    (cd "$win" && timeout 60 "$wine" "$dir/uninstall.exe" /S) || true
    removed() { [[ ! -e $dir/mivo-config.exe && ! -e $dir/uninstall.exe && ! -d $dir/UIPIC && -z $(shortcut) ]]; }
    poll 30 removed || fail "uninstaller: programs or the start menu entry left"
    autostart && fail "uninstaller: the start-at-login Run value is left"
    [[ -f $dir/1.cfg ]] || fail "uninstaller: the user's profile was removed"
    echo "installed to ${dir#"$WINEPREFIX"/}; files left after the uninstall: $(find "$dir" -type f | wc -l) (the profile)"
    rm -rf "$dir"
  fi
fi

"$wineserver" -k 2>/dev/null || true
elapsed() { echo "$(($(date +%s) - ${WINDOWS_CHECK_START:-$(date +%s)})) s in all, $SECONDS s of it under Wine"; }
if ((failures)); then
  echo "windows check: $failures failed ($(elapsed))"
  exit 1
fi
echo "windows check: all passed ($(elapsed))"
