#!/usr/bin/env bash
# mivo-config on an X11 desktop (Xvfb with a compositing manager) with the simulated mouse: a
# silent start stays hidden, a second copy makes it show its window and ends with status 0, and a
# click on Apply sends the eight reports with their pauses. Then, in two real tray hosts (trayer,
# GTK-based, and tint2 under openbox), the icon is at least 16x16 and its menu's first command shows
# the window; a screenshot of each panel is left in the build folder (tray-<host>.png). The same
# in trayer started after the program, as at login when the panel comes up late. Last, on a
# private session bus with a test watcher (and no tray), the icon registers there, and the host's
# Activate shows the window and its ContextMenu opens the menu at the point it gives.
# Argument: the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/default}")

if [[ "${2:-}" != "--inside" ]]; then
  tools/deps.sh desktop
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
bus_pid=
cleanup() {
  [[ -n $first ]] && kill "$first" 2>/dev/null
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null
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

# tray_host_check [--late] NAME CLASS CMD...: mivo-config's icon in the tray host started by CMD,
# once the host's panel (a window of CLASS) is there; with --late the program starts first, and
# the host once the program has found no tray.
tray_icon() { xdotool search --onlyvisible --class '^KorvexMivoTray$' 2>/dev/null | head -1; }
tray_menu() { xdotool search --onlyvisible --class '^KorvexMivoMenu$' 2>/dev/null | head -1; }
tray_host_check() {
  local late= icon menu
  if [[ $1 == --late ]]; then
    late=1
    shift
  fi
  local name=$1 class=$2
  local label=$name${late:+ started late} run=$name${late:+-late}
  shift 2
  echo "== the tray icon in $label"
  if ! command -v "$name" >/dev/null; then
    fail "$name: not installed (tools/deps.sh installs it)"
    return
  fi
  start_host() {
    "$@" >"$app/$run.log" 2>&1 &
    hosts+=($!)
    poll 20 eval 'xdotool search --class "^$class\$" >/dev/null' || fail "$label: no panel within 20 s"
  }
  # No session bus here: the icon is the XEmbed one.
  start_app() {
    env -u DBUS_SESSION_BUS_ADDRESS "$app/mivo-config" --simulate --log "$app/events-$run.log" silent &
    first=$!
  }
  if [[ -n $late ]]; then
    start_app
    poll 20 grep -sqE '^[0-9]+ x11\.tray-none ' "$app/events-$run.log" || fail "$label: the program did not look for a tray"
    start_host "$@"
  else
    start_host "$@"
    sleep 1  # the panel takes the tray selection
    start_app
  fi
  if ! poll 20 eval '[[ -n $(tray_icon) ]]'; then
    fail "$label: no icon window within 20 s"
  else
    icon=$(tray_icon)
    sleep 1  # the host settles the icon's size
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    echo "$label: icon at $X,$Y size ${WIDTH}x$HEIGHT"
    ((WIDTH >= 16 && HEIGHT >= 16)) || fail "$label: icon ${WIDTH}x$HEIGHT, expected at least 16x16"
    import -window root "$build/tray-$run.png" 2>/dev/null || true
    ! has_main_window || fail "$label: the main window is visible before the menu's show command"
    # A left click opens the menu; its first row (a frame line above it, three lines and the
    # bottom frame line below the two rows) is "show".
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    if ! poll 10 eval '[[ -n $(tray_menu) ]]'; then
      fail "$label: no menu after a click on the icon"
    else
      menu=$(tray_menu)
      eval "$(xdotool getwindowgeometry --shell "$menu")"
      xdotool mousemove $((X + 30)) $((Y + 1 + (HEIGHT - 5) / 4)) click 1 mousemove 2 2
      poll 10 has_main_window || fail "$label: the menu's show command did not show the main window"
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
tray_host_check --late trayer trayer trayer --edge bottom --align right --widthtype request --height 24 --transparent false

echo "== the tray icon on a private session bus with a test watcher"
item_call() {  # item_call SERVICE METHOD ARGS...: a call on the item; its reply printed
  dbus-send --session --print-reply --reply-timeout=5000 --dest="$1" /StatusNotifierItem "$2" "${@:3}"
}
{ read -r address; read -r bus_pid; } < <(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$address
"$build/bin/mivo_test_watcher" >"$app/watcher.log" 2>&1 &
hosts+=($!)
watcher_says() { grep -q "$1" "$app/watcher.log" 2>/dev/null; }
if ! poll 10 watcher_says '^ready'; then
  fail "test watcher: not ready within 10 s ($(cat "$app/watcher.log"))"
else
  "$app/mivo-config" --simulate --log "$app/events-bus.log" silent &
  first=$!
  if ! poll 20 watcher_says '^registered '; then
    fail "session bus: the icon did not register within 20 s"
  else
    service=$(awk '/^registered /{print $2; exit}' "$app/watcher.log")
    echo "registered: $service"
    title=$(item_call "$service" org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem string:Title |
      sed -n 's/.*string "\(.*\)"/\1/p')
    echo "title: $title"
    [[ $title == "岚隼 米沃" ]] || fail "session bus: title '$title', expected 岚隼 米沃"
    ! has_main_window || fail "session bus: the main window is visible before Activate"
    item_call "$service" org.kde.StatusNotifierItem.Activate int32:0 int32:0 >/dev/null ||
      fail "session bus: Activate failed"
    poll 10 has_main_window || fail "session bus: Activate did not show the main window"
    item_call "$service" org.kde.StatusNotifierItem.ContextMenu int32:700 int32:400 >/dev/null ||
      fail "session bus: ContextMenu failed"
    if ! poll 10 eval '[[ -n $(tray_menu) ]]'; then
      fail "session bus: no menu after ContextMenu"
    else
      eval "$(xdotool getwindowgeometry --shell "$(tray_menu)")"
      echo "menu at $X,$Y size ${WIDTH}x$HEIGHT"
      # Its bottom-right corner at the host's point, as at the cursor on the XEmbed icon.
      ((X + WIDTH == 700 && Y + HEIGHT == 400)) || fail "session bus: the menu is not at the point 700,400"
      xdotool key Escape
    fi
  fi
fi
kill "$first" "${hosts[@]}" 2>/dev/null || true
wait "$first" "${hosts[@]}" 2>/dev/null || true
first=
hosts=()

if ((failures)); then
  echo "linux desktop check: $failures failed"
  exit 1
fi
echo "linux desktop check: all passed"
