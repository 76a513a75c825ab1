; The per-user installer of the Windows program. It writes only into the
; install folder (by default under the user's local application data), the
; user's Start menu and the user's registry hive; the uninstaller takes all of
; that away again and leaves the program's own settings.
;   makensis -DVERSION=1.0.0.3 -DSTAGE=folder -DICON=velkin.ico -DOUT_FILE=setup.exe velkin.nsi
; With -DSIGN=sign.sh, the uninstaller and then the installer are passed to
; that command as they are written (it signs them when given a certificate).
; Silent install: setup.exe /S, with /AUTOSTART to start Velkin at logon.

!ifndef VERSION | STAGE | ICON | OUT_FILE
  !error "define VERSION, STAGE (the folder with Velkin.exe and its files), ICON and OUT_FILE"
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!define NAME "Varez Velkin"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velkin"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define SHORTCUT "$SMPROGRAMS\${NAME}.lnk"

Name "${NAME}"
OutFile "${OUT_FILE}"
!ifdef SIGN
  !uninstfinalize '"${SIGN}" "%1" Uninstall.exe' = 0
  !finalize '"${SIGN}" "%1" setup.exe' = 0
!endif
InstallDir "$LOCALAPPDATA\Programs\Velkin"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "FileDescription" "${NAME} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The Velkin developers, MIT licence"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Velkin.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The files the installer brings: the uninstaller deletes exactly these.
!macro Files un
  !insertmacro ${un}File Velkin.exe
  !insertmacro ${un}File alarm.wav
  !insertmacro ${un}File Velkin.html
  !insertmacro ${un}File README.txt
  !insertmacro ${un}File LICENSE.txt
  !insertmacro ${un}File THIRD-PARTY-NOTICES.txt
!macroend
!macro File name
  File "${STAGE}\${name}"
!macroend
!macro unFile name
  Delete "$INSTDIR\${name}"
!macroend

Section "Velkin" SecProgram
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  !insertmacro Files ""
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\Velkin.exe" "" "$INSTDIR\Velkin.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Velkin developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Velkin.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "Start at logon" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "Velkin" '"$INSTDIR\Velkin.exe" /m'
SectionEnd

LangString DESC_Program ${LANG_ENGLISH} "The program, its default sound, its user guide and a Start menu shortcut."
LangString DESC_Autostart ${LANG_ENGLISH} "Start Velkin at logon with only its icon in the notification area."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} $(DESC_Program)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecAutostart} $(DESC_Autostart)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AUTOSTART" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  ; Only the logon entry that points at this folder's program is ours.
  ReadRegStr $0 HKCU "${RUN_KEY}" "Velkin"
  ${If} $0 == '"$INSTDIR\Velkin.exe" /m'
    DeleteRegValue HKCU "${RUN_KEY}" "Velkin"
  ${EndIf}
  Delete "${SHORTCUT}"
  !insertmacro Files "un"
  ; This is the uninstaller's copy in the temporary folder; the one it was
  ; started as may still be on its way out, and a running program's file
  ; cannot be deleted. Left there, it would keep the folder too.
  StrCpy $1 0
  ${Do}
    Delete "$INSTDIR\Uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\Uninstall.exe"
    ${OrIf} $1 >= 600
      ${Break}
    ${EndIf}
    Sleep 50
    IntOp $1 $1 + 1
  ${Loop}
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The settings under Software\Tandrel Software\Velkin stay: they are the
  ; user's, and a later install picks them up again.
SectionEnd
