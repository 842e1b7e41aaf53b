# The camera builds scripts/build-camera makes, one per ARM family, and how this
# machine runs each: qemu-user's program, the oldest CPU model of the family (the
# whole end-to-end suite runs on it) and newer ones for a short smoke run, which
# the released archives' programs get too (tests/release).
#
#   cmake -S . -B build -DTOVRIN_CAMERA_ARM_EXE=$PWD/build-camera/arm/tovrin \
#     -DTOVRIN_CAMERA_ARM64_EXE=$PWD/build-camera/arm64/tovrin
#
# A family whose executable is not given has no camera tests.

set(TOVRIN_CAMERA_ARM_EXE "" CACHE FILEPATH
  "The 32-bit camera build's tovrin (build-camera/arm/tovrin), to check and to test under qemu-arm")
set(TOVRIN_CAMERA_ARM64_EXE "" CACHE FILEPATH
  "The 64-bit camera build's tovrin (build-camera/arm64/tovrin), to check and to test under qemu-aarch64")

set(tovrin_camera_targets arm arm64)

# ARMv5TE soft-float: arm926 is an ARMv5TE core; arm1136 is ARMv6, cortex-a9 ARMv7.
set(tovrin_camera_arm_exe "${TOVRIN_CAMERA_ARM_EXE}")
set(tovrin_camera_arm_qemu qemu-arm)
set(tovrin_camera_arm_oldest_cpu arm926)
set(tovrin_camera_arm_smoke_cpus arm1136 cortex-a9)
set(tovrin_camera_arm_file_type "ELF 32-bit LSB executable, ARM, EABI5")

# AArch64: the Cortex-A53 is the first ARMv8-A core cameras have.
set(tovrin_camera_arm64_exe "${TOVRIN_CAMERA_ARM64_EXE}")
set(tovrin_camera_arm64_qemu qemu-aarch64)
set(tovrin_camera_arm64_oldest_cpu cortex-a53)
set(tovrin_camera_arm64_smoke_cpus "")
set(tovrin_camera_arm64_file_type "ELF 64-bit LSB executable, ARM aarch64")

# The smoke run (of e2e_timed_tests): start, token, a preset applied with its LED
# writes and messages, the camera closing; and a SIGTERM mid-session. Both exit 0.
set(camera_smoke_tests
  Leds.PatternsPlayAtTheirIntervalsAndRestartWhenReapplied
  Signals/StopSignal.EndsTheRunPromptlyWithStatusZero/SIGTERM)
list(LENGTH camera_smoke_tests camera_smoke_count)
list(JOIN camera_smoke_tests ":" camera_smoke_filter)
