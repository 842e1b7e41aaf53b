# What the camera's cross toolchains share: Linux, tools named by a prefix, the
# target's own headers and libraries, programs run through qemu-user. Included by
# a toolchain file that sets
#   CMAKE_SYSTEM_PROCESSOR        arm or aarch64
#   TOVRIN_DEFAULT_CROSS_PREFIX   Debian's cross tools for it, e.g. arm-linux-gnueabi-
#   TOVRIN_QEMU_NAME              qemu-user's program for it, e.g. qemu-arm
#   TOVRIN_CROSS_PACKAGE          the Debian package of those tools
#
# Another toolchain is chosen by its tool prefix, as a cache variable or from the
# environment, e.g. -DTOVRIN_CROSS_PREFIX=/opt/arm/bin/arm-none-linux-gnueabi-
set(CMAKE_SYSTEM_NAME Linux)

if(NOT DEFINED TOVRIN_CROSS_PREFIX)
  if(DEFINED ENV{TOVRIN_CROSS_PREFIX})
    set(TOVRIN_CROSS_PREFIX "$ENV{TOVRIN_CROSS_PREFIX}")
  else()
    set(TOVRIN_CROSS_PREFIX "${TOVRIN_DEFAULT_CROSS_PREFIX}")
  endif()
endif()
set(TOVRIN_CROSS_PREFIX "${TOVRIN_CROSS_PREFIX}" CACHE STRING "Prefix of the cross tools (gcc, g++, strip)")
# try_compile projects get a fresh cache: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TOVRIN_CROSS_PREFIX)

# The cross tools are looked for here, before CMake looks for a compiler: one it
# cannot find makes it take the host's binutils (strip, ar, ...) and keep them in
# the cache, and a build configured later with the cross tools in place would
# strip an ARM program with the host's strip. The binutils are set from the
# prefix at every configure, so a cache that holds the host's is mended too.
set(_tovrin_missing "")
foreach(_tovrin_tool gcc g++ ar ranlib strip objcopy objdump nm readelf ld)
  find_program(_tovrin_tool_path "${TOVRIN_CROSS_PREFIX}${_tovrin_tool}" NO_CACHE)
  if(NOT _tovrin_tool_path)
    list(APPEND _tovrin_missing "${TOVRIN_CROSS_PREFIX}${_tovrin_tool}")
  endif()
  set(_tovrin_cross_${_tovrin_tool} "${_tovrin_tool_path}")
  unset(_tovrin_tool_path)
endforeach()
if(_tovrin_missing)
  list(LENGTH _tovrin_missing _tovrin_count)
  if(_tovrin_count EQUAL 10)
    set(_tovrin_missing "${TOVRIN_CROSS_PREFIX}*")
  else()
    list(JOIN _tovrin_missing ", " _tovrin_missing)
  endif()
  if(TOVRIN_CROSS_PREFIX STREQUAL TOVRIN_DEFAULT_CROSS_PREFIX)
    set(_tovrin_remedy "install Debian's ${TOVRIN_CROSS_PACKAGE} (scripts/build-camera does)")
  else()
    set(_tovrin_remedy "check TOVRIN_CROSS_PREFIX, the prefix of the toolchain's tools")
  endif()
  message(FATAL_ERROR "No cross tools ${_tovrin_missing} on PATH: ${_tovrin_remedy}.")
endif()

set(CMAKE_C_COMPILER "${TOVRIN_CROSS_PREFIX}gcc")
set(CMAKE_CXX_COMPILER "${TOVRIN_CROSS_PREFIX}g++")
foreach(_tovrin_tool ar ranlib strip objcopy objdump nm readelf)
  string(TOUPPER "${_tovrin_tool}" _tovrin_name)
  set(CMAKE_${_tovrin_name} "${_tovrin_cross_${_tovrin_tool}}" CACHE FILEPATH "" FORCE)
endforeach()
set(CMAKE_LINKER "${_tovrin_cross_ld}" CACHE FILEPATH "" FORCE)
# GCC notes on ARM that std containers pass iterators differently than GCC < 7.1
# did. Everything in the program is built by this one compiler and linked
# statically, so there is no older code to be incompatible with.
set(CMAKE_C_FLAGS_INIT "-Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# Only the target's own headers and libraries; programs run during the build are
# the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's root for find_*: Debian keeps it in /usr/<triplet>. A toolchain
# built with a sysroot of its own reports it. Never "/", which is the host's.
if(NOT CMAKE_FIND_ROOT_PATH)
  execute_process(
    COMMAND "${CMAKE_CXX_COMPILER}" -print-sysroot
    OUTPUT_VARIABLE _tovrin_sysroot
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  get_filename_component(_tovrin_triplet "${TOVRIN_CROSS_PREFIX}" NAME)
  string(REGEX REPLACE "-$" "" _tovrin_triplet "${_tovrin_triplet}")
  if(_tovrin_sysroot AND NOT _tovrin_sysroot STREQUAL "/")
    set(CMAKE_FIND_ROOT_PATH "${_tovrin_sysroot}")
  else()
    set(CMAKE_FIND_ROOT_PATH "/usr/${_tovrin_triplet}")
  endif()
endif()

# Lets CTest and add_custom_command run target programs on the build machine.
find_program(TOVRIN_QEMU "${TOVRIN_QEMU_NAME}")
if(TOVRIN_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${TOVRIN_QEMU}")
endif()
