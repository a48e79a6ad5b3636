#!/usr/bin/env bash
# ZMODEM as real senders speak it: one table of lrzsz sz's options run by the board (8K
# subpackets, every control character escaped, a window, short frames and subpackets, CRC-16,
# resume), each row a batch of a file of every byte value with runs of 0xFF, 1 MB of random
# bytes and twenty small files, over telnet, RLogin and raw TCP to the test board and over SSH
# to a shell account behind our sshd; and the table of what a board's rz may ask of Pelko's sz
# for an upload. Every byte arrives as it was sent.
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"
source "$(dirname "$0")/sshd_lib.sh"
trap 'sshd_cleanup; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
senders=("" "--try-8k" "--start-8k" "--escape" "--windowsize 8192" "--framelen 1024 --packetlen 256" "--16-bit-crc" "--resume")
receivers=("" "--escape" "--windowsize 4096")
{ cat "$work/files/ALLBYTES.BIN"; head -c 700 /dev/zero | tr '\0' '\377'; } >"$work/files/FFRUNS.BIN"
head -c 1048576 /dev/urandom >"$work/files/RANDOM.BIN"
batch=()
for i in $(seq -w 1 20); do head -c $((i * 37)) /dev/urandom >"$work/files/B$i.DAT"; batch+=("B$i.DAT"); done
names=(FFRUNS.BIN RANDOM.BIN "${batch[@]}")

received() {  # the row, the transport: every file as sent
  local name
  for name in "${names[@]}"; do
    cmp -s "$1/$name" "$work/home/PELKO/FILES/$name" || { fail "$3 with sz $2: $name differs"; return; }
  done
  pass
  rm -f "$work/home/PELKO/FILES/"*
}

for protocol in telnet rlogin raw; do
  for row in "${senders[@]}"; do
    start_board "$protocol-${row// /}" --protocol "$protocol" --sz-options "$row"
    caller "$port"
    [ "$protocol" = telnet ] || sed -i "s|^ADDRESS=.*|ADDRESS=$protocol://127.0.0.1:$port\r|" "$work/home/PELKO.CFG"
    call 0 "${names[@]}"
    received "$work/files" "$row" "$protocol"
  done
  for row in "${receivers[@]}"; do
    start_board "$protocol-up${row// /}" --protocol "$protocol" --rz-options "$row"
    caller "$port"
    [ "$protocol" = telnet ] || sed -i "s|^ADDRESS=.*|ADDRESS=$protocol://127.0.0.1:$port\r|" "$work/home/PELKO.CFG"
    cp "$work/files/FFRUNS.BIN" "$work/files/RANDOM.BIN" "$work/home/PELKO/"
    printf 'C:\\PELKO\\FFRUNS.BIN\r\nC:\\PELKO\\RANDOM.BIN\r\n' >"$work/home/PELKO/UP.LST"
    call 0 '^@C:\PELKO\UP.LST'
    cmp -s "$work/files/FFRUNS.BIN" "$work/$protocol-up${row// /}/UPLOADS/FFRUNS.BIN" &&
      cmp -s "$work/files/RANDOM.BIN" "$work/$protocol-up${row// /}/UPLOADS/RANDOM.BIN" && pass ||
      fail "$protocol upload to rz $row: the files differ"
  done
done

# Over SSH, the account's own sz with each row's options.
make_account "$work/NEWFILES.TXT" "${names[@]/#/$work/files/}"
ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
start_sshd "$work/hostkey"
for row in "${senders[@]}"; do
  caller "$port" "$fixtures/SSH.SCR" "" "$password"
  sed -i "s|sz -b {files}|sz -b $row {files}|" "$work/home/TESTBBS.SCR"
  sed -i "s|^ADDRESS=.*|ADDRESS=ssh://127.0.0.1:$port\r|; s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"
  [ -e "$work/hky.kept" ] && cp "$work/hky.kept" "$work/home/PELKO.HKY"
  [ -e "$work/hky.kept" ] || { (cd "$work/home" && echo y | "$pelko" trust 1-503-555-0199) >/dev/null 2>&1; cp "$work/home/PELKO.HKY" "$work/hky.kept"; }
  call 0 "${names[@]}"
  received "$home" "$row" ssh
done

echo "ZMODEM as real senders speak it: $passed passed, $failed failed"
[ "$failed" = 0 ]
