; SPDX-License-Identifier: GPL-3.0-or-later
; The Setup of quandrelle for Windows: installs for the current user, without
; administrator rights, to %LOCALAPPDATA%\Programs\quandrelle, in German where
; Windows speaks German and in English elsewhere; a Start-menu shortcut, a
; desktop shortcut if the user ticks it, and an entry under Settings → Apps.
; A newer version goes in over an older one by the older one's uninstaller
; first, wherever the older one lies (its entry under Settings → Apps names
; the folder), keeping the desktop shortcut as the user chose it (remembered
; under the program's key, preselected, also under /S); the uninstaller
; removes exactly what the Setup made. /S installs and uninstalls without a
; question; /DESKTOP=1 or /DESKTOP=0 chooses the desktop shortcut there.
; While quandrelle runs (it holds a mutex named by its application id, from
; the start, in the window and on the command line alike), neither changes
; anything: the Setup asks to close it, when it starts and again right before
; it changes anything, and under /S it ends with status 2. So it ends, having
; changed nothing, when the older version's uninstaller refuses or fails.
;
; makensis -DVERSION=… -DAPP_ID=… -DTITLE=… -DPUBLISHER=… -DICON=… -DLICENCE_EN=…
;   -DLICENCE_DE=… -DWELCOME_PICTURE=<164×314 bitmap> -DHEADER_PICTURE=<150×57 bitmap>
;   -DFILES=<install list> -DREMOVE=<uninstall list> -DOUTFILE=… setup.nsi

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; What goes into the Setup carries no time of its own, so that two builds of
; the same source give the same bytes.
SetDateSave off
ManifestDPIAware true
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
; 1 where the Setup made a desktop shortcut, 0 where the user chose none.
!define DESKTOP_VALUE "DesktopShortcut"
!define SHORTCUT "${TITLE}.lnk"

Name "${TITLE}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\quandrelle"
; An earlier installation stays where the user put it.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "quandrelle ${VERSION}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The program's own pictures, drawn at build time: beside the welcome and
; finish pages' text, and at the right of every other page's header.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WELCOME_PICTURE}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER_PICTURE}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\quandrelle.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE $(licence)
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The first language is the one for every Windows that speaks neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

LicenseLangString licence ${LANG_ENGLISH} "${LICENCE_EN}"
LicenseLangString licence ${LANG_GERMAN} "${LICENCE_DE}"
; The components' names are short enough for the list, which scrolls
; sideways otherwise; what each brings, and that the program always comes,
; its description says.
LangString desktopSection ${LANG_ENGLISH} "Desktop shortcut"
LangString desktopSection ${LANG_GERMAN} "Desktop-Verknüpfung"
LangString programDescription ${LANG_ENGLISH} "The program with its licences and its source, and a shortcut in the Start menu. Always installed."
LangString programDescription ${LANG_GERMAN} "Das Programm mit seinen Lizenzen und seinem Quelltext, dazu eine Verknüpfung im Startmenü. Wird immer installiert."
LangString desktopDescription ${LANG_ENGLISH} "A shortcut on the desktop that starts the program."
LangString desktopDescription ${LANG_GERMAN} "Eine Verknüpfung auf dem Desktop, die das Programm startet."
LangString closeProgram ${LANG_ENGLISH} "${TITLE} is running. Please close it, then choose Retry."
LangString closeProgram ${LANG_GERMAN} "${TITLE} läuft noch. Bitte beenden Sie das Programm und wählen Sie dann „Wiederholen“."
; $R0 is the folder of the installed version, $R1 what its uninstaller answered.
LangString notRemoved ${LANG_ENGLISH} "The installed ${TITLE} in $R0 could not be removed (status $R1). Nothing was changed."
LangString notRemoved ${LANG_GERMAN} "Das installierte ${TITLE} in $R0 ließ sich nicht entfernen (Status $R1). Es wurde nichts geändert."

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
!macro versionKeys language description
    VIAddVersionKey /LANG=${language} "ProductName" "${TITLE}"
    VIAddVersionKey /LANG=${language} "CompanyName" "${PUBLISHER}"
    VIAddVersionKey /LANG=${language} "LegalCopyright" "GNU GPL 3.0 or later"
    VIAddVersionKey /LANG=${language} "FileDescription" "${description}"
    VIAddVersionKey /LANG=${language} "FileVersion" "${VERSION}"
    VIAddVersionKey /LANG=${language} "ProductVersion" "${VERSION}"
