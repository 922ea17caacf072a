# shellcheck shell=bash
# Headless Wayland session for tests: sway on the headless backend (one 1280x800 output, a plain
# #402010 background), XWayland, PipeWire, xdg-desktop-portal with the wlr and gtk backends, on a
# private session bus and a private 0700 runtime folder. sway refuses to run as root, so as root the
# session belongs to an unprivileged user made for it (VEMARIS_WAYLAND_USER); as anyone else it is
# that user's own. Every piece must start: wayland_up fails loudly otherwise.
#   . scripts/lib/wayland.sh; wayland_up; wayland_run CMD...; wayland_down
# wayland_backend_stop / wayland_backend_start take the portal's screenshot backend away and back.
# Everything is recorded by process id and stopped by it (with its children), never by name.
# Another shell (or a test) reaches a running session through VEMARIS_WAYLAND_DIR.
VEMARIS_WAYLAND_DIR=${VEMARIS_WAYLAND_DIR:-/tmp/vemaris-wayland.$$}
VEMARIS_WAYLAND_USER=${VEMARIS_WAYLAND_USER:-vemaris-wl}
_wl_ms() { date +%s%3N; }
_wl_wait() {  # _wl_wait SECONDS CMD... : poll every 50 ms
  local end=$(( $(_wl_ms) + $1 * 1000 )); shift
  until "$@" >/dev/null 2>&1; do (( $(_wl_ms) < end )) || return 1; sleep 0.05; done
}
_wl_fail() { echo "wayland: $*" >&2; return 1; }

# The session's user: as root a dedicated one, otherwise whoever runs this.
_wl_user() { if [ "$(id -u)" -eq 0 ]; then echo "$VEMARIS_WAYLAND_USER"; else id -un; fi; }

# The environment of every program of the session, one NAME=value a line (written by wayland_up).
wayland_env() { cat "$VEMARIS_WAYLAND_DIR/env"; }

# Runs CMD as the session's user with exactly the session's environment (exec'd, so $! of a
# background call is the program itself).
_wl_exec() {
  local -a env
  mapfile -t env < "$VEMARIS_WAYLAND_DIR/env"
  if [ "$(id -u)" -eq "$(id -u "$(_wl_user)")" ]; then
    exec env -i "${env[@]}" "$@"
  fi
  exec setpriv --reuid="$(_wl_user)" --regid="$(id -g "$(_wl_user)")" --init-groups env -i "${env[@]}" "$@"
}
wayland_run() { ( _wl_exec "$@" ); }

# Starts a daemon of the session in the background, its pid in NAME.pid and its output in NAME.log.
_wl_start() {
  local name=$1; shift
  rm -f "$VEMARIS_WAYLAND_DIR/$name.log" "$VEMARIS_WAYLAND_DIR/$name.pid"  # another user's, maybe
  ( _wl_exec "$@" ) >"$VEMARIS_WAYLAND_DIR/$name.log" 2>&1 &
  echo $! > "$VEMARIS_WAYLAND_DIR/$name.pid"
}
_wl_alive() { local s; s=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $s != Z* ]]; }
# Stops a process and, first, everything it started (sway's XWayland and swaybg, the bus's
# activated services), each by its id.
_wl_kill_tree() {
  local p=$1 c
  for c in $(ps -o pid= --ppid "$p" 2>/dev/null); do _wl_kill_tree "$c"; done
  kill "$p" 2>/dev/null || return 0
  _wl_wait 5 eval "! _wl_alive $p" || kill -KILL "$p" 2>/dev/null
  wait "$p" 2>/dev/null
  return 0
}
_wl_stop() {
  local f=$VEMARIS_WAYLAND_DIR/$1.pid p
  p=$(cat "$f" 2>/dev/null) || return 0
  _wl_kill_tree "$p"
  rm -f "$f"
}

_wl_bus() { wayland_run gdbus "$@"; }
_wl_portal_has() {  # _wl_portal_has INTERFACE : the portal answers that interface's version
  _wl_bus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method org.freedesktop.DBus.Properties.Get "$1" version
}

