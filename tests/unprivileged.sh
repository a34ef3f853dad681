#!/usr/bin/env bash
# Runs a test program as a user without privileges, for tests of what such a user may not do
# (write into a folder without permission): as root it switches to uid and gid 65534 with
# setpriv, otherwise it runs the program as the current user. The program is run from a copy in
# a scratch folder that user can read, with its own home and runtime folder.
# Usage: unprivileged.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
program=$1
shift
if [ "$(id -u)" != 0 ]; then
  exec "$program" "$@"
fi
scratch=$(mktemp -d /tmp/vintaro-unprivileged.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp "$program" "$scratch/program"
mkdir -p "$scratch/home" "$scratch/runtime"
# A sanitizer's suppressions file must stay readable after the switch.
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]*) ]]; then
  cp "${BASH_REMATCH[1]}" "$scratch/lsan.supp"
  LSAN_OPTIONS=${LSAN_OPTIONS/${BASH_REMATCH[1]}/$scratch/lsan.supp}
  export LSAN_OPTIONS
fi
chmod -R a+rX "$scratch"
chown 65534:65534 "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
  setpriv --reuid=65534 --regid=65534 --clear-groups -- "$scratch/program" "$@"
