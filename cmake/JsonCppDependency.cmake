# Provides the target JsonCpp::JsonCpp.
#
# On the build machine it is Debian's libjsoncpp-dev. The camera has no JsonCpp, and
# a cross build cannot link the host's, so there it is compiled from a JsonCpp
# source tree into a static library linked into the program. The same path can be
# taken on the host with -DTOVRIN_JSONCPP_SOURCE_DIR=... (scripts/build-camera
# fetches such a tree).
set(_jsoncpp_doc "JsonCpp source tree (with src/lib_json and include) to build from; required when cross-compiling")
set(TOVRIN_JSONCPP_SOURCE_DIR "" CACHE PATH "${_jsoncpp_doc}")
# A cross build not told where takes the environment's, else the tree
# scripts/build-camera fetched, so `cmake --preset camera-arm` needs no more.
if(CMAKE_CROSSCOMPILING AND NOT TOVRIN_JSONCPP_SOURCE_DIR)
  if(DEFINED ENV{TOVRIN_JSONCPP_SOURCE_DIR} AND NOT "$ENV{TOVRIN_JSONCPP_SOURCE_DIR}" STREQUAL "")
    set(TOVRIN_JSONCPP_SOURCE_DIR "$ENV{TOVRIN_JSONCPP_SOURCE_DIR}" CACHE PATH "${_jsoncpp_doc}" FORCE)
  elseif(EXISTS "${PROJECT_SOURCE_DIR}/build-camera/jsoncpp-src/include/json/json.h")
    set(TOVRIN_JSONCPP_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build-camera/jsoncpp-src" CACHE PATH "${_jsoncpp_doc}" FORCE)
  endif()
endif()

if(NOT CMAKE_CROSSCOMPILING AND NOT TOVRIN_JSONCPP_SOURCE_DIR)
  find_package(jsoncpp CONFIG QUIET)
  if(NOT jsoncpp_FOUND)
    message(FATAL_ERROR
      "tovrin needs JsonCpp, which was not found: install libjsoncpp-dev (Debian, "
      "Ubuntu), or pass -DTOVRIN_JSONCPP_SOURCE_DIR=<dir> with a JsonCpp source tree.")
  endif()
  return()
endif()

set(_jsoncpp_dir "${TOVRIN_JSONCPP_SOURCE_DIR}")
if(NOT _jsoncpp_dir)
  message(FATAL_ERROR
    "A cross build needs JsonCpp's source: pass -DTOVRIN_JSONCPP_SOURCE_DIR=<dir>, "
    "or run scripts/build-camera once, which fetches it into build-camera/jsoncpp-src.")
endif()
if(NOT EXISTS "${_jsoncpp_dir}/src/lib_json/json_reader.cpp"
   OR NOT EXISTS "${_jsoncpp_dir}/include/json/json.h")
  message(FATAL_ERROR
    "TOVRIN_JSONCPP_SOURCE_DIR=${_jsoncpp_dir} is not a JsonCpp source tree "
    "(src/lib_json/json_reader.cpp and include/json/json.h expected).")
endif()

# Three .cpp files and an .inl they include: simpler than JsonCpp's own build.
file(GLOB _jsoncpp_sources CONFIGURE_DEPENDS "${_jsoncpp_dir}/src/lib_json/*.cpp")
# The page's C++ library reads a number too small for a double otherwise than
# the program's: its reader is json_reader.cpp with that read made the program's
# way (studio/PageJsonReader.cpp says how).
if(EMSCRIPTEN)
  list(FILTER _jsoncpp_sources EXCLUDE REGEX "/json_reader\\.cpp$")
  list(APPEND _jsoncpp_sources "${PROJECT_SOURCE_DIR}/studio/PageJsonReader.cpp")
endif()
add_library(tovrin_jsoncpp STATIC ${_jsoncpp_sources})
# SYSTEM, as for the imported target on the host: its headers' warnings are not ours.
target_include_directories(tovrin_jsoncpp SYSTEM PUBLIC "${_jsoncpp_dir}/include")
target_include_directories(tovrin_jsoncpp PRIVATE "${_jsoncpp_dir}/src/lib_json")
# Third-party code: quiet its own warnings only; the program keeps -Wall -Wextra.
target_compile_options(tovrin_jsoncpp PRIVATE -w)
add_library(JsonCpp::JsonCpp ALIAS tovrin_jsoncpp)
message(STATUS "JsonCpp: built from ${_jsoncpp_dir}")

unset(_jsoncpp_dir)
unset(_jsoncpp_sources)