!macroend
!insertmacro versionKeys ${LANG_ENGLISH} "Setup of ${TITLE} ${VERSION}"
!insertmacro versionKeys ${LANG_GERMAN} "Installation von ${TITLE} ${VERSION}"

; Nothing is changed while the program runs: its files are locked, and an
; uninstaller that had already removed the shortcut and the entry would
; leave a broken installation.
!macro refuseWhileRunning un
Function ${un}refuseWhileRunning
    retry:
    ; SYNCHRONIZE access is enough to see that the mutex exists.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${APP_ID}") p .r0'
    ${If} $0 <> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        IfSilent quit
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(closeProgram)" /SD IDCANCEL IDRETRY retry
        quit:
        SetErrorLevel 2
        Quit
    ${EndIf}
FunctionEnd
!macroend
!insertmacro refuseWhileRunning ""
!insertmacro refuseWhileRunning "un."

; An earlier version in the folder $R0 leaves by its own uninstaller, which
; knows its files. Told where it lies (_?=), the uninstaller runs in place
; and answers with its status; it cannot remove itself, nor so the folder.
; When it refuses (status 2: the program runs, and it has changed nothing)
; or fails, the Setup stops there, before it has changed anything itself.
Function removeInstallation
    ${IfNot} ${FileExists} "$R0\uninstall.exe"
        Return
    ${EndIf}
    retry:
    StrCpy $R1 ""
    ExecWait '"$R0\uninstall.exe" /S _?=$R0' $R1
    ${If} $R1 == 0
        Delete "$R0\uninstall.exe"
        RMDir "$R0"
        Return
    ${EndIf}
    ${If} $R1 == 2
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(closeProgram)" /SD IDCANCEL IDRETRY retry
    ${Else}
        MessageBox MB_OK|MB_ICONSTOP "$(notRemoved)" /SD IDOK
    ${EndIf}
    SetErrorLevel 2
    Quit
FunctionEnd

Section "!${TITLE}" program
    SectionIn RO
    ; The program may have been started while the pages were open.
    Call refuseWhileRunning
    ; The installed version, where its entry says, even when the user chose
    ; another folder: left there, its uninstaller would one day remove this
    ; version's entry. Then whatever lies in the chosen folder.
    ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 != ""
        Call removeInstallation
    ${EndIf}
    StrCpy $R0 "$INSTDIR"
    Call removeInstallation
    !include "${FILES}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\quandrelle.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quandrelle.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "$(desktopSection)" desktop
    CreateShortcut "$DESKTOP\${SHORTCUT}" "$INSTDIR\quandrelle.exe"
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${program} $(programDescription)
    !insertmacro MUI_DESCRIPTION_TEXT ${desktop} $(desktopDescription)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    SetShellVarContext current
    Call refuseWhileRunning
    ; The desktop shortcut as the user had it: remembered by this Setup, or,
    ; after a version that did not remember it, the shortcut on the desktop.
    ClearErrors
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "${DESKTOP_VALUE}"
    ${If} ${Errors}
        StrCpy $0 0
        ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $1 != ""
        ${AndIf} ${FileExists} "$DESKTOP\${SHORTCUT}"
            StrCpy $0 1
        ${EndIf}
    ${EndIf}
    ; What the command line says wins: /DESKTOP=1 or /DESKTOP=0.
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/DESKTOP=" $2
    ${IfNot} ${Errors}
        StrCpy $0 $2
    ${EndIf}
    ${If} $0 == 1
        !insertmacro SelectSection ${desktop}
    ${EndIf}
FunctionEnd

Function .onInstSuccess
    ${If} ${SectionIsSelected} ${desktop}
        WriteRegDWORD HKCU "${UNINSTALL_KEY}" "${DESKTOP_VALUE}" 1
    ${Else}
        WriteRegDWORD HKCU "${UNINSTALL_KEY}" "${DESKTOP_VALUE}" 0
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext current
    Call un.refuseWhileRunning
FunctionEnd

Section "Uninstall"
    !include "${REMOVE}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${SHORTCUT}"
    ; A link of that name that the user made stays.
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "${DESKTOP_VALUE}"
    ${If} $0 == 1
        Delete "$DESKTOP\${SHORTCUT}"
    ${EndIf}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
