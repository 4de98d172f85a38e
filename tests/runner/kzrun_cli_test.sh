#!/usr/bin/env bash
# kzrun as a user starts it: --version, --list-cores, --help, and what is not a script.
# Arguments: the kzrun program, the source folder, the project's version.
set -u
kzrun=$1 src=$2 version=$3
fail=0
check() {  # check NAME WANT_RC WANT_TEXT COMMAND...: the exit code and a line of the output
  local name=$1 want_rc=$2 want=$3
  shift 3
  local out rc
  out=$("$@" 2>&1)
  rc=$?
  if [ "$rc" != "$want_rc" ] || ! grep -qF -- "$want" <<<"$out"; then
    echo "FAIL $name: exit $rc (want $want_rc), output:"
    echo "$out"
    fail=1
  fi
}
check version 0 "kzrun $version" "$kzrun" --version
check list-cores 0 "gen1/kz32  generation 1, 32 bits per pixel (8-8-8)" "$kzrun" --list-cores
check help-on-stdout 0 "usage: kzrun" sh -c "\"$kzrun\" --help 2>/dev/null"
check folder 2 "is a folder; give a script file" "$kzrun" "$src/examples"
check missing 2 "cannot read" "$kzrun" "$src/examples/no such script.kzs"
check unknown-option 2 "unknown option --colour" "$kzrun" --colour
check unknown-core 2 "unknown core 'gen1/kz24'" "$kzrun" --core gen1/kz24 "$src/examples/demo.kzs"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'screen width=32 height=16\nexport 0\n' >"$tmp/a script.kzs"
check blanks-in-the-name 0 "summary: 1 calls, 1 served" "$kzrun" --out "$tmp/the screen.png" "$tmp/a script.kzs"
[ -f "$tmp/the screen.png" ] || { echo "FAIL blanks-in-the-name: no PNG"; fail=1; }
exit $fail
