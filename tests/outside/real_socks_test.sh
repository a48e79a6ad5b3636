#!/usr/bin/env bash
# Pelko through a SOCKS5 proxy. microsocks (a real SOCKS5 server, its own loopback port) in
# front of the test board, Debian's telnetd and our sshd, with and without its login; our
# stand-in (socks_stand_in.cpp), which alone knows the .onion names, for a board that only the
# proxy can find (over telnet and SSH, its host key under the .onion name), for the address
# type the request carries, and for each failure reply; a proxy that never answers and one
# that answers garbage.
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"
source "$(dirname "$0")/sshd_lib.sh"
telnetd=/usr/sbin/telnetd
for program in /usr/bin/microsocks /usr/bin/socat "$telnetd"; do
  if [ ! -x "$program" ]; then
    echo "FAIL: $program is missing (scripts/install-deps installs it)"
    exit 1
  fi
done
trap 'sshd_cleanup; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
stand_in="$(dirname "$board")/socks_stand_in"

free_port() {
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || return 0
  done
}
# A listener of ours on a free port, started with the command given (@PORT@ in it stands for
# the port); sets $port.
listen_with() {  # command...
  free_port
  "${@//@PORT@/$port}" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0; sleep 0.05; done
  echo "FAIL: $1 did not listen"
  exit 1
}
# Our stand-in, on the port it chooses; sets $port.
start_stand_in() {  # options...
  rm -f "$work/stand_in.port"
  "$stand_in" --port-file "$work/stand_in.port" --log "$work/stand_in.log" "$@" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/stand_in.port" ] && break; sleep 0.05; done
  port=$(cat "$work/stand_in.port")
}
proxy_is() { sed -i "s|^PROXY=.*\r||; s|^LISTS=|PROXY=$1\r\nLISTS=|" "$work/home/PELKO.CFG"; }
proxy_login() { printf '1-503-555-0199=%s\nproxy=%s\n' "${2:-sesame}" "$1" >"$work/home/PELKO.PWD"; }

start_board direct
board_port=$port
listen_with microsocks -i 127.0.0.1 -p @PORT@
micro=$port
caller "$board_port"
proxy_is "socks5://127.0.0.1:$micro"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
call 0 ALLBYTES.BIN
same "$work/files/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"

# The proxy's login: wanted and not given, given right, given wrong.
listen_with microsocks -i 127.0.0.1 -p @PORT@ -u kbbs -P proxy-pw
proxy_is "socks5://127.0.0.1:$port"
call 6 '*'
shows 'wants a user name and password: put proxy=USER:PASSWORD in the password file'
proxy_login kbbs:proxy-pw
call 0 '*'
proxy_login kbbs:not-it
call 6 '*'
shows 'refused the user name and password of proxy= in the password file'
printf '1-503-555-0199=sesame\n' >"$work/home/PELKO.PWD"

# A name that only the proxy knows reaches the board, sent as a name (type 3); a board's own
# PROXY=none calls it directly, where no one knows that name.
start_stand_in
stand=$port
proxy_is "socks5://127.0.0.1:$stand"
sed -i "s|^ADDRESS=.*|ADDRESS=exampleboard.onion:$board_port\r|" "$work/home/PELKO.CFG"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
grep -q "^request type 3 host exampleboard.onion port $board_port$" "$work/stand_in.log" && pass || fail "the request: $(cat "$work/stand_in.log")"
sed -i 's|^LIST=TESTBBS.TXT|PROXY=none\r\nLIST=TESTBBS.TXT|' "$work/home/PELKO.CFG"
call 3 '*'
sed -i '/^PROXY=none\r$/d' "$work/home/PELKO.CFG"
for code in 1 2 3 4 5 6 7 8; do
  start_stand_in --reply "$code"
  proxy_is "socks5://127.0.0.1:$port"
  call 3 '*'
  [ "$code" != 6 ] || shows 'No connection: the proxy could not reach the board: TTL expired.'
done
[ ! -e "$work/home/PELKO/FILES/ALLBYTES.BIN" ] || rm "$work/home/PELKO/FILES/ALLBYTES.BIN"

# A proxy that never answers ends at CONNECTTIME=; one that answers garbage is named so.
listen_with socat TCP-LISTEN:@PORT@,bind=127.0.0.1,reuseaddr,fork EXEC:"sleep 30"
proxy_is "socks5://127.0.0.1:$port"
sed -i 's|^LISTS=|CONNECTTIME=2\r\nLISTS=|' "$work/home/PELKO.CFG"
started=$SECONDS
call 3 '*'
shows "did not answer in time."
[ $((SECONDS - started)) -le 4 ] && pass || fail "a silent proxy held the call $((SECONDS - started)) s"
printf '#!/bin/sh\nprintf "HTTP/1.0 400 Bad Request\\r\\n\\r\\n"\nsleep 2\n' >"$work/garbage.sh" && chmod 755 "$work/garbage.sh"
listen_with socat TCP-LISTEN:@PORT@,bind=127.0.0.1,reuseaddr,fork EXEC:"$work/garbage.sh"
proxy_is "socks5://127.0.0.1:$port"
call 3 '*'
shows "answered what no SOCKS5 proxy says."

# Debian's telnetd and our sshd behind microsocks; SSH to a .onion board through the stand-in,
# its host key trusted and checked under that name.
make_account "$work/NEWFILES.TXT" "$work/files/ALLBYTES.BIN"
start_board telnetd --serve-with "$telnetd"
caller "$port" "$fixtures/SHELL.SCR" "" "$password"
sed -i "s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"
proxy_is "socks5://127.0.0.1:$micro"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
call 0 ALLBYTES.BIN
same "$home/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"
ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
start_sshd "$work/hostkey"
for via in "127.0.0.1 $micro" "exampleboard.onion $stand"; do
  read -r name proxy_port <<<"$via"
  caller "$port" "$fixtures/SSH.SCR" "" "$password"
  sed -i "s|^ADDRESS=.*|ADDRESS=ssh://$name:$port\r|; s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"
  proxy_is "socks5://127.0.0.1:$proxy_port"
  (cd "$work/home" && echo y | "$pelko" trust 1-503-555-0199) >"$work/out.txt" 2>&1
  grep -q "^\[$name\]:$port ssh-ed25519 " "$work/home/PELKO.HKY" && pass || fail "the host key of $name: $(cat "$work/out.txt")"
  call 0 '*'
  same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
  call 0 ALLBYTES.BIN
  same "$home/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"
done

echo "pelko through a SOCKS5 proxy: $passed passed, $failed failed"
[ "$failed" = 0 ]
