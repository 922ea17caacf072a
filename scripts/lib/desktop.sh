# Headless test desktop: Xvfb, openbox, a tray host (tint2), a D-Bus session bus,
# CUPS with a PDF printer as default, and a PulseAudio null sink.
# Source it, then: desktop_up; ...; desktop_down. Everything is started as a child of
# this shell (or recorded by pid) and stopped by pid, never by name.
VEMARIS_DESKTOP_DIR=${VEMARIS_DESKTOP_DIR:-/tmp/vemaris-desktop.$$}
_dt_ms() { date +%s%3N; }
_dt_wait() {  # _dt_wait SECONDS CMD... : poll every 50 ms
  local end=$(( $(_dt_ms) + $1 * 1000 )); shift
  until "$@" >/dev/null 2>&1; do (( $(_dt_ms) < end )) || return 1; sleep 0.05; done
}
_dt_wm_ready() {
  local w; w=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '/window id/{print $NF}')
  [[ -n $w ]] && xprop -id "$w" _NET_WM_NAME | grep -q Openbox
}
_dt_cups_ready() { lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }
_dt_free_display() {
  local n=99
  while [[ -e /tmp/.X$n-lock ]]; do
    if ! kill -0 "$(tr -d ' ' </tmp/.X$n-lock)" 2>/dev/null; then
      rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"; break
    fi
    n=$((n + 1))
  done
  echo ":$n"
}

# The IPA fonts stand in for the Windows faces the stamp and dialogs name.
_dt_font_aliases() {
  mkdir -p "$(dirname "$1")"
  local a=""
  a+="$(printf '<alias binding="same"><family>%s</family><prefer><family>%s</family></prefer></alias>' \
        'ＭＳ ゴシック' IPAGothic 'ＭＳ Ｐゴシック' IPAPGothic 'ＭＳ 明朝' IPAMincho 'ＭＳ Ｐ明朝' IPAPMincho)"
  printf '%s\n' '<?xml version="1.0"?>' '<!DOCTYPE fontconfig SYSTEM "fonts.dtd">' \
    "<fontconfig>$a</fontconfig>" > "$1"
}

desktop_up() {
  local d=$VEMARIS_DESKTOP_DIR
  mkdir -p "$d" && chmod 700 "$d"
  export DISPLAY; DISPLAY=$(_dt_free_display)
  sed '/<keybind key="A-Print">/,/<\/keybind>/d; /<keybind key="Print">/,/<\/keybind>/d' \
      /etc/xdg/openbox/rc.xml > "$d/openbox-rc.xml"
  printf '%s\n' 'panel_items = S' 'panel_position = bottom right horizontal' 'panel_size = 160 30' \
      'systray_padding = 2 2 2' 'systray_icon_size = 24' > "$d/tint2rc"

  Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$d/xvfb.log" 2>&1 &
  echo $! > "$d/xvfb.pid"
  _dt_wait 15 xdpyinfo || { cat "$d/xvfb.log"; return 1; }
  setxkbmap -option srvrkeys:none

  # The folders before the bus: it reads its activation files from $XDG_DATA_HOME/dbus-1/services
  # as it starts, so a bus started earlier would never find the program's entry.
  export XDG_RUNTIME_DIR="$d/run" XDG_DATA_HOME="$d/data" XDG_CONFIG_HOME="$d/config"
  export XDG_CACHE_HOME="$d/cache"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
  mkdir -p "$XDG_DATA_HOME/dbus-1/services" "$XDG_CONFIG_HOME/autostart" "$XDG_CACHE_HOME"
  _dt_font_aliases "$XDG_CONFIG_HOME/fontconfig/fonts.conf"

  # Session bus next, so nothing started below spawns a stray one.
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 1
  export DBUS_SESSION_BUS_ADDRESS; DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$out")
  sed -n 2p <<<"$out" > "$d/dbus.pid"

  openbox --config-file "$d/openbox-rc.xml" >"$d/openbox.log" 2>&1 &
  echo $! > "$d/openbox.pid"
  _dt_wait 15 _dt_wm_ready || { cat "$d/openbox.log"; return 1; }
  tint2 -c "$d/tint2rc" >"$d/tint2.log" 2>&1 &
  echo $! > "$d/tint2.pid"
  _dt_wait 15 grep -q 'systray started' "$d/tint2.log" || { cat "$d/tint2.log"; return 1; }

  if command -v pulseaudio >/dev/null 2>&1; then
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
      --log-target=stderr --log-level=error \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native" \
      --load="module-null-sink sink_name=nullsink" --load="module-always-sink" \
      >"$d/pulse.log" 2>&1 &
    echo $! > "$d/pulse.pid"
    _dt_wait 20 pactl info || echo "desktop: pulseaudio did not start (sound tests will skip)" >&2
  fi

  if command -v cupsd >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
    export VEMARIS_PDF_DIR="$d/pdf"
    mkdir -p "$VEMARIS_PDF_DIR"; chmod 777 "$VEMARIS_PDF_DIR"
    if ! _dt_cups_ready; then
      sed -i "s|^Out .*|Out $VEMARIS_PDF_DIR|" /etc/cups/cups-pdf.conf
      cupsd -f >"$d/cupsd.log" 2>&1 &
      echo $! > "$d/cupsd.pid"
      _dt_wait 20 _dt_cups_ready || { cat "$d/cupsd.log"; return 1; }
    fi
    lpadmin -p PDF -E -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null || true
    lpadmin -d PDF 2>/dev/null || true
  fi
  export VEMARIS_TEST_DESKTOP=1
  echo "desktop: up on $DISPLAY ($d)"
}

_dt_alive() { local s; s=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $s != Z* ]]; }
desktop_down() {
  local d=$VEMARIS_DESKTOP_DIR f p
  for f in cupsd pulse tint2 openbox dbus xvfb; do
    p=$(cat "$d/$f.pid" 2>/dev/null) || continue
    kill "$p" 2>/dev/null
    _dt_wait 5 eval "! _dt_alive $p" || kill -KILL "$p" 2>/dev/null
    wait "$p" 2>/dev/null
    rm -f "$d/$f.pid"
  done
  return 0
}
