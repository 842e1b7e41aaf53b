# Cross toolchain for 32-bit ARM cameras: Debian's g++-arm-linux-gnueabi, which
# builds ARMv5TE code with the soft-float EABI5. That runs on every 32-bit ARM
# Linux from ARMv5 on (ARMv6, ARMv7, ARMv8 in 32-bit mode), with or without an FPU.
#
#   cmake -S . -B build-camera/arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TOVRIN_DEFAULT_CROSS_PREFIX "arm-linux-gnueabi-")
set(TOVRIN_CROSS_PACKAGE g++-arm-linux-gnueabi)
set(TOVRIN_QEMU_NAME qemu-arm)
include("${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake")
