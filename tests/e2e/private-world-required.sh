#!/usr/bin/env bash
# An end-to-end test that cannot make its private world must fail, not skip,
# when the suite runs as root or with CI set: run one test as root without the
# capability to make namespaces, then as CI without root. Elsewhere it skips.
#   private-world-required.sh E2E_TEST_EXECUTABLE
set -uo pipefail
tests=$1
filter=--gtest_filter=ConnectionEnd.NothingListeningEndsAtOnceWithStatusZero
status=0

expect() {  # expect fail|skip DESCRIPTION COMMAND...
  local want=$1 what=$2
  shift 2
  local output code
  output=$("$@" "$tests" "$filter" 2>&1)
  code=$?
  case $want in
    fail) [ $code -ne 0 ] && grep -q "FAILED" <<<"$output" &&
            grep -q "refused\|need root" <<<"$output" ;;
    skip) [ $code -eq 0 ] && grep -q "SKIPPED" <<<"$output" ;;
  esac
  if [ $? -eq 0 ]; then
    echo "ok: $what: the test reports $want with the reason"
  else
    echo "FAIL: $what: expected the test to $want, got status $code:"
    echo "$output"
    status=1
  fi
}

if [ "$(id -u)" -ne 0 ]; then
  echo "needs root to take a capability away from a root process"
  exit 0
fi
# Root keeps its user id but loses CAP_SYS_ADMIN, so unshare is refused.
expect fail "root without CAP_SYS_ADMIN" env -u CI setpriv --bounding-set=-sys_admin --
nobody="setpriv --reuid=65534 --regid=65534 --clear-groups --"
# shellcheck disable=SC2086
if $nobody test -x "$tests"; then
  expect fail "CI set, not root" env CI=true $nobody
  expect skip "neither root nor CI" env -u CI $nobody
else
  echo "note: user 65534 cannot run $tests here; the rows without root are left out"
fi
exit $status
