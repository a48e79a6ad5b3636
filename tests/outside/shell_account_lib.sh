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
account_cleanup() {
  pkill -KILL -u "$account" 2>/dev/null
  userdel "$account" 2>/dev/null
}
make_account() {  # files to put in its home...
  useradd -d "$home" -m -s /bin/bash "$account" || { echo "FAIL: useradd"; exit 1; }
  echo "$account:$password" | chpasswd
  chmod 755 "$work"
  printf "PS1='bbs\$ '\n" >"$home/.bashrc"
  printf '[ -f ~/.bashrc ] && . ~/.bashrc\n' >"$home/.bash_profile"
  mkdir "$home/in"
  [ $# -gt 0 ] && cp "$@" "$home/"
  chown -R "$account" "$home"
}
