# Sourced by the run and test scripts: makes sure the Debian packages the project needs are
# installed. As root it installs what is missing with apt-get; otherwise it prints the exact
# command to run and stops.

VINTARO_BUILD_PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev \
qt6-wayland qt6-translations-l10n libgl-dev libxcb1-dev zlib1g-dev libpng-dev libjpeg-dev fonts-wine \
fonts-liberation"
VINTARO_X_PACKAGES="xvfb xauth xdotool x11-utils imagemagick openbox xcompmgr sway xwayland \
grim wtype python3"
VINTARO_TEST_PACKAGES="googletest libgtest-dev libgmock-dev libbenchmark-dev clang clang-format libclang-rt-14-dev libjpeg-turbo-progs desktop-file-utils appstream librsvg2-bin debhelper dpkg-dev lintian \
dbus-daemon dbus-bin at-spi2-core python3-pyatspi"

vintaro_missing_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
  done
  echo "${missing[*]}"
}

vintaro_require_packages() {
  local missing
  missing=$(vintaro_missing_packages "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || { echo "apt-get update failed" >&2; exit 1; }
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing >/dev/null \
      || { echo "apt-get install failed for: $missing" >&2; exit 1; }
  else
    echo "These Debian packages are missing. Install them, then run this again:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    exit 1
  fi
}

# Starts a virtual X display with a small window manager when there is no display, and sets
# DISPLAY. VINTARO_XVFB_PID and VINTARO_WM_PID name what to stop afterwards; what the two print
# goes to VINTARO_DISPLAY_LOG (nowhere by default). Waits until the window manager has taken the
# screen (windows mapped before may never be exposed), up to VINTARO_DISPLAY_WAIT seconds (30),
# and fails when it never does.
vintaro_start_virtual_display() {
  local n log=${VINTARO_DISPLAY_LOG:-/dev/null} deadline
  for n in $(seq 90 130); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || break
  done
  # -noreset: the server would otherwise reset, refusing connections for a moment, each time
  # its last client (xdpyinfo, say) leaves.
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp -noreset >>"$log" 2>&1 &
  VINTARO_XVFB_PID=$!
  export DISPLAY=":$n"
  deadline=$((SECONDS + ${VINTARO_DISPLAY_WAIT:-30}))
  until xdpyinfo >/dev/null 2>&1; do
    if ! kill -0 "$VINTARO_XVFB_PID" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "The virtual display :$n did not start" >&2
      return 1
    fi
    sleep 0.1
  done
  openbox >>"$log" 2>&1 &
  VINTARO_WM_PID=$!
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if ! kill -0 "$VINTARO_WM_PID" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "The window manager did not start on :$n" >&2
      return 1
    fi
    sleep 0.1
  done
}

vintaro_stop_virtual_display() {
  [ -n "${VINTARO_WM_PID:-}" ] && kill "$VINTARO_WM_PID" 2>/dev/null
  [ -n "${VINTARO_XVFB_PID:-}" ] && kill "$VINTARO_XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  return 0
}

# Starts sway's headless compositor (1280 x 800, desktop colour #204060) for a Wayland test or
# benchmark, and exports XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK. sway refuses to run as
# root: then it runs as nobody, and VINTARO_SWAY_USER holds the command prefix that runs a
# program as that user too (empty otherwise). What that user reads and writes lies in
# VINTARO_SWAY_SCRATCH under /tmp, which it can reach wherever the tree lies. sway's output goes
# to VINTARO_SWAY_LOG (nowhere by default). Fails, after printing that output, when sway does
# not come up within VINTARO_DISPLAY_WAIT seconds (30).
vintaro_start_headless_sway() {
  local log=${VINTARO_SWAY_LOG:-/dev/null} deadline
  VINTARO_SWAY_SCRATCH=$(mktemp -d /tmp/vintaro-sway.XXXXXX)
  chmod 755 "$VINTARO_SWAY_SCRATCH"
  mkdir -p "$VINTARO_SWAY_SCRATCH/run" "$VINTARO_SWAY_SCRATCH/home"
  VINTARO_SWAY_USER=()
  if [ "$(id -u)" = 0 ]; then
    chown 65534:65534 "$VINTARO_SWAY_SCRATCH/run" "$VINTARO_SWAY_SCRATCH/home"
    VINTARO_SWAY_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  fi
  chmod 700 "$VINTARO_SWAY_SCRATCH/run"
  printf '%s\n' 'output HEADLESS-1 resolution 1280x800 position 0 0 background #204060 solid_color' \
    'default_border none' 'focus_follows_mouse no' >"$VINTARO_SWAY_SCRATCH/sway.config"
  chmod 644 "$VINTARO_SWAY_SCRATCH/sway.config"
  export XDG_RUNTIME_DIR="$VINTARO_SWAY_SCRATCH/run"
  unset WAYLAND_DISPLAY SWAYSOCK
  (unset DISPLAY
   HOME="$VINTARO_SWAY_SCRATCH/home" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
     WLR_RENDERER=pixman exec "${VINTARO_SWAY_USER[@]}" sway -c "$VINTARO_SWAY_SCRATCH/sway.config") \
    >"$log" 2>&1 </dev/null &
  VINTARO_SWAY_PID=$!
  # sway names its sockets itself: wayland-N and sway-ipc.*.sock in its runtime folder.
  deadline=$((SECONDS + ${VINTARO_DISPLAY_WAIT:-30}))
  until compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" >/dev/null &&
    compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" >/dev/null; do
    if ! kill -0 "$VINTARO_SWAY_PID" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      [ "$log" != /dev/null ] && cat "$log" >&2
      echo "sway did not start" >&2
      return 1
    fi
    sleep 0.1
  done
  WAYLAND_DISPLAY=$(basename "$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" | head -n 1)")
  SWAYSOCK=$(compgen -G "$XDG_RUNTIME_DIR/sway-ipc.*.sock" | head -n 1)
  export WAYLAND_DISPLAY SWAYSOCK
}

vintaro_stop_headless_sway() {
  [ -n "${VINTARO_SWAY_PID:-}" ] && kill "$VINTARO_SWAY_PID" 2>/dev/null && wait "$VINTARO_SWAY_PID" 2>/dev/null
  [ -n "${VINTARO_SWAY_SCRATCH:-}" ] && rm -rf "$VINTARO_SWAY_SCRATCH"
  return 0
}

# The X display sway's XWayland serves (":N"), as sway gives it to the programs it starts;
# fails while sway has none. Asked of sway itself: a display number that appears in /tmp/.X11-unix
# may be another server's, freed and taken again while tests run side by side.
vintaro_sway_x11_display() {
  local file="$XDG_RUNTIME_DIR/x11-display" deadline=$((SECONDS + ${VINTARO_DISPLAY_WAIT:-30}))
  rm -f "$file" "$file.new"
  swaymsg exec "printf '%s' \"\$DISPLAY\" >$file.new && mv $file.new $file" >/dev/null || return 1
  until [ -e "$file" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
  grep -qx ':[0-9]*' "$file" && cat "$file"
}

# The place of the window of Vintaro on sway's screen, as "X Y WIDTH HEIGHT" (nothing while
# there is none): natively on Wayland by its application id, under XWayland by its class.
vintaro_sway_window_rect() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("app_id") == "org.vintaro.vintaro" or (node.get("window_properties") or {}).get("class") == "Vintaro":
        r = node["rect"]
        print(r["x"], r["y"], r["width"], r["height"])
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' | head -n 1
}
