#!/usr/bin/env bash
# The shell host on a real X server, driven as a user drives it: the
# desktop folder shows its objects; a double click on a program object
# starts its program once; a folder opens in a window of its own, and
# opening it again brings that window back instead of a second one; a
# shadow starts its original's program; the applications folder shows the
# application directories; an object of a registered class library is
# created from the folder's popup menu, survives a restart of the host and
# opens its view; a drag between two of its windows moves an object, and a
# file dragged in from another X program lands in the folder.
# Screenshots go to the artifact directory.
#
# Run under scripts/xvfb-run-test (DISPLAY set, ZEQ_E2E_WM names the window
# manager or is empty).
#
#   wpshost_test.sh BIN_DIR HELPER_DIR ARTIFACT_DIR
set -uo pipefail
bin=$1
helpers=$2
art=$3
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
mkdir -p "$work/Desktop/Tools"

# A program that counts its starts.
cat >"$work/count.sh" <<EOF
#!/bin/sh
echo "\$1" >>"$work/count.log"
EOF
chmod +x "$work/count.sh"
cat >"$work/Desktop/recorder.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Recorder
Exec=$work/count.sh started %U
EOF
echo hello >"$work/Desktop/readme.txt"
ln -s "$work/Desktop/recorder.desktop" "$work/Desktop/Tools/Recorder link"
cp /usr/share/applications/debian-xterm.desktop "$work/share/applications/" 2>/dev/null
cat >"$work/home/applications/mine.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=My program
Exec=$work/count.sh mine
EOF

(cd "$helpers" && "$bin/wpshost" --register WpsTest WPSTESTCLS) || fail "the test class does not register"

start_host() {
  (cd "$helpers" && exec "$bin/wpshost") >"$work/host.log" 2>&1 &
  host=$!
  for _ in $(seq 100); do
    desk=$(xdotool search --onlyvisible --name '^Desktop$' 2>/dev/null | head -1)
    [ -n "$desk" ] && break
    sleep 0.1
  done
  [ -n "$desk" ] || fail "no desktop window"
  sleep 0.5
}
stop_host() {
  kill "$host" 2>/dev/null; wait "$host" 2>/dev/null; host=""
}
# Cell i of a folder window: 5 columns of 96 x 76 pels from the client's
# upper left corner (the icon's middle).
cell_x() { echo $(( 60 + 96 * ($1 % 5) )); }
cell_y() { echo $(( 54 + 76 * ($1 / 5) )); }
dblclick() {
  xdotool mousemove --window "$1" "$(cell_x "$2")" "$(cell_y "$2")" sleep 0.2 click --repeat 2 --delay 60 1
}
starts() { [ -f "$work/count.log" ] && wc -l <"$work/count.log" || echo 0; }
wait_starts() {
  for _ in $(seq 50); do [ "$(starts)" -ge "$1" ] && break; sleep 0.1; done
  sleep 0.5
}

start_host
import -window root "$art/wpshost-desktop-$variant.png"

# Desktop order: Applications, readme.txt, Recorder, Tools.
dblclick "$desk" 2
wait_starts 1
[ "$(starts)" = 1 ] || fail "a double click started the program $(starts) times"
grep -qx started "$work/count.log" || fail "the program did not get its arguments: $(cat "$work/count.log")"

dblclick "$desk" 3
for _ in $(seq 50); do tools=$(window Tools); [ -n "$tools" ] && break; sleep 0.1; done
[ -n "$tools" ] || fail "the folder did not open"
sleep 0.5
# Opening it again, as another program does (the request goes to the
# running host), brings the same window back.
"$bin/wpshost" --open "$work/Desktop/Tools" || fail "the running host did not take the request"
sleep 1
[ "$(window Tools | wc -l)" = 1 ] || fail "a second window for the same folder"

# The shadow in it starts its original's program.
dblclick "$tools" 0
wait_starts 2
[ "$(starts)" = 2 ] || fail "the shadow started the program $(starts - 1) times"

# A drag with mouse button 2 (X button 3) from the Tools window to empty
# space of the desktop window (the strip of it that Tools leaves free)
# moves the shadow there; both windows show the change.
xdotool mousemove --window "$tools" "$(cell_x 0)" "$(cell_y 0)" sleep 0.2 mousedown 3
for step in 1 2 3 4 5 6 7 8; do xdotool mousemove_relative -- 6 -1; sleep 0.05; done
for step in 1 2 3 4 5 6; do xdotool mousemove_relative -- 50 -8; sleep 0.1; done
xdotool mousemove 500 48 sleep 0.4
import -window root "$art/wpshost-dragging-$variant.png"
xdotool mouseup 3
sleep 1
[ -L "$work/Desktop/Recorder link" ] || fail "the drag did not move the shadow to the desktop"
[ -e "$work/Desktop/Tools/Recorder link" ] && fail "the shadow is still in Tools after a move"
import -window root "$art/wpshost-dragged-$variant.png"
[ "$(starts)" = 2 ] || fail "the drag started a program"

# A file dragged in from another X program (XDND) onto the Tools window is
# copied into that folder; the original stays.
echo outside >"$work/outside.txt"
out=$("$helpers/xdndsource" 5 text/uri-list 300 300 "file://$work/outside.txt" 2>&1) || fail "the XDND drop was not taken: $out"
sleep 1
[ -f "$work/Desktop/Tools/outside.txt" ] || fail "the dropped file is not in the folder ($out)"
[ -f "$work/outside.txt" ] || fail "the dropped file was moved away from the other program"

open_applications
apps=$apps_win
import -window root "$art/wpshost-applications-$variant.png"

# The folder's popup menu on empty space of the applications window:
# ~Create, its first class, which is the test class.
create_first_class "$apps"
grep -aq WpsTest "$work/objects.ini" || fail "no object of the test class in the profile"
import -window root "$art/wpshost-created-$variant.png"

# After a restart the object is still there and opens its view.
stop_host
start_host
dblclick "$desk" 0
for _ in $(seq 50); do apps=$(window Applications); [ -n "$apps" ] && break; sleep 0.1; done
[ -n "$apps" ] || fail "the applications folder did not open after the restart"
wait_still "$apps" || fail "the applications folder did not come to rest after the restart"
sleep 0.5
# Applications: My program, XTerm, then the test object.
dblclick "$apps" 2
for _ in $(seq 50); do view=$(window 'WPS Test'); [ -n "$view" ] && break; sleep 0.1; done
[ -n "$view" ] || fail "the created object did not open its view after a restart"
import -window root "$art/wpshost-view-$variant.png"
[ "$(starts)" = 2 ] || fail "opening folders and objects started a program"
echo "PASS ($variant)"
