; The Vexaglyph installer: per user, no administrator rights, for 64-bit Windows.
;
; Built by scripts/package:
;   makensis -DVERSION=x.y.z -DSTAGE=DIR -DICON=FILE -DOUTFILE=FILE packaging/vexaglyph.nsi
; STAGE holds Vexaglyph.exe, README.txt and LICENSE.txt. /S runs the installer and the
; uninstaller silently; /D=DIR (last on the command line) chooses another folder.

!ifndef VERSION | STAGE | ICON | OUTFILE
    !error "define VERSION, STAGE, ICON and OUTFILE"
!endif

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel user

!define VX_NAME "Vexaglyph"
!define VX_PUBLISHER "Talvoren"
!define VX_EXE "Vexaglyph.exe"
!define VX_UNINSTALLER "Uninstall.exe"
!define VX_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vexaglyph"
!define VX_RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define VX_SETTINGS_KEY "Software\Vexaglyph"
; The program's main window and its splash, which shows for a few seconds before it.
!define VX_MAIN_CLASS "VexaglyphOpciones"
!define VX_SPLASH_CLASS "VexaglyphSplash"
!define VX_CLOSE_WAIT_MS 10000
!define SYNCHRONIZE 0x00100000

Name "${VX_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${VX_NAME}"
; An upgrade goes where the last version went.
InstallDirRegKey HKCU "${VX_UNINSTALL_KEY}" "InstallLocation"
BrandingText "${VX_NAME} ${VERSION}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${VX_EXE}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${VX_NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${VX_PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${VX_NAME} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "© ${VX_PUBLISHER}, CC BY-NC-ND 4.0"

; Asks a running copy to close, the way the Task Manager does (WM_CLOSE to its main window,
; which then closes without asking), and waits for its process to end. When it does not, the
; user is asked to close it and retry; cancelling (and silent mode) stops with exit code 2.
!macro VX_CLOSE_RUNNING_COPY UN
Function ${UN}CloseRunningCopy
    retry:
    StrCpy $R9 0
    find:
    FindWindow $R0 "${VX_MAIN_CLASS}"
    ${If} $R0 == 0
        ; Just started: wait for the splash to hand over to the main window.
        FindWindow $R1 "${VX_SPLASH_CLASS}"
        ${If} $R1 == 0
            Return
        ${EndIf}
        ${If} $R9 >= 100
            Goto still_running
        ${EndIf}
        IntOp $R9 $R9 + 1
        Sleep 100
        Goto find
    ${EndIf}

    DetailPrint "Closing the running ${VX_NAME}..."
    System::Call 'user32::GetWindowThreadProcessId(p R0, *i .R1) i'
    System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i R1) p .R2'
    System::Call 'user32::PostMessageW(p R0, i ${WM_CLOSE}, p 0, p 0)'
    ${If} $R2 <> 0
        System::Call 'kernel32::WaitForSingleObject(p R2, i ${VX_CLOSE_WAIT_MS}) i .R3'
        System::Call 'kernel32::CloseHandle(p R2)'
        ${If} $R3 == 0
            Return
        ${EndIf}
    ${Else}
        ; No handle to wait on: watch the window instead.
        ${DoWhile} $R9 < 100
            IsWindow $R0 +2
            Return
            IntOp $R9 $R9 + 1
            Sleep 100
        ${Loop}
    ${EndIf}

    still_running:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${VX_NAME} is still running.$\r$\n$\r$\nPlease close it (from its window or its tray menu), then press Retry." /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Abort "${VX_NAME} is still running."
FunctionEnd
!macroend
!insertmacro VX_CLOSE_RUNNING_COPY ""
!insertmacro VX_CLOSE_RUNNING_COPY "un."

Section "${VX_NAME}"
    SectionIn RO
    Call CloseRunningCopy

    SetOutPath "$INSTDIR"
    File "${STAGE}/${VX_EXE}"
    File "${STAGE}/README.txt"
    File "${STAGE}/LICENSE.txt"
    WriteUninstaller "$INSTDIR\${VX_UNINSTALLER}"

    SetShellVarContext current
    CreateShortcut "$SMPROGRAMS\${VX_NAME}.lnk" "$INSTDIR\${VX_EXE}"

    ; The entry in the user's list of installed programs. The settings key is left as it is.
    WriteRegStr HKCU "${VX_UNINSTALL_KEY}" "DisplayName" "${VX_NAME}"
    WriteRegStr HKCU "${VX_UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${VX_UNINSTALL_KEY}" "Publisher" "${VX_PUBLISHER}"
    WriteRegStr HKCU "${VX_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${VX_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${VX_EXE},0"
    WriteRegStr HKCU "${VX_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${VX_UNINSTALLER}"'
    WriteRegStr HKCU "${VX_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${VX_UNINSTALLER}" /S'
    WriteRegDWORD HKCU "${VX_UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${VX_UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${VX_UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    Call un.CloseRunningCopy

    Delete "$INSTDIR\${VX_EXE}"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${VX_NAME}.lnk"
    DeleteRegValue HKCU "${VX_RUN_KEY}" "${VX_NAME}"
    DeleteRegKey HKCU "${VX_UNINSTALL_KEY}"

    ; Kept unless the user says otherwise; silent mode keeps them.
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Also remove your ${VX_NAME} settings?$\r$\n$\r$\nKeep them if you mean to install ${VX_NAME} again." /SD IDNO IDNO keep_settings
    DeleteRegKey HKCU "${VX_SETTINGS_KEY}"
    keep_settings:

    Delete "$INSTDIR\${VX_UNINSTALLER}"
    RMDir "$INSTDIR"
SectionEnd
