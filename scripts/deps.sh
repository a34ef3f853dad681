# Sourced by the run and test scripts: makes sure the Debian packages the project needs are
# installed. As root it installs what is missing with apt-get; otherwise it prints the exact
# command to run and stops.

VINTARO_BUILD_PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev \
qt6-wayland qt6-translations-l10n libgl-dev libxcb1-dev zlib1g-dev libpng-dev libjpeg-dev fonts-wine \
fonts-liberation"
VINTARO_X_PACKAGES="xvfb xauth xdotool x11-utils imagemagick openbox xcompmgr sway xwayland \
grim wtype python3"
VINTARO_TEST_PACKAGES="googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev libjpeg-turbo-progs desktop-file-utils appstream librsvg2-bin debhelper dpkg-dev lintian"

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
