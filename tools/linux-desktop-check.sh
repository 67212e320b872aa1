#!/usr/bin/env bash
# mivo-config on an X11 desktop (Xvfb with a compositing manager) with the simulated mouse: a
# silent start stays hidden, a second copy makes it show its window and ends with status 0, and a
# click on Apply sends the eight reports with their pauses. Then, in two real tray hosts (trayer,
# GTK-based, and tint2 under openbox), the icon is at least 16x16 and its menu's first command shows
# the window; a screenshot of each panel is left in the build folder (tray-<host>.png).
# Argument: the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/default}")

if [[ "${2:-}" != "--inside" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" --inside
fi

failures=0
source tools/desktop-check-lib.sh
load_controls "$build"

# A fresh folder: no profile yet (the factory one is used), and a lock folder of its own.
app=$(mktemp -d)
export XDG_RUNTIME_DIR=$app/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp -r "$build/bin/mivo-config" "$build/bin/UIPIC" "$build/bin/icons" "$app/"
cp "$build"/bin/*.lng "$app/"
xcompmgr 2>"$app/xcompmgr.log" &
compositor=$!
first=
hosts=()
cleanup() {
  [[ -n $first ]] && kill "$first" 2>/dev/null
  ((${#hosts[@]})) && kill "${hosts[@]}" 2>/dev/null
  kill "$compositor" 2>/dev/null
  rm -rf "$app"
}
trap cleanup EXIT

log_has() { grep -qE "$1" "$app/events.log" 2>/dev/null; }

echo "== mivo-config on the X11 desktop (simulated mouse): silent start, second copy, apply"
"$app/mivo-config" --simulate --log "$app/events.log" silent &
first=$!
if ! poll 20 log_has '^[0-9]+ hid\.open '; then
  fail "silent start: no HID open within 20 s"
elif has_main_window; then
  fail "silent start: the main window is visible"
else
  code=0
  timeout 20 "$app/mivo-config" --simulate || code=$?
  echo "second copy exit $code"
  [[ $code == 0 ]] || fail "second copy: exit $code, expected 0"
  poll 10 has_main_window || fail "second copy: the first copy did not show its window"
fi
if has_main_window; then
  eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
  echo "main window at $X,$Y size ${WIDTH}x$HEIGHT"
  [[ $WIDTH == 800 && $HEIGHT == 500 ]] || fail "main window: size ${WIDTH}x$HEIGHT, expected 800x500"
  # Apply: eight reports, each after its pause.
  read -r cx cy <<<"$control_apply"
  xdotool mousemove $((X + cx)) $((Y + cy)) click 1 mousemove 2 2
  poll 10 log_has '^[0-9]+ hid\.set 03 EE ' || true
  check_apply "$app/events.log"
fi
kill "$first" 2>/dev/null || true
wait "$first" 2>/dev/null || true
first=

# tray_host_check NAME CLASS CMD...: mivo-config's icon in the tray host started by CMD, once the
# host's panel (a window of CLASS) is there.
tray_icon() { xdotool search --onlyvisible --class '^KorvexMivoTray$' 2>/dev/null | head -1; }
tray_menu() { xdotool search --onlyvisible --class '^KorvexMivoMenu$' 2>/dev/null | head -1; }
tray_host_check() {
  local name=$1 class=$2 icon menu
  shift 2
  echo "== the tray icon in $name"
  if ! command -v "$name" >/dev/null; then
    fail "$name: not installed (tools/deps.sh installs it)"
    return
  fi
  "$@" >"$app/$name.log" 2>&1 &
  hosts+=($!)
  poll 20 eval 'xdotool search --class "^$class\$" >/dev/null' || fail "$name: no panel within 20 s"
  sleep 1  # the panel takes the tray selection
  # No session bus here: the icon is the XEmbed one.
  env -u DBUS_SESSION_BUS_ADDRESS "$app/mivo-config" --simulate --log "$app/events-$name.log" silent &
  first=$!
  if ! poll 20 eval '[[ -n $(tray_icon) ]]'; then
    fail "$name: no icon window within 20 s"
  else
    icon=$(tray_icon)
    sleep 1  # the host settles the icon's size
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    echo "$name: icon at $X,$Y size ${WIDTH}x$HEIGHT"
    ((WIDTH >= 16 && HEIGHT >= 16)) || fail "$name: icon ${WIDTH}x$HEIGHT, expected at least 16x16"
    import -window root "$build/tray-$name.png" 2>/dev/null || true
    ! has_main_window || fail "$name: the main window is visible before the menu's show command"
    # A left click opens the menu; its first row (a frame line above it, three lines and the
    # bottom frame line below the two rows) is "show".
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    if ! poll 10 eval '[[ -n $(tray_menu) ]]'; then
      fail "$name: no menu after a click on the icon"
    else
      menu=$(tray_menu)
      eval "$(xdotool getwindowgeometry --shell "$menu")"
      xdotool mousemove $((X + 30)) $((Y + 1 + (HEIGHT - 5) / 4)) click 1 mousemove 2 2
      poll 10 has_main_window || fail "$name: the menu's show command did not show the main window"
    fi
  fi
  kill "$first" "${hosts[@]}" 2>/dev/null || true
  wait "$first" "${hosts[@]}" 2>/dev/null || true
  first=
  hosts=()
}
tray_host_check trayer trayer trayer --edge bottom --align right --widthtype request --height 24 --transparent false
# tint2 makes its panel only once a window manager runs.
tray_host_check tint2 Tint2 bash -c 'openbox & exec tint2 -c /etc/xdg/tint2/tint2rc'

if ((failures)); then
  echo "linux desktop check: $failures failed"
  exit 1
fi
echo "linux desktop check: all passed"
