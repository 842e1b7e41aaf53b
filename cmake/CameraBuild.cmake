# How a program for the camera is built: small, static, stripped. Included by the
# top CMakeLists.txt before any target, so JsonCpp's sources get the same flags.
#
# TOVRIN_CAMERA_BUILD is on by default in a cross build (cmake/*-linux-*.cmake),
# so the camera presets and a plain toolchain build give the same file.

# What the camera's card has room for, per program: 1.25 MiB. The camera tests
# check against it and the build warns past it.
set(TOVRIN_CAMERA_SIZE_LIMIT 1310720)

option(TOVRIN_CAMERA_BUILD "Build for the camera: static, for size, stripped" ${CMAKE_CROSSCOMPILING})

if(NOT TOVRIN_CAMERA_BUILD)
  return()
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "Build type" FORCE)
endif()
# `cmake --install` fills the folder for the card, not the build machine's /usr/local.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "${PROJECT_BINARY_DIR}/card" CACHE PATH "Install prefix" FORCE)
endif()

# Unused functions and data go at link time. No PIE: Debian's cross compilers
# default to it, and it only costs size in a static program. Static, so it needs
# nothing on the camera, whatever its C library.
add_compile_options(-ffunction-sections -fdata-sections -fno-pie)
add_link_options(-static -no-pie -Wl,--gc-sections)
# Link-time optimisation: smaller, and a pass runs less of it. Pages of 4 KiB,
# the page size of the camera kernels: the default 64 KiB alignment of arm64's
# data segment grew the file in 64 KiB steps.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
add_link_options(-Wl,-z,max-page-size=4096)
# On 32-bit ARM gold also folds functions whose code came out the same (template
# copies, look-alikes of JsonCpp's and the program's). Not on arm64: gold stops
# with an internal error in its fix for the Cortex-A53 erratum 843419, which
# the cameras' cores need, so the default linker stays.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  add_link_options(-fuse-ld=gold -Wl,--icf=all)
endif()
# The same bytes from any checkout: no build or source paths in the program.
add_compile_options(
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
  -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)

# Strips the program as soon as it is linked (the build's file is the one that
# goes onto the card) and warns when it outgrows the card's limit. The symbols
# stay beside it in NAME.symbols, for the instruction-count benchmark to tell
# where the library's routines lie; they never go onto the card.
function(tovrin_camera_program target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/TerminateHandler.cpp)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.symbols
    COMMAND ${CMAKE_STRIP} --strip-all --remove-section=.comment $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DLIMIT=${TOVRIN_CAMERA_SIZE_LIMIT}
      -P ${PROJECT_SOURCE_DIR}/cmake/WarnOverSize.cmake
    VERBATIM)
endfunction()
