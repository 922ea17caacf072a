# Headless test desktop: Xvfb, openbox, a tray host (tint2), a D-Bus session bus,
# a private CUPS with a PDF printer as default, and a PulseAudio null sink. Every service must
# start: desktop_up fails loudly otherwise, since the tests that need one would prove nothing.
# Source it, then: desktop_up [WIDTHxHEIGHT]; ...; desktop_down. The screen is 1920x1080 unless
# told; desktop_monitors then splits a 3200x1200 one into the two monitors of the monitor tests.
# Everything is started as a child of this shell (or recorded by pid) and stopped by pid,
# never by name.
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
# The first display number with no server: a lock whose process is gone is cleared, if this user
# may (kill -0 cannot tell, since another user's server refuses the signal, so ps decides).
_dt_free_display() {
  local n=99
  while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do
    if ! ps -p "$(tr -d ' ' </tmp/.X$n-lock 2>/dev/null)" >/dev/null 2>&1 &&
       rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n" 2>/dev/null &&
       [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
      break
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

# CUPS of the desktop's own: a scheduler on a socket in the desktop folder, with its
# configuration, spool, logs and programs there too, so neither root nor /etc is needed. Its one
# printer, PDF, turns each job into <title>-job_<id>.pdf in $VEMARIS_PDF_DIR through the backend
# below (cups-pdf reads its settings from /etc/cups only, so it cannot serve a private desktop).
_dt_cups_ready() { lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }
_dt_cups_backend() {
  cat <<'EOF'
#!/bin/sh
# Test PDF printer: the job's PostScript becomes <title>-job_<id>.pdf in the folder the device
# URI names (vemaris-pdf:/some/folder), whole or not at all.
if [ $# -eq 0 ]; then
  echo 'direct vemaris-pdf "Unknown" "Vemaris test PDF printer"'
  exit 0
fi
umask 022
out=${DEVICE_URI#*:}
title=$(printf '%s' "$3" | tr -c 'A-Za-z0-9._-' '_')
part="$out/.job_$1.part"
if [ $# -ge 6 ]; then in=$6; else in=-; fi
if ! gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sOutputFile="$part" "$in" >&2; then
  rm -f "$part"
  echo "ERROR: ghostscript could not make the PDF" >&2
  exit 1
fi
mv "$part" "$out/${title:-untitled}-job_$1.pdf"
EOF
}
_dt_cups_up() {
  local d=$VEMARIS_DESKTOP_DIR c=$VEMARIS_DESKTOP_DIR/cups user group sys
  local f
  for f in cupsd lpadmin lpstat gs; do
    command -v "$f" >/dev/null 2>&1 || { echo "desktop: $f is missing (scripts/install-deps)" >&2; return 1; }
  done
  mkdir -p "$c"/{etc/ppd,spool/tmp,log,cache,state,bin/backend} "$d/pdf"
  # The scheduler's own programs from the system, the backend ours. As root, jobs run as lp,
  # which must reach the spool and the output folder.
  for f in filter daemon monitor notifier; do ln -sfn "/usr/lib/cups/$f" "$c/bin/$f"; done
  _dt_cups_backend > "$c/bin/backend/vemaris-pdf"
  chmod 0755 "$c/bin/backend/vemaris-pdf" "$c" "$c/bin" "$c/bin/backend"
  if [ "$(id -u)" -eq 0 ]; then
    user=lp group=lp sys=root
    chmod 0711 "$d"
  else
    user=$(id -un) group=$(id -gn) sys=$(id -gn)
  fi
  chmod 0777 "$d/pdf"
  cat > "$c/cups-files.conf" <<EOF
User $user
Group $group
SystemGroup $sys
ServerRoot $c/etc
ServerBin $c/bin
RequestRoot $c/spool
TempDir $c/spool/tmp
CacheDir $c/cache
StateDir $c/state
ServerKeychain $c/etc/ssl
AccessLog $c/log/access_log
ErrorLog $c/log/error_log
PageLog $c/log/page_log
FileDevice No
EOF
  cat > "$c/cupsd.conf" <<EOF
Listen $d/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
  export CUPS_SERVER="$d/cups.sock"
  cupsd -f -c "$c/cupsd.conf" -s "$c/cups-files.conf" >"$d/cupsd.log" 2>&1 &
  echo $! > "$d/cupsd.pid"
  _dt_wait 20 _dt_cups_ready || { cat "$d/cupsd.log" "$c/log/error_log" >&2; return 1; }
  export VEMARIS_PDF_DIR="$d/pdf"
  # The cups-pdf driver's PPD, so the filters prepare pages as they would for cups-pdf.
  { lpadmin -p PDF -E -v "vemaris-pdf:$VEMARIS_PDF_DIR" -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd &&
    lpadmin -d PDF; } >"$c/log/lpadmin.log" 2>&1 ||
    { echo "desktop: the PDF printer could not be set up" >&2; cat "$c/log/lpadmin.log" "$c/log/error_log" >&2; return 1; }
}

# Two RandR monitors on a 3200x1200 root: the primary (1920 x 1200) at +1280+0, which takes the
# server's one output, and a second (1280 x 1024) at 0,176. -noreset keeps them for the session.
desktop_monitors() {
  xrandr --setmonitor '*P' 1920/508x1200/318+1280+0 screen &&
    xrandr --setmonitor S 1280/338x1024/270+0+176 none &&
    [ "$(xrandr --listmonitors | head -1)" = "Monitors: 2" ] || { xrandr --listmonitors >&2; return 1; }
}

desktop_up() {
  local d=$VEMARIS_DESKTOP_DIR size=${1:-1920x1080}
  [[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "desktop: screen size $size is not WIDTHxHEIGHT" >&2; return 1; }
  mkdir -p "$d" && chmod 700 "$d"
  export DISPLAY; DISPLAY=$(_dt_free_display)
  sed '/<keybind key="A-Print">/,/<\/keybind>/d; /<keybind key="Print">/,/<\/keybind>/d' \
      /etc/xdg/openbox/rc.xml > "$d/openbox-rc.xml"
  printf '%s\n' 'panel_items = S' 'panel_position = bottom right horizontal' 'panel_size = 160 30' \
      'systray_padding = 2 2 2' 'systray_icon_size = 24' > "$d/tint2rc"

  Xvfb "$DISPLAY" -screen 0 "${size}x24" -nolisten tcp -noreset >"$d/xvfb.log" 2>&1 &
  echo $! > "$d/xvfb.pid"
  _dt_wait 15 xdpyinfo || { cat "$d/xvfb.log"; return 1; }
  # Another server on the same number would answer too: the display's lock must name ours.
  [[ $(tr -d ' ' </tmp/.X${DISPLAY#:}-lock) == "$(cat "$d/xvfb.pid")" ]] ||
    { echo "desktop: $DISPLAY belongs to another server" >&2; cat "$d/xvfb.log" >&2; return 1; }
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

  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --log-target=stderr --log-level=error \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$XDG_RUNTIME_DIR/pulse/native" \
    --load="module-null-sink sink_name=nullsink" --load="module-always-sink" \
    >"$d/pulse.log" 2>&1 &
  echo $! > "$d/pulse.pid"
  _dt_wait 20 pactl info || { echo "desktop: pulseaudio did not start" >&2; cat "$d/pulse.log" >&2; return 1; }

  _dt_cups_up || return 1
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
