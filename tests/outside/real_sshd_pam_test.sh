#!/usr/bin/env bash
# Pelko against OpenSSH's sshd logging in through PAM's keyboard-interactive questions (sshd's
# own password check off), for an account made for the test: a password that works, and once
# the password has expired, a refusal that quotes what PAM asked.
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"
source "$(dirname "$0")/sshd_lib.sh"
trap 'sshd_cleanup; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
make_account "$work/NEWFILES.TXT"
ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
start_sshd "$work/hostkey" pam
caller "$port" "$fixtures/SSH.SCR" "" "$password"
sed -i "s|^ADDRESS=.*|ADDRESS=ssh://127.0.0.1:$port\r|; s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"
(cd "$work/home" && printf 'y\n' | "$pelko" trust 1-503-555-0199) >"$work/out.txt" 2>&1
[ $? = 0 ] && pass || { fail "pelko trust"; cat "$work/out.txt"; }

call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
chage -d 0 "$account"
call 6 '*'
shows "Refused: the board refused the login of $account; it said: \"You are required to change your password"

echo "pelko against OpenSSH's sshd through PAM: $passed passed, $failed failed"
[ "$failed" = 0 ]
