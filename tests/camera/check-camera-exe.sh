#!/usr/bin/env bash
# Checks one property of a camera executable (scripts/build-camera's output):
#
#   check-camera-exe.sh present EXE        the file and the sample tovrin.json beside it
#   check-camera-exe.sh type EXE TYPE      file(1) says TYPE (ELF class and machine),
#                                          statically linked, stripped
#   check-camera-exe.sh armv5te-soft-float EXE
#                                          32-bit code for ARMv5TE with the
#                                          soft-float EABI5: no newer instructions,
#                                          no FPU needed
#   check-camera-exe.sh size EXE LIMIT     no larger than LIMIT bytes
#   check-camera-exe.sh gpio-path EXE PATH writes its pins to PATH
#   check-camera-exe.sh no-demangler EXE   carries no C++ name demangler (the
#                                          default terminate handler's, some 37 KB)
#   check-camera-exe.sh runs EXE QEMU CPU  starts under qemu-user program QEMU as
#                                          CPU, loads its configuration, gives up
#                                          without a camera service and exits 0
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
    expected_type=$3
    description=$(file -b "$exe")
    echo "file: $description"
    for expected in "$expected_type" "statically linked" "stripped"; do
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

  armv5te-soft-float)
    # file does not report the float ABI: read it from the ELF header's e_flags
    # (offset 36 in a 32-bit little-endian header): EF_ARM_ABI_FLOAT_SOFT is
    # 0x200, EF_ARM_ABI_FLOAT_HARD 0x400, the EABI version the top byte.
    flags=$(od -An -t x4 -j 36 -N 4 "$exe" | tr -d ' ')
    echo "e_flags: 0x$flags"
    [ $((0x$flags >> 24)) -eq 5 ] || fail "$exe is not EABI version 5 (e_flags 0x$flags)"
    [ $((0x$flags & 0x400)) -eq 0 ] || fail "$exe uses the hard-float ABI: it needs an FPU"
    [ $((0x$flags & 0x200)) -ne 0 ] || fail "$exe does not say it uses the soft-float ABI"
    # The linker records the newest architecture of any object it took in; one
    # ARMv6 or ARMv7 object would stop the program on an ARMv5 core.
    command -v readelf >/dev/null || fail "readelf not found (Debian package binutils)"
    attributes=$(readelf -A "$exe")
    echo "$attributes" | grep -E 'Tag_CPU_arch:|Tag_FP_arch:|Tag_THUMB_ISA_use:' || true
    echo "$attributes" | grep -Eq '^ *Tag_CPU_arch: v5TE$' || fail "$exe is not built for ARMv5TE"
    if echo "$attributes" | grep -q 'Tag_FP_arch:'; then
      fail "$exe is built to use an FPU (Tag_FP_arch)"
    fi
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

  no-demangler)
    # Text only the demangler's tables hold.
    ! grep -aqF "(anonymous namespace)" "$exe" ||
      fail "$exe carries the C++ demangler: libstdc++'s default terminate handler was linked in"
    ;;

  runs)
    qemu_name=$3
    cpu=$4
    qemu=$(command -v "$qemu_name") || fail "$qemu_name not found (Debian package qemu-user)"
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
    (cd "$workdir" && timeout 30 "${isolate[@]}" "$qemu" -cpu "$cpu" "$exe") >"$workdir/out" 2>&1 || status=$?
    cat "$workdir/out"
    [ "$status" -ne 124 ] || fail "$exe did not exit within 30 s with no camera service"
    [ "$status" -eq 0 ] || fail "$exe exited with status $status under $qemu_name -cpu $cpu"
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
