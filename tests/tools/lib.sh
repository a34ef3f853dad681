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