# Copies FILES... to a folder of the session that its user can read (it may not reach the
# build's), and prints that folder.
wayland_stage() {
  local s=$VEMARIS_WAYLAND_DIR/suite
  mkdir -p "$s" && cp "$@" "$s/" && chmod -R a+rX "$s" && echo "$s"
}
# The Wayland journeys' test program with what it needs from the build in BUILD_DIR, staged for
# the session's user; prints the command line (environment first) that runs it there.
wayland_journeys() {
  local s top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  s=$(wayland_stage "$1/tests/wayland_session_test" "$1/bin/Vemaris" "$1/bin/libkeytap.so" \
      "$top/scripts/lib/wayland.sh") || return 1
  echo "env VEMARIS_PROGRAM_DIR=$s VEMARIS_WAYLAND_SCRIPT=$s/wayland.sh $s/wayland_session_test"
}

wayland_backend_stop() {
  _wl_stop xdpw
  _wl_wait 5 eval "! _wl_bus call --session --dest org.freedesktop.impl.portal.desktop.wlr \
    --object-path /org/freedesktop/portal/desktop --method org.freedesktop.DBus.Peer.Ping" ||
    _wl_fail "the screenshot backend did not stop"
}
wayland_backend_start() {
  _wl_start xdpw /usr/libexec/xdg-desktop-portal-wlr -l ERROR
  _wl_wait 15 _wl_bus call --session --dest org.freedesktop.impl.portal.desktop.wlr \
    --object-path /org/freedesktop/portal/desktop --method org.freedesktop.DBus.Peer.Ping ||
    { cat "$VEMARIS_WAYLAND_DIR/xdpw.log" >&2; _wl_fail "xdg-desktop-portal-wlr did not start"; }
}

