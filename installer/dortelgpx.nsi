; The Windows installer: both programs and the README in Program Files, a
; Start-menu entry, an "Open with" entry for GPX files (not the default
; program) and an uninstaller. /S installs and uninstalls silently.
; makensis -DVERSION=0.0.0.2 -DBUILD=<build folder> -DSOURCE=<source folder>
;          -DOUTFILE=<installer> dortelgpx.nsi

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

!define NAME "Dortel GPX"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\DortelGPX"
!define APP_KEY "Software\Classes\Applications\dortelgpx.exe"
!define OPEN_WITH_KEY "Software\Classes\.gpx\OpenWithList\dortelgpx.exe"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
RequestExecutionLevel admin
BrandingText "${NAME} ${VERSION}"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1029 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1029 "FileDescription" "Instalace programu ${NAME}"
VIAddVersionKey /LANG=1029 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1029 "LegalCopyright" "${NAME}"

!define MUI_ICON "${BUILD}/icons/dortelgpx.ico"
!define MUI_UNICON "${BUILD}/icons/dortelgpx.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\dortelgpx.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Czech"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "${NAME}"
    SetOutPath "$INSTDIR"
    File "${BUILD}/dortelgpx.exe"
    File "${BUILD}/dortelgpx-cli.exe"
    File "${SOURCE}/README.md"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\dortelgpx.exe"

    ; Offered under "Open with" for GPX files; the default program stays.
    WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "${NAME}"
    WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".gpx" ""
    WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\dortelgpx.exe" "%1"'
    WriteRegStr HKLM "${OPEN_WITH_KEY}" "" ""

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${NAME}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\dortelgpx.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\dortelgpx.exe"
    Delete "$INSTDIR\dortelgpx-cli.exe"
    Delete "$INSTDIR\README.md"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    DeleteRegKey HKLM "${APP_KEY}"
    DeleteRegKey HKLM "${OPEN_WITH_KEY}"
    DeleteRegKey /ifempty HKLM "Software\Classes\.gpx\OpenWithList"
    DeleteRegKey /ifempty HKLM "Software\Classes\.gpx"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
