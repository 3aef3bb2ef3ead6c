// CComponentCreatorApp: the component creator, a program without a main window that registers the
// component document type with the shell, removes it again, or runs the component wizard on the new
// file that the shell's New menu made.
#pragma once

#include "platform/classlib/String.h"
#include "platform/docview/WinApp.h"

class CComponentCreatorApp : public CWinApp {
public:
    // What a command line asks for.
    enum RunKind { runRegister, runUnregister, runWizard };

    CComponentCreatorApp();

    // Registers, unregisters or runs the wizard on the command line's file; always FALSE, so that no
    // message loop runs.
    BOOL InitInstance() override;

    // Writes the ".Orv" type with its New-menu entry and the "BrelmontOrvantaCreator" class for this
    // program. On any failure everything is removed again and the result is FALSE.
    static BOOL Register();
    // The same for the program at strProgramPath.
    static BOOL RegisterProgram(const CString& strProgramPath);
    // Deletes ".Orv" and "BrelmontOrvantaCreator" with everything below them; failures are ignored.
    static void Unregister();

    // The install and uninstall words (strings 5 and 6 of the suite's string module); each stays empty
    // when the module or the string is missing.
    static void LoadSwitchWords(CString& strInstall, CString& strUninstall);
    // Empty or "/" + install word: register; "/" + uninstall word: unregister; letter case ignored and
    // an empty word matching nothing. Anything else names the new file.
    static RunKind ClassifyCommandLine(const CString& strCmdLine, const CString& strInstall,
                                       const CString& strUninstall);

    // Runs the three-page wizard on the new file; the sheet's result (1 after Finish).
    virtual int RunWizard(const CString& strPath);

protected:
    void OnHelp();

    DECLARE_MESSAGE_MAP()
};
