# The user guide, one source under docs/guide/: an HTML page, named after the
# program and put beside it (F1 opens it there), and for the Linux program
# the manual page, made from the same parts. The version comes from the
# project; the pictures are embedded in the page, so it is one file that
# needs no network.
#   velkin_user_guide(PROGRAM_DIR)       -> target velkin_guide, PROGRAM_DIR/Velkin.html
#   velkin_manual_page(OUT_DIR)          -> target velkin_man_page_source, OUT_DIR/velkin.1
include_guard(GLOBAL)

# Debian's own converters (python3-docutils), not another Python's.
find_program(VELKIN_RST2HTML5 rst2html5 HINTS /usr/bin REQUIRED)
find_program(VELKIN_RST2MAN rst2man HINTS /usr/bin REQUIRED)

# The folders, set in each function's scope: the file is read once, from
# whichever directory includes it first.
macro(_velkin_guide_folders)
  set(VELKIN_GUIDE_SOURCE ${PROJECT_SOURCE_DIR}/docs/guide)
  set(VELKIN_SCREENSHOTS ${PROJECT_SOURCE_DIR}/docs/screenshots)
  file(GLOB _velkin_guide_parts CONFIGURE_DEPENDS ${VELKIN_GUIDE_SOURCE}/*.rst)
endmacro()

# The documents with their folders and version filled in, in the build tree.
function(_velkin_guide_document name out)
  _velkin_guide_folders()
  set(_doc ${PROJECT_BINARY_DIR}/docs/guide/${name}.rst)
  configure_file(${VELKIN_GUIDE_SOURCE}/${name}.rst.in ${_doc} @ONLY)
  set(${out} ${_doc} PARENT_SCOPE)
endfunction()

function(velkin_user_guide program_dir)
  _velkin_guide_folders()
  _velkin_guide_document(guide _doc)
  file(STRINGS ${VELKIN_GUIDE_SOURCE}/guide.rst.in _figures REGEX "@VELKIN_SCREENSHOTS@/")
  set(_pictures)
  foreach(_line ${_figures})
    string(REGEX REPLACE ".*@VELKIN_SCREENSHOTS@/([^ ]+).*" "${VELKIN_SCREENSHOTS}/\\1" _p "${_line}")
    list(APPEND _pictures ${_p})
  endforeach()
  set(_html ${program_dir}/Velkin.html)
  # --strict: a broken include, picture or link is an error, not a warning
  # in the page.
  add_custom_command(
    OUTPUT ${_html}
    COMMAND ${VELKIN_RST2HTML5} --strict --image-loading=embed --no-datestamp
            --no-source-link --no-generator ${_doc} ${_html}
    DEPENDS ${_doc} ${_velkin_guide_parts} ${_pictures}
    COMMENT "Making the user guide, Velkin.html"
    VERBATIM)
  add_custom_target(velkin_guide ALL DEPENDS ${_html})
  set(VELKIN_GUIDE_HTML ${_html} PARENT_SCOPE)
endfunction()

function(velkin_manual_page out_dir)
  _velkin_guide_folders()
  _velkin_guide_document(velkin.1 _doc)
  set(_man ${out_dir}/velkin.1)
  add_custom_command(
    OUTPUT ${_man}
    COMMAND ${VELKIN_RST2MAN} --strict ${_doc} ${_man}
    DEPENDS ${_doc} ${_velkin_guide_parts}
    COMMENT "Making the manual page, velkin.1"
    VERBATIM)
  add_custom_target(velkin_man_page_source DEPENDS ${_man})
  set(VELKIN_MAN_PAGE ${_man} PARENT_SCOPE)
endfunction()
