# Writes a manual page for a tool from what its --help prints, so that the page
# cannot say other than the tool does. Run at build time with cmake -P:
#
#   -DPROGRAM=EXE -DNAME=tovrin-check -DSUMMARY="one line" -DVERSION_HEADER=FILE -DOUTPUT=FILE
#
# The usage lines become the synopsis, the rest the description, laid out as
# --help lays it out (no fill), since its columns of options are written so.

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
roff_text("${description}" description)
roff_text("${SUMMARY}" summary)
string(TOUPPER "${NAME}" title)
roff_text("${title}" title)
roff_text("${NAME}" name)

file(WRITE "${OUTPUT}.new" ".TH ${title} 1 \"\" \"tovrin ${version}\" \"User Commands\"
.SH NAME
${name} \\- ${summary}
.SH SYNOPSIS
.nf
${synopsis}
.fi
.SH DESCRIPTION
.nf
${description}
.fi
.SH SEE ALSO
The README of tovrin, installed in share/doc/tovrin.
")
# Only a changed page counts as new, so an unchanged one installs nothing.
configure_file("${OUTPUT}.new" "${OUTPUT}" COPYONLY)
file(REMOVE "${OUTPUT}.new")
