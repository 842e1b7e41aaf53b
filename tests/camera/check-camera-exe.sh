#!/usr/bin/env bash
# Checks one property of the camera's executable (scripts/build-camera's output):
#
#   check-camera-exe.sh present    EXE  the file and the sample tovrin.json beside it
#   check-camera-exe.sh type       EXE  ARM EABI5, statically linked, stripped
#   check-camera-exe.sh hard-float EXE  hard-float calling convention
#   check-camera-exe.sh size       EXE  LIMIT  no larger than LIMIT bytes
#   check-camera-exe.sh gpio-path  EXE  PATH   writes its pins to PATH
#   check-camera-exe.sh runs       EXE  starts under qemu-arm, loads its
#                                       configuration, gives up without a camera
#                                       service and exits 0
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

check=$1
exe=$2

case "$check" in
  present)
    [ -f "$exe" ] || fail "$exe does not exist (run scripts/build-camera)"
    [ -x "$exe" ] || fail "$exe is not executable"
    [ -f "$(dirname "$exe")/tovrin.json" ] ||
      fail "no sample tovrin.json beside $exe: the program reads it from there"
    ;;

  type)
    description=$(file -b "$exe")
    echo "file: $description"
    for expected in "ARM" "EABI5" "statically linked" "stripped"; do
      case "$description" in
        *"$expected"*) ;;
        *) fail "file does not report '$expected' for $exe" ;;
      esac
    done
    # file says "static-pie linked" for a static PIE; the camera build is not one.
    case "$description" in
      *"dynamically linked"* | *"static-pie"*) fail "$exe is not a plain static executable" ;;
      *"not stripped"*) fail "$exe is not stripped" ;;
    esac
    ;;

  hard-float)
    # file does not report the float ABI: read it from the ELF header's e_flags
    # (offset 36 in a 32-bit little-endian header), where EF_ARM_ABI_FLOAT_HARD
    # is 0x400.
    flags=$(od -An -t x4 -j 36 -N 4 "$exe" | tr -d ' ')
    echo "e_flags: 0x$flags"
    [ $((0x$flags & 0x400)) -ne 0 ] || fail "$exe does not use the hard-float ABI (e_flags 0x$flags)"
    [ $((0x$flags >> 24)) -eq 5 ] || fail "$exe is not EABI version 5 (e_flags 0x$flags)"
    ;;

  size)
    limit=$3
    size=$(stat -c %s "$exe")
    echo "size: $size bytes (limit $limit)"
    [ "$size" -le "$limit" ] || fail "$exe is $size bytes, over the $limit-byte limit"
    ;;

  gpio-path)
    path=$3
    grep -aqF "$path" "$exe" || fail "$exe does not contain the GPIO path $path"
    ;;

  runs)
    qemu=$(command -v qemu-arm) || fail "qemu-arm not found (Debian package qemu-user)"
    # A network namespace of its own: nothing listens on its 127.0.0.1:7878,
    # whatever runs on this machine's.
    if [ "$(id -u)" -eq 0 ]; then
      isolate=(unshare --net)
    else
      isolate=(unshare --map-root-user --net)
    fi
    if ! "${isolate[@]}" true 2>/dev/null; then
      echo "SKIP: cannot make a private network namespace here (${isolate[*]})"
      exit 77
    fi
    workdir=$(mktemp -d)
    trap 'rm -rf "$workdir"' EXIT
    status=0
    (cd "$workdir" && timeout 30 "${isolate[@]}" "$qemu" "$exe") >"$workdir/out" 2>&1 || status=$?
    cat "$workdir/out"
    [ "$status" -ne 124 ] || fail "$exe did not exit within 30 s with no camera service"
    [ "$status" -eq 0 ] || fail "$exe exited with status $status under qemu-arm"
    grep -qx "SUCCESS" "$workdir/out" || fail "$exe did not load the tovrin.json beside it"
    # The configuration is echoed in JsonCpp's styled form: proof that the
    # JsonCpp compiled into it parses and writes.
    grep -Eq '^ *"[^"]+" : ' "$workdir/out" || fail "$exe did not print the configuration it loaded"
    grep -qx "ERROR connecting" "$workdir/out" || fail "$exe did not report the missing camera service"
    ;;

  *)
    fail "unknown check '$check'"
    ;;
esac
echo "ok: $check"
