# The code the fuzz targets run on each input, shared with the replay of their
# committed inputs so that every build runs those inputs too.
if(NOT TARGET tovrin_fuzz_cases)
  set(cases_dir ${PROJECT_SOURCE_DIR}/tests/fuzz/cases)
  # OBJECT so that the usleep stand-in always lands in the executable.
  add_library(tovrin_fuzz_cases OBJECT
    ${cases_dir}/CaseSupport.cpp
    ${cases_dir}/CameraStreamCase.cpp
    ${cases_dir}/LongStreamCase.cpp
    ${cases_dir}/ConfigCase.cpp
  )
  target_include_directories(tovrin_fuzz_cases PUBLIC ${PROJECT_SOURCE_DIR})
  # Consumers link tovrin_test_fakes themselves: an object library's objects
  # reach only the targets that name it directly.
  target_link_libraries(tovrin_fuzz_cases PUBLIC tovrin_core tovrin_socket_link)
  if(TARGET tovrin_checker)
    target_sources(tovrin_fuzz_cases PRIVATE ${cases_dir}/CheckerCase.cpp)
    target_link_libraries(tovrin_fuzz_cases PUBLIC tovrin_checker)
    target_compile_definitions(tovrin_fuzz_cases PUBLIC TOVRIN_HAVE_CHECKER=1)
  endif()
  if(TARGET tovrin_sim_core)
    target_sources(tovrin_fuzz_cases PRIVATE ${cases_dir}/ScriptCase.cpp)
    target_link_libraries(tovrin_fuzz_cases PUBLIC tovrin_sim_core)
    target_compile_definitions(tovrin_fuzz_cases PUBLIC TOVRIN_HAVE_SIM=1)
  endif()
endif()
