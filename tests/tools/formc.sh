#!/usr/bin/env bash
# The form compiler as the build and a developer use it: text -> binary matches the fixture
# written by another implementation, binary -> text -> binary is exact, and failures say what
# went wrong without leaving a partial output.
# Usage: formc.sh FORMC TEST_DATA_FOLDER WORK_FOLDER
set -uo pipefail
formc=$1
data=$2
work=$3
. "$(dirname "$0")/lib.sh"

"$formc" "$data/forms/values.txt" "$work/values.bin"
check "text form compiles to the fixture's bytes" cmp "$work/values.bin" "$data/forms/values.bin"
"$formc" --text "$data/forms/values.bin" "$work/values.dfm"
"$formc" "$work/values.dfm" "$work/again.bin"
check "binary -> text -> binary is exact" cmp "$work/again.bin" "$data/forms/values.bin"
"$formc" --cpp Sample "$data/forms/values.txt" "$work/values.cpp"
check "the embedded form is a C++ array of the same size" \
  grep -q "extern const std::size_t SampleSize = $(stat -c %s "$data/forms/values.bin");" "$work/values.cpp"

printf 'object A: TA\n  Caption = '"'"'open\nend\n' >"$work/bad.dfm"
echo previous >"$work/out.bin"
"$formc" "$work/bad.dfm" "$work/out.bin" 2>"$work/err.txt"
code=$?
check "a syntax error exits with 1" test "$code" = 1
check "the message names the file, line and column" grep -q "bad.dfm: .*line 2, column" "$work/err.txt"
check "a failed run leaves the old output untouched" grep -qx previous "$work/out.bin"
check "no temporary file is left behind" test "$(ls "$work" | grep -c out.bin)" = 1

"$formc" "$work/missing.dfm" "$work/x.bin" 2>"$work/err.txt"
check "a missing input exits with 1" test $? = 1
check "the message gives the system's reason" grep -q "No such file or directory" "$work/err.txt"
"$formc" "$data/forms/values.txt" "$work/no/such/folder/x.bin" 2>"$work/err.txt"
check "an unwritable output exits with 1" test $? = 1
"$formc" 2>/dev/null
check "bad arguments exit with 2" test $? = 2

exit $failed
