#!/usr/bin/env bash
# Kestrin on a FAT filesystem (a USB stick, a card), mounted through FUSE with fusefat: FAT has
# neither hard links nor file modes, and still the first start creates KESTRIN.DAT and
# KESTRIN.CFG whole (the form, and no error box), and the second start finds them.
kestrin=$1
source "$(dirname "$0")/lib.sh"
for tool in fusefat mkfs.vfat fusermount; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs fusefat and dosfstools)"
done
mkfs.vfat -C "$work/stick.img" 8192 >/dev/null || fail "mkfs.vfat"
mkdir "$work/stick"
fusefat -o rw+ "$work/stick.img" "$work/stick" >/dev/null || fail "fusefat could not mount the image"
# The shell in the stick goes first, or the stick is busy and stays mounted.
trap 'tm kill-server 2>/dev/null || true; fusermount -u -z "$work/stick" 2>/dev/null || true; cleanup' EXIT

start_shell
type_line "cd $work/stick && clear && $kestrin"
wait_for 'LIST UTILITY>' || fail "no configuration form"
screen | grep -q 'Could not be written' && fail "an error box on FAT"
tm send-keys Enter Enter Enter Enter Enter Enter Enter Enter
wait_for 'View File List' || fail "no main menu"
[ "$(stat -c %s "$work/stick/KESTRIN.DAT")" = 2067 ] || fail "KESTRIN.DAT is not 13 records"
[ "$(stat -c %s "$work/stick/KESTRIN.CFG")" = 147 ] || fail "KESTRIN.CFG is not 147 bytes"
tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
wait_for_prompt
type_line "clear && $kestrin"
wait_for 'View File List' || fail "no main menu at the second start"
screen | grep -q 'LIST UTILITY>' && fail "the form opened again: the files were not found"
tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
# Its own two files, and the help file and documents it copies in (from beside a Kestrin of the
# build tree, as an installed one does from share/kestrin): nothing else.
[ -z "$(ls "$work/stick" | grep -v -e '^KESTRIN.DAT$' -e '^KESTRIN.CFG$' -e '^KESTRIN.HLP$' -e '^KESTRIN.DOC$' -e '^PELKO.DOC$')" ] ||
  fail "left on the stick: $(ls "$work/stick")"
echo "fat journey: 1 passed, 0 failed"
