# Writes a manual page for a tool from what its --help prints, so that the page
# cannot say other than the tool does. Run at build time with cmake -P:
#
#   -DPROGRAM=EXE -DNAME=tovrin-check -DSUMMARY="one line" -DVERSION_HEADER=FILE -DOUTPUT=FILE
#   [-DNAMES="tovrin, tovrin-preview"]   the names the page is for (default NAME)
#
# The usage lines become the synopsis and the rest the description, filled to
# the reader's width: prose as paragraphs, each "TERM  text" line of an indented
# list (options, script commands, exit statuses) with the lines set in under its
# text as a tagged paragraph, and any other indented line (an example command)
# as it stands.

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NAME} --help failed: ${failed}")
endif()
file(STRINGS "${VERSION_HEADER}" version REGEX "^#define TOVRIN_VERSION_TEXT ")
string(REGEX REPLACE "^#define TOVRIN_VERSION_TEXT \"(.*)\"$" "\\1" version "${version}")

# roff: a backslash is written \e, a hyphen \- (so that options can be searched
# and copied), and a line may not begin with a control character.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The synopsis: the first lines, up to the first empty one.
string(FIND "${help}" "\n\n" end)
if(end EQUAL -1)
  set(synopsis "${help}")
  set(description "")
else()
  string(SUBSTRING "${help}" 0 ${end} synopsis)
  math(EXPR start "${end} + 2")
  string(SUBSTRING "${help}" ${start} -1 description)
endif()
string(REGEX REPLACE "(^|\n)Usage: +" "\\1" synopsis "${synopsis}")
string(REGEX REPLACE "(^|\n) +" "\\1" synopsis "${synopsis}")
string(STRIP "${description}" description)
roff_text("${synopsis}" synopsis)
roff_text("${SUMMARY}" summary)
string(TOUPPER "${NAME}" title)
roff_text("${title}" title)
if(NOT NAMES)
  set(NAMES "${NAME}")
endif()
roff_text("${NAMES}" name)

# One line of the description, escaped, with the stand-ins below put back.
function(roff_line text out)
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open_bracket}" "[" text "${text}")
  string(REPLACE "${close_bracket}" "]" text "${text}")
  roff_text("${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A CMake list breaks at ";" and keeps "[...]" as one element: both stand in as
# control characters while the text is a list of lines.
string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)
string(REPLACE ";" "${semicolon}" lines "${description}")
string(REPLACE "[" "${open_bracket}" lines "${lines}")
string(REPLACE "]" "${close_bracket}" lines "${lines}")
string(REPLACE "\n" ";" lines "${lines}")
set(body "")
set(kind none)        # what the last line was: none, prose, item or example
set(text_column 0)    # where the last item's text begins
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^ +" "" text "${line}")
  string(LENGTH "${line}" indent)
  string(LENGTH "${text}" length)
  math(EXPR indent "${indent} - ${length}")
  if(text STREQUAL "")
    set(kind none)
  elseif(indent EQUAL 0)
    if(NOT kind STREQUAL "prose")
      string(APPEND body ".PP\n")
    endif()
    roff_line("${text}" text)
    string(APPEND body "${text}\n")
    set(kind prose)
  elseif(kind STREQUAL "item" AND NOT indent LESS text_column)
    roff_line("${text}" text)
    string(APPEND body "${text}\n")
  elseif(text MATCHES "^([^ ]+( [^ ]+)*)(  +)(.*)$")
    set(term "${CMAKE_MATCH_1}")
    set(gap "${CMAKE_MATCH_3}")
    set(rest "${CMAKE_MATCH_4}")
    string(LENGTH "${term}${gap}" width)
    math(EXPR text_column "${indent} + ${width}")
    roff_line("${term}" term)
    roff_line("${rest}" rest)
    string(APPEND body ".TP\n\\fB${term}\\fR\n${rest}\n")
    set(kind item)
  else()
    roff_line("${text}" text)
    if(NOT kind STREQUAL "example")
      string(APPEND body ".sp\n")
    endif()
    string(APPEND body ".RS\n.nf\n${text}\n.fi\n.RE\n")
    set(kind example)
  endif()
endforeach()

file(WRITE "${OUTPUT}.new" ".TH ${title} 1 \"\" \"tovrin ${version}\" \"User Commands\"
.SH NAME
${name} \\- ${summary}
.SH SYNOPSIS
.nf
${synopsis}
.fi
.SH DESCRIPTION
.nh
.ad l
${body}.SH SEE ALSO
The README of tovrin, installed in share/doc/tovrin.
")
# Only a changed page counts as new, so an unchanged one installs nothing.
configure_file("${OUTPUT}.new" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.new")
