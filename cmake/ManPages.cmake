# tovrin_man_page(TARGET SUMMARY [ALSO NAME]): the manual page TARGET.1, made from
# the built tool's --help (cmake/ManPage.cmake) at every build that changes the
# tool, and installed in section 1; with ALSO, NAME.1 leads to the same page.
add_custom_target(tovrin_man_pages ALL)
function(tovrin_man_page target summary)
  cmake_parse_arguments(PARSE_ARGV 2 page "" "ALSO" "")
  set(page ${PROJECT_BINARY_DIR}/man/${target}.1)
  set(names ${target})
  if(page_ALSO)
    set(names "${target}, ${page_ALSO}")
    set(alias ${PROJECT_BINARY_DIR}/man/${page_ALSO}.1)
    file(WRITE ${alias} ".so man1/${target}.1\n")
    install(FILES ${alias} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${target}
      -DNAMES=${names} -DSUMMARY=${summary} -DVERSION_HEADER=${TOVRIN_VERSION_HEADER}
      -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${target} ${TOVRIN_VERSION_HEADER} ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Manual page ${target}.1"
    VERBATIM)
  add_custom_target(${target}_man_page DEPENDS ${page})
  add_dependencies(tovrin_man_pages ${target}_man_page)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
