# An account made for a test of a real server: its password, a bash whose prompt is "bbs$ ",
# and the files given in its home. Sourced after board_test_lib.sh, with $work set; needs root.
# account_cleanup ends its processes and removes it.
if [ "$(id -u)" != 0 ]; then
  echo "FAIL: this test needs root, to make its account"
  exit 1
fi
account=kbbs$$
home="$work/account"
password="Bbs-$$-pw"
# useradd and userdel lock /etc/passwd: another test making its account at the same moment
# makes them fail for a while, so each is tried again.
again() { for _ in $(seq 20); do "$@" 2>/dev/null && return 0; sleep 0.2; done; return 1; }
account_cleanup() {
  pkill -KILL -u "$account" 2>/dev/null || true  # none left running is as good
  ! id "$account" >/dev/null 2>&1 || again userdel "$account"
}
make_account() {  # files to put in its home...
  again useradd -d "$home" -m -s /bin/bash "$account" || { echo "FAIL: useradd"; exit 1; }
  again sh -c 'echo "$1" | chpasswd' sh "$account:$password" || { echo "FAIL: chpasswd"; exit 1; }
  chmod 755 "$work"
  printf "PS1='bbs\$ '\n" >"$home/.bashrc"
  printf '[ -f ~/.bashrc ] && . ~/.bashrc\n' >"$home/.bash_profile"
  mkdir "$home/in"
  [ $# -gt 0 ] && cp "$@" "$home/"
  chown -R "$account" "$home"
}
