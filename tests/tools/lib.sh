# Sourced by the checks of the build tools and the installation: a fresh work folder and check,
# which reports one expectation and remembers a failure in `failed`.
rm -rf "$work"
mkdir -p "$work"
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
# shellcheck disable=SC2317  # run through check, which shellcheck does not follow
lacks() {  # lacks EXTENDED_REGEX FILE: no line of FILE matches
  ! grep -Eq "$1" "$2"
}
# check_launcher FILE WHAT: desktop-file-validate passes the launcher FILE with no error or
# warning (its hints are shown).
check_launcher() {
  local code
  desktop-file-validate "$1" >"$work/desktop-validate.txt" 2>&1
  code=$?
  cat "$work/desktop-validate.txt"
  check "desktop-file-validate passes $2" test "$code" = 0
  check "desktop-file-validate gives no error or warning" \
    lacks '(error|warning):' "$work/desktop-validate.txt"
}
