#!/usr/bin/env bash
# Get New List from a board that the phone book in PELKO.CFG maps to an SSH server (our own
# copy of OpenSSH's sshd on 127.0.0.1, its key trusted beforehand): the list arrives byte for
# byte and opens in the viewer.
kestrin=$1
outside=$2
demo=$3
script=$4
extra_path=$outside
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/../outside/sshd_lib.sh"
trap 'sshd_cleanup || true; cleanup' EXIT  # the rest of the cleanup whatever sshd's did

cp -R "$demo"/. "$work"/
rm -rf "$work/BBS/1-415-555-0123"  # Night Owl is called over SSH, not simulated
printf 'ZIPTOOL.ZIP   12345  A zip tool\r\nTIDES27.TXT    2345  Tide tables for the bay\r\n' >"$work/NEWFILES.TXT"
make_account "$work/NEWFILES.TXT"
ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
start_sshd "$work/hostkey"
printf '[127.0.0.1]:%s %s\n' "$port" "$(cut -d' ' -f1,2 "$work/hostkey.pub")" >"$work/PELKO.HKY"
cp "$script" "$work/SSH.SCR"
printf '[1-415-555-0123]\r\nADDRESS=ssh://127.0.0.1:%s\r\nUSER=%s\r\nSCRIPT=C:\\SSH.SCR\r\nLIST=SSHBBS.TXT\r\n' \
  "$port" "$account" >>"$work/PELKO.CFG"
printf '1-415-555-0123=%s\n' "$password" >"$work/PELKO.PWD"
chmod 600 "$work/PELKO.PWD"
write_default_config
start_shell
type_line "$kestrin"
wait_for 'View File List' || fail "no main menu"

get_night_owls_list 1
wait_for 'View File List' || fail "main screen not back after the call"
cmp -s "$work/NEWFILES.TXT" "$work/PELKO/SSHBBS.TXT" || fail "the list did not arrive byte for byte: $(tail -5 "$work/PELKO.LOG")"

view_list_and_quit SSHBBS.TXT s
echo "ssh journey: 1 passed, 0 failed"
