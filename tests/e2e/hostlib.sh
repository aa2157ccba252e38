# Sourced by the shell host's end-to-end scripts, after they set $work (a
# private directory) and define fail: the host's files under $work, finding
# windows by title, and the folder popup menu's ~Create.

# The host's desktop, profile, application directories and runtime
# directory, all under $work.
host_environment() {
  export OS2_DRIVER=x11
  export OS2_WPS_DESKTOP=$work/Desktop
  export OS2_WPS_PROFILE=$work/objects.ini
  export XDG_DATA_HOME=$work/home
  export XDG_DATA_DIRS=$work/share
  export XDG_RUNTIME_DIR=$work/rt
  mkdir -p "$work/Desktop" "$work/home/applications" "$work/share/applications" "$work/rt"
  chmod 700 "$work/rt"
}

# entry FILE LINES: a desktop entry of an application with those lines.
entry() { printf '[Desktop Entry]\nType=Application\n%s\n' "$2" >"$1"; }

# start_host [NAME=VALUE...]: the shell host, with the extractor class
# registered and the environment given, and its applications folder open;
# $host is its process, $apps_win the folder's window. Needs $bin.
start_host() {
  (cd "$bin" && ./wpshost --register Wps2Zeq WPS2ZEQ) || fail "the extractor class does not register"
  (cd "$bin" && exec env "$@" ./wpshost) >"$work/host.log" 2>&1 &
  host=$!
  wait_window Desktop || fail "no desktop window"
  open_applications
}

# open_applications: the running host's applications folder, asked for
# from outside; $apps_win is its window.
open_applications() {
  "$bin/wpshost" --open "<WP_APPLICATIONS>" || fail "the running host did not take the request"
  wait_window Applications || fail "the applications folder did not open"
  apps_win=$(window Applications | head -1)
  sleep 0.8
}

# window TITLE: the ids of the shown windows of that title.
window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }

# wait_window TITLE: up to 10 s for a shown window of that title.
wait_window() {
  for _ in $(seq 100); do [ -n "$(window "$1")" ] && return 0; sleep 0.1; done
  return 1
}

# create_first_class WINDOW: ~Create with the first registered class, from
# the popup menu on empty space of a folder window.
create_first_class() {
  xdotool mousemove --window "$1" 400 300 click 3
  sleep 0.5
  xdotool key c
  sleep 0.3
  xdotool key Return
  sleep 1
}

# wait_still WINDOW: up to 5 s until the window's place and size have not
# changed for 0.3 s (a window manager may still be placing a new window,
# and a click computed on its old place lands elsewhere).
wait_still() {
  local last="" now="" same=0
  for _ in $(seq 50); do
    now=$(xdotool getwindowgeometry "$1" 2>/dev/null | tr -d '\n')
    if [ -n "$now" ] && [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ "$same" -ge 3 ] && return 0
    else
      same=0
    fi
    last=$now
    sleep 0.1
  done
  return 1
}
