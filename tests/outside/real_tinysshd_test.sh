#!/usr/bin/env bash
# Pelko against a second SSH server nobody here wrote: tinysshd, which takes keys only, started
# for each call by the test board as inetd would, for an account made for the test. Its host
# key trusted by pelko trust, a list with a key, and a password refused with the reason: the
# board takes only a key.
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"
source "$(dirname "$0")/shell_account_lib.sh"
tinysshd=/usr/sbin/tinysshd
if [ ! -x "$tinysshd" ]; then
  echo "FAIL: $tinysshd is missing (scripts/install-deps installs tinysshd)"
  exit 1
fi
# tinysshd takes a key only from a home none of whose parents others may write: the home goes
# beside the test (in the build tree), not under /tmp.
homes=$(mktemp -d -p "$PWD" tinysshd-home-XXXXXX)
chmod 755 "$homes"
home="$homes/account"
trap 'account_cleanup; kill "${pids[@]}" 2>/dev/null; rm -rf "$work" "$homes"' EXIT
make_account "$work/NEWFILES.TXT"
tinysshd-makekey -q "$work/tinysshd-keys"
printf '#!/bin/sh\nexec %s -v %s 2>>%s\n' "$tinysshd" "$work/tinysshd-keys" "$work/tinysshd.log" >"$work/tinysshd"
chmod 755 "$work/tinysshd"
start_board tinysshd --serve-with "$work/tinysshd"
caller "$port" "$fixtures/SSH.SCR" "" "$password"
sed -i "s|^ADDRESS=.*|ADDRESS=ssh://127.0.0.1:$port\r|; s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"
(cd "$work/home" && printf 'y\n' | "$pelko" trust 1-503-555-0199) >"$work/out.txt" 2>&1
[ $? = 0 ] && pass || { fail "pelko trust of tinysshd's key"; cat "$work/out.txt"; }

call 6 '*'
shows 'Refused: the board takes only a key: set KEY= in its section of PELKO.CFG.'

ssh-keygen -q -t ed25519 -N '' -f "$work/home/BOARD.KEY"
mkdir -p "$home/.ssh"
cp "$work/home/BOARD.KEY.pub" "$home/.ssh/authorized_keys"
chown -R "$account" "$home/.ssh"
chmod 700 "$home/.ssh" && chmod 600 "$home/.ssh/authorized_keys" && chmod 755 "$home"
sed -i 's|^LIST=TESTBBS.TXT|KEY=C:\\BOARD.KEY\r\nLIST=TESTBBS.TXT|' "$work/home/PELKO.CFG"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"

[ "$failed" = 0 ] || tail -5 "$work/tinysshd.log"
echo "pelko against tinysshd: $passed passed, $failed failed"
[ "$failed" = 0 ]
