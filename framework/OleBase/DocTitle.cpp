// Title composition and the recently-used-list test of the base document.
#include "framework/OleBase/DocTitle.h"

#include "framework/OleBase/RegistryKey.h"
#include "framework/OleBase/SuiteText.h"

// Works out a document's place, title and recently-used-list test from strings alone, without
// looking at the disk. ComposeDocumentTitle turns to GetHoldingFolderName for the place when the
// document is not in the incoming folder.
CString GetHoldingFolderName(const CString& strPath) {
    int nCut = strPath.ReverseFind('\\');
    if (nCut < 0)
        nCut = strPath.ReverseFind(':');
    if (nCut <= 0)
        return CString();
    const CString strFolder = strPath.Left(nCut);
    // For "C:\Docs\a.txt" the rest is "C:\Docs" and the name "Docs". For "C:\a.txt" the rest is
    // "C:"; ReverseFind then gives -1, and Mid(0) keeps it whole.
    return strFolder.Mid(strFolder.ReverseFind('\\') + 1);
}

CString ComposeDocumentTitle(HINSTANCE hModule, BOOL bHasURL, const CString& strDocTitle, BOOL bInIncoming,
                             const CString& strPath) {
    if (!bHasURL)
        return LoadSuiteString(hModule, IDS_SUITE_UNTITLED);
    const CString strPlace =
        bInIncoming ? LoadSuiteString(hModule, IDS_SUITE_INCOMING_PLACE) : GetHoldingFolderName(strPath);
    if (strPlace.IsEmpty())
        return strDocTitle;
    CString strTitle;
    FormatSuiteString(strTitle, hModule, IDS_SUITE_TITLE_FORMAT, strDocTitle.GetString(),
                      strPlace.GetString());
    return strTitle;
}

BOOL IsExcludedFromRecentList(HINSTANCE hModule, const CString& strPath) {
    const CString strEnding = LoadSuiteString(hModule, IDS_SUITE_TEMP_ENDING);
    // The rule is meant for a four-character ending; any other length never excludes.
    if (strEnding.GetLength() != 4 || strPath.GetLength() < 4)
        return FALSE;
    CString strTail = strPath.Right(4);
    strTail.MakeLower();
    // Just the path's tail was lowered, so the stored ending has to be in lower case to match.
    return strTail == strEnding;
}
