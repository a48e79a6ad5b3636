#!/usr/bin/env bash
# Downloads with the Pelko stand-in in a copy of the demo: Get New List on a busy board runs
# the retry loop until the list arrives, Pelko Files fetches a file, and Retry sends the
# stored request again.
kestrin=$1
outside=$2
demo=$3
extra_path=$outside
source "$(dirname "$0")/lib.sh"

# One attempt, no shutdown; then waits for a file that the run should bring and the main menu.
one_attempt_fetches() {  # file, what
  wait_for 'Number of attempts' || fail "no attempts window for the $2"
  tm send-keys Enter
  wait_for 'Quit Kestrin after this\?' || fail "no question for the $2"
  tm send-keys n
  for _ in $(seq 150); do [ -f "$work/$1" ] && break; sleep 0.1; done
  [ -f "$work/$1" ] || fail "the $2 did not fetch $1"
  wait_for 'View File List' || fail "main screen not back after the $2"
}
start_in_demo

# Get New List from Cedar Ridge, busy for its first two calls, with three attempts.
tm send-keys g
wait_for 'Get List from Who' || fail "no picker"
tm send-keys Down Enter
wait_for 'Number of attempts\(1-999\)\?' || fail "no attempts window"
tm send-keys -l 3
tm send-keys Enter
wait_for 'Quit Kestrin after this\?' || fail "no question"
tm send-keys n
wait_for '^Attempt: 1 of 3' || fail "no first attempt"
wait_for '^Hit Space to Abort\.' || fail "no abort prompt"
wait_for '^Too Late Now\.' || fail "the wait did not run out"
wait_for '^Attempt: 3 of 3' || fail "no third attempt"
wait_for 'View File List' || fail "main screen not back after the series"
[ -f "$work/PELKO/CEDAR.TXT" ] || fail "the new-file list did not arrive"

# Pelko Files from Harbor Lights.
tm send-keys p
wait_for 'Pelko Files from Who' || fail "no picker for the fetch"
tm send-keys Enter
wait_for 'Enter File\(s\) to Pelko' || fail "no request window"
tm send-keys -l "TIDES27.TXT"
tm send-keys Enter
one_attempt_fetches PELKO/FILES/TIDES27.TXT fetch

# Retry sends the stored request again.
rm "$work/PELKO/FILES/TIDES27.TXT"
tm send-keys r
wait_for 'Retry Which' || fail "no retry picker"
wait_for 'Harbor Lights BBS +TIDES27.TXT' || fail "the retry line lacks the request"
tm send-keys Enter
wait_for 'Edit Last Try' || fail "no edit window"
tm send-keys Enter
one_attempt_fetches PELKO/FILES/TIDES27.TXT retry

tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
echo "download journey: 1 passed, 0 failed"