wayland_up() {
  local d=$VEMARIS_WAYLAND_DIR user f out sock
  for f in sway swaybg grim Xwayland pipewire dbus-daemon gdbus setpriv xdpyinfo \
           /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-wlr /usr/libexec/xdg-desktop-portal-gtk; do
    command -v "$f" >/dev/null 2>&1 || _wl_fail "$f is missing (scripts/install-deps)" || return 1
  done
  user=$(_wl_user)
  if ! id "$user" >/dev/null 2>&1; then
    useradd -m -s /bin/bash "$user" || _wl_fail "could not create the user $user" || return 1
  fi
  # The folder belongs to the session's user; the runtime folder inside it is private to it.
  mkdir -p "$d" && chmod 0755 "$d" || return 1
  mkdir -p "$d/run" "$d/tmp" && chmod 0700 "$d/run" "$d/tmp" && chown "$user:" "$d/run" "$d/tmp" || return 1
  chown "$user:" "$d"
  # The wlr backend always writes its pictures here: a file left by an earlier run is not ours.
  rm -f /tmp/out.png
  printf '%s\n' 'output * bg #402010 solid_color' 'output HEADLESS-1 resolution 1280x800' 'xwayland enable' \
    > "$d/sway.conf"
  {
    echo "HOME=$(getent passwd "$user" | cut -d: -f6)"
    echo "USER=$user"
    echo "LOGNAME=$user"
    echo "PATH=/usr/local/bin:/usr/bin:/bin"
    echo "LANG=C.UTF-8"
    echo "TMPDIR=$d/tmp"
    echo "XDG_RUNTIME_DIR=$d/run"
    echo "XDG_SESSION_TYPE=wayland"
    echo "XDG_CURRENT_DESKTOP=sway"
    echo "NO_AT_BRIDGE=1"
    echo "XDG_DATA_HOME=$d/data"
  } > "$d/env"
  # The bus would start the screenshot backend again for the portal once it is stopped: here it
  # runs only when started, so a stopped backend stays stopped.
  mkdir -p "$d/data/dbus-1/services"
  printf '%s\n' '[D-BUS Service]' 'Name=org.freedesktop.impl.portal.desktop.wlr' 'Exec=/bin/false' \
    > "$d/data/dbus-1/services/org.freedesktop.impl.portal.desktop.wlr.service"
  chown -R "$user:" "$d/data"

  # The bus first, so nothing below finds or spawns another.
  out=$(wayland_run dbus-daemon --session --fork --print-address=1 --print-pid=1) ||
    _wl_fail "the session bus did not start" || return 1
  echo "DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$out")" >> "$d/env"
  sed -n 2p <<<"$out" > "$d/dbus.pid"

  _wl_start pipewire pipewire
  _wl_wait 15 test -S "$d/run/pipewire-0" || { cat "$d/pipewire.log" >&2; _wl_fail "pipewire did not start"; return 1; }

  # Nothing else on the headless backend's input or GPU: pixman renders, no devices are looked for.
  printf '%s\n' WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 >> "$d/env"
  _wl_start sway sway -c "$d/sway.conf"
  _wl_wait 20 eval "ls $d/run/wayland-? && ls $d/run/sway-ipc.*.sock" ||
    { cat "$d/sway.log" >&2; _wl_fail "sway did not start"; return 1; }
  sock=$(ls "$d"/run/wayland-? | head -1)
  echo "WAYLAND_DISPLAY=$(basename "$sock")" >> "$d/env"
  echo "SWAYSOCK=$(ls "$d"/run/sway-ipc.*.sock | head -1)" >> "$d/env"

  # XWayland starts with the first X client; sway hands its display to what it starts.
  wayland_run swaymsg exec "echo \$DISPLAY > $d/run/x-display" >/dev/null ||
    { cat "$d/sway.log" >&2; _wl_fail "swaymsg could not reach sway"; return 1; }
  _wl_wait 10 test -s "$d/run/x-display" || _wl_fail "sway reported no XWayland display" || return 1
  echo "DISPLAY=$(cat "$d/run/x-display")" >> "$d/env"
  _wl_wait 20 wayland_run xdpyinfo || { cat "$d/sway.log" >&2; _wl_fail "XWayland did not answer"; return 1; }

  wayland_backend_start || return 1
  _wl_start xdpg /usr/libexec/xdg-desktop-portal-gtk
  _wl_wait 15 _wl_bus call --session --dest org.freedesktop.impl.portal.desktop.gtk \
    --object-path /org/freedesktop/portal/desktop --method org.freedesktop.DBus.Peer.Ping ||
    { cat "$d/xdpg.log" >&2; _wl_fail "xdg-desktop-portal-gtk did not start"; return 1; }
  _wl_start xdp /usr/libexec/xdg-desktop-portal -r
  _wl_wait 20 _wl_portal_has org.freedesktop.portal.Screenshot ||
    { cat "$d/xdp.log" >&2; _wl_fail "xdg-desktop-portal offers no Screenshot"; return 1; }
  printf '%s\n' VEMARIS_TEST_WAYLAND=1 "VEMARIS_WAYLAND_DIR=$d" >> "$d/env"
  export VEMARIS_WAYLAND_DIR
  echo "wayland: up as $user on $(grep ^WAYLAND_DISPLAY= "$d/env" | cut -d= -f2)," \
       "XWayland $(grep ^DISPLAY= "$d/env" | cut -d= -f2) ($d)"
}

# The processes the session's pieces started on their own (XWayland, swaybg, the bus's activated
# services) leave their parents: they are known by the runtime folder their environment names.
_wl_strays() {
  local p
  for p in $(ps -u "$(_wl_user)" -o pid= 2>/dev/null); do
    tr '\0' '\n' 2>/dev/null < "/proc/$p/environ" | grep -qxF "XDG_RUNTIME_DIR=$VEMARIS_WAYLAND_DIR/run" && echo "$p"
  done
}
wayland_down() {
  local f p
  for f in xdp xdpg xdpw sway pipewire dbus; do _wl_stop "$f"; done
  for p in $(_wl_strays); do _wl_kill_tree "$p"; done
  return 0
}
