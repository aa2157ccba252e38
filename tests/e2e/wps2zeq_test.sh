#!/usr/bin/env bash
# The extractor class library in the real shell host on a real X server:
# registered by module name, an extractor object created from the
# applications folder's popup menu, its window "WPS 2 Zeq" opened by a
# double click and brought back (not doubled) by a second one, and its
# popup menu's "~WPS 2 Zeq" item chosen by its mnemonic. Screenshots go to
# the artifact directory.
#
#   wps2zeq_test.sh BIN_DIR ARTIFACT_DIR
set -uo pipefail
bin=$1
art=$2
variant=${ZEQ_E2E_WM:-bare}
command -v xdotool >/dev/null || { echo "xdotool is not installed; skipped"; exit 77; }

work=$(mktemp -d)
host=""
cleanup() {
  [ -n "$host" ] && { kill "$host" 2>/dev/null; wait "$host" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/host.log" ] && sed 's/^/  host: /' "$work/host.log"; exit 1; }

. "$(dirname "$0")/hostlib.sh"
host_environment
entry "$work/home/applications/mine.desktop" $'Name=My program\nExec=true'
start_host
apps=$apps_win

# ~Create with the first (only) registered class.
create_first_class "$apps"
grep -aq Wps2Zeq "$work/objects.ini" || fail "no extractor object in the profile"
# It shows its class's icon (a yellow box of program cards), not the
# picture of an abstract object of no icon (a green diamond).
eval "$(xdotool getwindowgeometry --shell "$apps")"
import -window root "$work/icon.png"
yellow=$(convert "$work/icon.png" -crop "48x44+$((X + 132))+$((Y + 30))" +repage -format %c histogram:info:- |
  awk 'tolower($0) ~ /#e0c000/ { n += $1 } END { print n + 0 }')
[ "$yellow" -gt 100 ] || fail "the extractor object is not shown with its icon ($yellow pels of it)"

# Applications: My program, then the extractor (cell 1).
xdotool mousemove --window "$apps" 156 54 sleep 0.2 click --repeat 2 --delay 60 1
for _ in $(seq 50); do view=$(window 'WPS 2 Zeq'); [ -n "$view" ] && break; sleep 0.1; done
[ -n "$view" ] || fail "the extractor window did not open"
sleep 0.8
import -window root "$art/wps2zeq-window-$variant.png"

# A second double click brings the same window back.
xdotool mousemove --window "$apps" 156 54 sleep 0.2 click --repeat 2 --delay 60 1
sleep 1
[ "$(window 'WPS 2 Zeq' | wc -l)" = 1 ] || fail "a second extractor window"

# Closed with Alt+F4 (bare the frame's own key, under a window manager
# the manager's Close), it opens again from the object's popup menu item
# (mnemonic W).
if [ "$variant" = bare ]; then
  xdotool key --window "$view" alt+F4
else
  # The real key, which the manager takes for itself.
  xdotool windowactivate --sync "$view" 2>/dev/null
  sleep 0.3
  xdotool key alt+F4
fi
for _ in $(seq 100); do [ -z "$(window 'WPS 2 Zeq')" ] && break; sleep 0.1; done
[ -z "$(window 'WPS 2 Zeq')" ] || fail "the extractor window did not close"
kill -0 "$host" 2>/dev/null || fail "the host ended on Alt+F4"
[ -n "$(window Applications)" ] || fail "Alt+F4 closed the applications folder too"
xdotool mousemove --window "$apps" 156 54 sleep 0.2 click 3
sleep 0.5
import -window root "$art/wps2zeq-popup-$variant.png"
xdotool key w
for _ in $(seq 50); do view=$(window 'WPS 2 Zeq'); [ -n "$view" ] && break; sleep 0.1; done
[ -n "$view" ] || fail "~WPS 2 Zeq did not open the extractor window"
kill -0 "$host" 2>/dev/null || fail "the host ended"
echo "PASS ($variant)"
