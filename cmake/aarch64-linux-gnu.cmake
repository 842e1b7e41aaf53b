# Cross toolchain for cameras with a 64-bit ARM core and a 64-bit userland:
# Debian's g++-aarch64-linux-gnu (ARMv8-A, AArch64).
#
#   cmake -S . -B build-camera/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TOVRIN_DEFAULT_CROSS_PREFIX "aarch64-linux-gnu-")
set(TOVRIN_CROSS_PACKAGE g++-aarch64-linux-gnu)
set(TOVRIN_QEMU_NAME qemu-aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake")
