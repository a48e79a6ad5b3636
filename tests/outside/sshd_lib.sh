# Our own copy of OpenSSH's sshd for the tests, on a free port of 127.0.0.1 with its own config
# file and host key, for the account of shell_account_lib.sh; never the machine's own sshd.
# Sourced after board_test_lib.sh; sshd_cleanup undoes it all.
source "$(dirname "${BASH_SOURCE[0]}")/shell_account_lib.sh"
sshd=/usr/sbin/sshd
if [ ! -x "$sshd" ]; then
  echo "FAIL: $sshd is missing (scripts/install-deps installs openssh-server)"
  exit 1
fi
sshd_pid=
sshd_cleanup() {
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null
  account_cleanup
}

# sshd with the host key given, on a free port; sets $port. With "pam", the login goes through
# PAM's keyboard-interactive questions instead of sshd's own password check.
start_sshd() {  # host key file [pam]
  local pam=no password=yes
  [ "${2:-}" = pam ] && pam=yes password=no
  [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null && wait "$sshd_pid" 2>/dev/null
  mkdir -p /run/sshd
  for _ in $(seq 20); do
    port=$((20000 + RANDOM % 40000))
    # A port another program listens on would answer the check below for an sshd that could not
    # bind it, and every call would reach that program: such a port is passed over.
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
    cat >"$work/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $port
HostKey $1
PidFile none
UsePAM $pam
PasswordAuthentication $password
KbdInteractiveAuthentication $pam
PubkeyAuthentication yes
AuthorizedKeysFile $work/authorized_keys
AllowUsers $account
StrictModes no
LogLevel ERROR
CONFIG
    "$sshd" -D -e -f "$work/sshd_config" 2>>"$work/sshd.log" &
    sshd_pid=$!
    for _ in $(seq 50); do
      # Ours only when this sshd is the one that listens there (one that lost the port to
      # another program ends at once, while the port still answers).
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        ss -Hltnp "sport = :$port" 2>/dev/null | grep -q "pid=$sshd_pid," && return 0
        break
      fi
      kill -0 "$sshd_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$sshd_pid" 2>/dev/null
  done
  echo "FAIL: sshd did not start: $(tail -3 "$work/sshd.log")"
  exit 1
}
