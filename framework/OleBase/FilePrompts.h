// The suite's save prompt and the file-dialog filter built from extension and description lists.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

class CWnd;

// Builds a class-library filter from "|"-separated extensions and descriptions: one entry per
// extension, then "All Files (*.*)|*.*||". The first extension becomes the default extension.
void BuildFileFilter(CString strExtensions, CString strDescriptions, CString& strFilter,
                     CString& strDefaultExt);

// Chooses the path a download or "Save To Disk" writes to. Without bAlwaysAsk a given name is saved
// into "DownloadPath" without a dialog when that folder exists, unless the file exists,
// "ConfirmFileOverwrite" is set and the user refuses the replacement. The cleaned name never holds a
// folder separator, so a name from a server cannot leave the folder. FALSE when the user cancels;
// strPath then keeps its cleaned name.
BOOL PromptForSavePath(BOOL bAlwaysAsk, CString& strPath, const CString& strTitle,
                       const CString& strExtensions, const CString& strDescriptions, CWnd* pParent);
