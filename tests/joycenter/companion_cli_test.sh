#!/usr/bin/env bash
# qrax and discstart on this machine as a user starts them: --help, the registry file's errors,
# --position's range, and what qrax says when "Center It! " writes nothing.
# Arguments: the qrax program, the discstart program.
set -u
qrax=$1 discstart=$2
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
check() {  # check NAME WANT_RC WANT_TEXT INPUT COMMAND...: the exit code and a line of the output
  local name=$1 want_rc=$2 want=$3 input=$4
  shift 4
  local out rc
  out=$(printf '%s' "$input" | "$@" 2>&1)
  rc=$?
  if [ "$rc" != "$want_rc" ] || ! grep -qF -- "$want" <<<"$out"; then
    echo "FAIL $name: exit $rc (want $want_rc), output:"
    echo "$out"
    fail=1
  fi
}
# A calibration record of n bytes under the driver's key of the stand-in's default driver.
record() {
  local key='HKLM\System\CurrentControlSet\control\MediaResources\joystick\joystick.drv<0000>\CurrentJoystickSettings'
  printf '%s\tJoystick1Configuration\t3\t%s\n' "$key" "$(head -c "$1" /dev/zero | od -An -v -tx1 | tr -d ' \n')"
}

check qrax-help 0 "usage: qrax" "" sh -c "\"$qrax\" --help 2>/dev/null"
check discstart-help 0 "usage: discstart" "" sh -c "\"$discstart\" --help 2>/dev/null"
check missing-registry 1 "no such registry file" "" "$qrax" --registry "$tmp/none.txt"
check folder-registry 1 "a folder, not a registry file" "" "$discstart" --registry "$tmp"
printf 'HKLM\\Software\\Brackenfield\\Rotorvane Installation Path sz C:\\Juegos\n' >"$tmp/blanks.txt"
check blanks-for-tabs 1 "line 1: fields are separated by tabs, not blanks" "" "$discstart" --registry "$tmp/blanks.txt"
for bad in 70000,1 -1,5 1 1,2,3,4 1,,2 0x10,2; do
  check "position-$bad" 2 "--position: '$bad' is not X,Y or X,Y,R with values 0 to 65535" "" "$qrax" --position "$bad"
done
record 100 >"$tmp/short.txt"
check short-record 0 "qrax: Joystick1Configuration holds 100 bytes, not 112: nothing was written" "center
" "$qrax" --registry "$tmp/short.txt" --position 600,300
record 112 >"$tmp/whole.txt"
check unplugged 0 "qrax: the stick's position could not be read: nothing was written" "center
" "$qrax" --registry "$tmp/whole.txt" --unplugged
check recentred 0 "joyConfigChanged" "center
" "$qrax" --registry "$tmp/whole.txt" --position 0,0
exit $fail
