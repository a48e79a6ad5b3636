# What the tests of Pelko against the test board share: a work directory with the board's
# files, a board started with its options, the caller's directory, and the checks.
# Sourced with the paths of pelko and test_board.
pelko=$1
board=$2
fixtures=$(cd "$(dirname "$0")/fixtures" && pwd)
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
passed=0 failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL: $*"; }

# A board in $work/NAME with its own options; sets $port.
start_board() {
  local name=$1
  shift
  mkdir -p "$work/$name/FILES" "$work/$name/UPLOADS"
  cp "$work/NEWFILES.TXT" "$work/$name/"
  cp "$work/files/"* "$work/$name/FILES/"
  "$board" --root "$work/$name" --port-file "$work/$name.port" "$@" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$name.port" ] && break; sleep 0.05; done
  port=$(cat "$work/$name.port")
}

# The caller's directory: PELKO.CFG with one board at the port, its script and password, and
# lines of its own at the top (DOWNLOADS= among them, to replace the default).
caller() {  # port [script file] [top lines] [password]
  rm -rf "$work/home"
  mkdir -p "$work/home/PELKO/FILES"
  cp "${2:-$fixtures/TESTBBS.SCR}" "$work/home/TESTBBS.SCR"
  printf '%bLISTS=C:\\PELKO\\\r\nDOWNLOADS=C:\\PELKO\\FILES\\\r\nPASSWORDS=C:\\PELKO.PWD\r\n[1-503-555-0199]\r\nADDRESS=127.0.0.1:%s\r\nUSER=GUEST\r\nSCRIPT=C:\\TESTBBS.SCR\r\nLIST=TESTBBS.TXT\r\n' \
    "${3:-}" "$1" | awk '/^DOWNLOADS=/ && seen++ { next } { print }' >"$work/home/PELKO.CFG"
  printf '1-503-555-0199=%s\n' "${4:-sesame}" >"$work/home/PELKO.PWD"
  chmod 600 "$work/home/PELKO.PWD"
}

call() {  # expected exit code, arguments...
  local expected=$1
  shift
  (cd "$work/home" && "$pelko" 1-503-555-0199 "$@") >"$work/out.txt" 2>&1
  local code=$?
  if [ "$code" = "$expected" ]; then pass; else fail "pelko $*: exit $code, expected $expected"; cat "$work/out.txt"; fi
}
shows() { if grep -qF -- "$1" "$work/out.txt"; then pass; else fail "transcript lacks: $1"; cat "$work/out.txt"; fi; }
same() { if cmp -s "$1" "$2"; then pass; else fail "$2 differs from $1"; fi; }

mkdir -p "$work/files"
printf 'ZIPTOOL.ZIP   12345  A zip tool\r\nTIDES27.TXT    2345  Tide tables for the bay\r\n' >"$work/NEWFILES.TXT"
# Every byte value, and telnet's IAC in the places where it would be taken for a command.
for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done >"$work/files/ALLBYTES.BIN"
printf '\377\377\377\375\030\377\372\377\360\r\000\r\n' >>"$work/files/ALLBYTES.BIN"
head -c 5242880 /dev/urandom >"$work/files/BIG.DAT"

