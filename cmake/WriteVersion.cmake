# Writes the version header (and any other file given) with the commit of the
# source tree, at every build, so that a commit made since configuring shows.
# A file is rewritten only when its text changes, so an unchanged commit
# rebuilds nothing. Run with cmake -P:
#
#   -DSOURCE_DIR=DIR -DVERSION=X.Y.Z [-DCOMMIT=TEXT]
#   -DHEADER_IN=cmake/TovrinVersion.h.in -DHEADER=OUT [-DREADME_IN=README-CARD.txt -DREADME=OUT]
#   [-DCARD_ARCHIVE=tovrin-X.Y.Z-FAMILY]   the archive the guide comes in, by name
#
# COMMIT, when not empty, stands in for git's answer (a build from an unpacked
# source archive, which has no history).
#
# The commit is the first 7 characters of its hash, not git's --short, whose
# length grows with the number of objects and so could differ between two
# clones of one commit.

if(NOT COMMIT)
  set(COMMIT "")
  find_program(GIT_EXECUTABLE git)
  if(GIT_EXECUTABLE)
    # safe.directory: a tree owned by another user (a root build of a user's
    # clone) is still read.
    execute_process(
      COMMAND ${GIT_EXECUTABLE} -c safe.directory=* -C ${SOURCE_DIR} rev-parse --verify -q HEAD
      OUTPUT_VARIABLE head RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND head MATCHES "^[0-9a-f]+$")
      string(SUBSTRING "${head}" 0 7 COMMIT)
      execute_process(
        COMMAND ${GIT_EXECUTABLE} -c safe.directory=* -C ${SOURCE_DIR}
          status --porcelain --untracked-files=no
        OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
      if(NOT failed AND NOT changes STREQUAL "")
        string(APPEND COMMIT "-dirty")
      endif()
    endif()
  endif()
endif()

set(TOVRIN_VERSION "${VERSION}")
set(TOVRIN_CARD_ARCHIVE "${CARD_ARCHIVE}")
set(TOVRIN_COMMIT "${COMMIT}")
if(COMMIT)
  set(TOVRIN_VERSION_TEXT "${VERSION} (${COMMIT})")
else()
  set(TOVRIN_VERSION_TEXT "${VERSION}")
endif()

configure_file(${HEADER_IN} ${HEADER} @ONLY)
if(README_IN)
  configure_file(${README_IN} ${README} @ONLY)
endif()
