# What the Windows program ships as: a zip to unpack anywhere and a per-user
# installer, both from one staged folder: Velkin.exe, alarm.wav, the user
# guide (Velkin.html, which F1 opens), the README,
# the licence and the notices of the runtime linked into Velkin.exe. Text
# files get CR LF line ends for Notepad on older Windows. Velkin.exe, the
# uninstaller and the installer are signed as they are made when the
# maintainer gives a certificate (sign.sh). The staged files' modes and
# times are fixed and the zip's order too, so that one commit always packs
# to the same bytes. Included by the
# Windows tests (which use VELKIN_WINDOWS_ZIP and VELKIN_WINDOWS_INSTALLER)
# and by cmake/Install.cmake, whichever comes first.
include_guard(GLOBAL)
set(_win ${PROJECT_SOURCE_DIR}/packaging/windows)
set(_name Velkin-${PROJECT_VERSION}-win64)
set(_out ${PROJECT_BINARY_DIR}/packaging)
set(_stage ${_out}/${_name})
set(_program $<TARGET_FILE_DIR:Velkin>)
set(VELKIN_WINDOWS_ZIP ${_out}/${_name}.zip)
set(VELKIN_WINDOWS_INSTALLER ${_out}/${_name}-setup.exe)

configure_file(${_win}/README.txt ${_out}/README.txt @ONLY)
set(_texts ${_out}/README.txt ${PROJECT_SOURCE_DIR}/LICENSE ${_win}/THIRD-PARTY-NOTICES.txt)
add_custom_command(
  OUTPUT ${_stage}/Velkin.exe
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Velkin> ${_program}/alarm.wav ${_program}/Velkin.html
          ${_stage}/
  COMMAND sed "s/$/\\r/" ${_out}/README.txt > ${_stage}/README.txt
  COMMAND sed "s/$/\\r/" ${PROJECT_SOURCE_DIR}/LICENSE > ${_stage}/LICENSE.txt
  COMMAND sed "s/$/\\r/" ${_win}/THIRD-PARTY-NOTICES.txt > ${_stage}/THIRD-PARTY-NOTICES.txt
  COMMAND ${_win}/sign.sh ${_stage}/Velkin.exe Velkin.exe
  COMMAND ${_win}/fix-stage.sh ${_stage}
  DEPENDS Velkin velkin_win32_alarm velkin_guide ${_program}/Velkin.html ${_texts} ${_win}/sign.sh ${_win}/fix-stage.sh
  COMMENT "Staging the Windows release files"
  VERBATIM)

find_program(VELKIN_ZIP zip)
if(VELKIN_ZIP)
  add_custom_command(
    OUTPUT ${VELKIN_WINDOWS_ZIP}
    COMMAND ${_win}/zip-stage.sh ${_name} ${VELKIN_WINDOWS_ZIP}
    DEPENDS ${_stage}/Velkin.exe ${_win}/zip-stage.sh
    WORKING_DIRECTORY ${_out}
    COMMENT "Packing ${_name}.zip"
    VERBATIM)
  add_custom_target(velkin_windows_zip ALL DEPENDS ${VELKIN_WINDOWS_ZIP})
else()
  message(STATUS "The Windows zip is left out: zip is missing")
endif()

find_program(VELKIN_MAKENSIS makensis)
if(VELKIN_MAKENSIS)
  add_custom_command(
    OUTPUT ${VELKIN_WINDOWS_INSTALLER}
    COMMAND ${VELKIN_MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION} -DSTAGE=${_stage}
            -DICON=${_program}/generated/velkin.ico -DOUT_FILE=${VELKIN_WINDOWS_INSTALLER}
            -DSIGN=${_win}/sign.sh ${_win}/velkin.nsi
    DEPENDS ${_stage}/Velkin.exe ${_win}/velkin.nsi ${_win}/sign.sh
    COMMENT "Building ${_name}-setup.exe"
    VERBATIM)
  add_custom_target(velkin_windows_installer ALL DEPENDS ${VELKIN_WINDOWS_INSTALLER})
else()
  message(STATUS "The Windows installer is left out: makensis (package nsis) is missing")
endif()
