; The Windows installer: both programs, the README and the manual (in docs\,
; where the README links to it) in Program Files, a
; Start-menu entry, an "Open with" entry and a verb "Split in Dortel GPX" in
; the context menu of GPX files (neither the default program nor the default
; action), a "Send to" entry for the files selected in Explorer, and an
; uninstaller. /S installs and uninstalls silently. Its pages
; are English or Czech, as the user's display language says (Czech for Czech,
; English for every other language); the texts of our own are LangStrings of
; both languages.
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
; The verb stands beside whatever program opens GPX files.
!define VERB_PARENT "Software\Classes\SystemFileAssociations\.gpx"
!define VERB_KEY "${VERB_PARENT}\shell\DortelGPX.split"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${NAME}"
RequestExecutionLevel admin
BrandingText "${NAME} ${VERSION}"
VIProductVersion "${VERSION}"

!define MUI_ICON "${BUILD}/icons/dortelgpx.ico"
!define MUI_UNICON "${BUILD}/icons/dortelgpx.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\dortelgpx.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first is the one for a language the installer does not have.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Czech"

; The texts of our own, in both languages.
LangString DESCRIPTION ${LANG_ENGLISH} "Splits a large GPX file into smaller complete GPX files"
LangString DESCRIPTION ${LANG_CZECH} "Rozdělí velký GPX soubor na menší úplné GPX soubory"
LangString VERB ${LANG_ENGLISH} "Split in Dortel GPX"
LangString VERB ${LANG_CZECH} "Rozdělit v Dortel GPX"

; The version record of the installer itself, in both languages.
!macro VERSION_RECORD LANG DESCRIPTION
    VIAddVersionKey /LANG=${LANG} "ProductName" "${NAME}"
    VIAddVersionKey /LANG=${LANG} "FileDescription" "${DESCRIPTION}"
    VIAddVersionKey /LANG=${LANG} "FileVersion" "${VERSION}"
    VIAddVersionKey /LANG=${LANG} "LegalCopyright" "${NAME}"
!macroend
!insertmacro VERSION_RECORD ${LANG_ENGLISH} "${NAME} Setup"
!insertmacro VERSION_RECORD ${LANG_CZECH} "Instalace programu ${NAME}"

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
    SetOutPath "$INSTDIR\docs"
    File "${SOURCE}/docs/manual.md"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; Named after the program in every language; its tip says what it does.
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\dortelgpx.exe" "" "" "" SW_SHOWNORMAL "" \
        "$(DESCRIPTION)"

    ; Under "Send to" (the installing user's): Explorer runs the program with
    ; all the selected files, GPX files and zips, on one command line.
    CreateShortcut "$SENDTO\${NAME}.lnk" "$INSTDIR\dortelgpx.exe" "" "" "" SW_SHOWNORMAL "" \
        "$(DESCRIPTION)"

    ; Offered under "Open with" for GPX files; the default program stays.
    WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "${NAME}"
    WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".gpx" ""
    WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\dortelgpx.exe" "%1"'
    WriteRegStr HKLM "${OPEN_WITH_KEY}" "" ""

    ; The verb in the installer's language, for one file at a time; the
    ; default action (the shell key's own value) is left alone.
    WriteRegStr HKLM "${VERB_KEY}" "" "$(VERB)"
    WriteRegStr HKLM "${VERB_KEY}" "Icon" "$INSTDIR\dortelgpx.exe"
    WriteRegStr HKLM "${VERB_KEY}" "MultiSelectModel" "Single"
    WriteRegStr HKLM "${VERB_KEY}\command" "" '"$INSTDIR\dortelgpx.exe" "%1"'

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
    Delete "$INSTDIR\docs\manual.md"
    RMDir "$INSTDIR\docs"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${NAME}.lnk"
    Delete "$SENDTO\${NAME}.lnk"
    DeleteRegKey HKLM "${APP_KEY}"
    DeleteRegKey HKLM "${OPEN_WITH_KEY}"
    DeleteRegKey /ifempty HKLM "Software\Classes\.gpx\OpenWithList"
    DeleteRegKey /ifempty HKLM "Software\Classes\.gpx"
    DeleteRegKey HKLM "${VERB_KEY}"
    DeleteRegKey /ifempty HKLM "${VERB_PARENT}\shell"
    DeleteRegKey /ifempty HKLM "${VERB_PARENT}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
