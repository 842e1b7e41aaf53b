# Puts the style, the page's script and the compiled module (WebAssembly inside)
# into the page's template, so the page is one file that needs nothing else.
file(READ "${TEMPLATE}" page)
file(READ "${STYLE}" style)
# The script's parts, one after another in one script element: they share its
# scope, as one file would.
string(REPLACE "|" ";" script_files "${SCRIPTS}")
set(script "")
foreach(part_file IN LISTS script_files)
  file(READ "${part_file}" part)
  get_filename_component(part_name "${part_file}" NAME)
  string(APPEND script "// ${part_name}\n${part}")
endforeach()
file(READ "${MODULE}" module)
file(READ "${EDITOR}" editor)
# The sample, as hex, so that its bytes reach the page exactly.
file(READ "${SAMPLE}" sample HEX)
# The page's own camera's settings, which the module's camera plays, for the
# values the editor offers.
file(READ "${CAMERA}" camera HEX)
foreach(part script module editor)
  string(FIND "${${part}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${part} holds </script, which would end its element early")
  endif()
endforeach()
string(REPLACE "@STUDIO_STYLE@" "${style}" page "${page}")
string(REPLACE "@STUDIO_MODULE@" "${module}" page "${page}")
string(REPLACE "@STUDIO_EDITOR@" "${editor}" page "${page}")
string(REPLACE "@STUDIO_SCRIPT@" "${script}" page "${page}")
string(REPLACE "@STUDIO_SAMPLE_HEX@" "${sample}" page "${page}")
string(REPLACE "@STUDIO_CAMERA_HEX@" "${camera}" page "${page}")
# The version with its commit, as the programs' --version print it.
file(STRINGS "${VERSION_HEADER}" version REGEX "^#define TOVRIN_VERSION_TEXT ")
string(REGEX REPLACE "^#define TOVRIN_VERSION_TEXT \"(.*)\"$" "\\1" version "${version}")
string(REPLACE "@STUDIO_VERSION@" "${version}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
