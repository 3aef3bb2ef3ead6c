// CFileIconCache: file-type texts from HKEY_CLASSES_ROOT, icons and programs from the shell, and the
// probe files that let the shell answer for names that exist only remotely.
#include "framework/FileIcons/FileIconCache.h"

#include "framework/OleBase/RegistryKey.h"
#include "platform/classlib/Exception.h"
#include "platform/classlib/File.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/FileSystem.h"
#include "platform/shell/Shell.h"
#include "platform/user/Wnd.h"

#include <cstring>
#include <random>

namespace {

// The shell's calls take the path in a buffer of this size.
const int kPathBuffer = 1024;
// Pixel sizes despite the name: each value is both the width and the height of the images in the
// list with the same index, small first and large second.
const int kImageCounts[2] = {16, 32};

// The probe's folder: a name without a dot, so it never lends the probe an extension.
CString ProbeFolderName() {
    // Seeded once per process, so the repeated calls in MakeProbe's retry loop draw new numbers
    // rather than the same name again.
    static std::mt19937 s_random{std::random_device{}()};
    CString str;
    str.Format("orvprobe%08x", static_cast<unsigned>(s_random()));
    return str;
}

} // namespace

CFileIconCache::CFileIconCache() {
    for (int i = 0; i < 2; ++i)
        m_imageLists[i].Create(kImageCounts[i], kImageCounts[i], ILC_MASK, 5, 5);
    char szTemp[kPathBuffer] = {};
    const DWORD nLength = GetTempPath(sizeof szTemp, szTemp);
    // GetTempPath returns the size it needs when the buffer is too small, so a length at or above
    // the buffer size is a failure like 0. The folder then stays empty and MakeProbe creates
    // nothing.
    if (nLength > 0 && nLength < sizeof szTemp) {
        m_strTempDir = szTemp;
        if (m_strTempDir.Right(1) != "\\")
            m_strTempDir += '\\';
    }
}

// The index of an entry in m_strTypes is also its image index in both lists, so every addition
// must grow all three together. With three entries present, adding two returns 3 and takes 3 and
// 4. The empty texts only hold the places: LookupFile searches with a text that is not empty, so
// it cannot match them.
int CFileIconCache::AddBitmaps(int nCount, CBitmap* pSmall, CBitmap* pLarge, COLORREF crMask) {
    const int nFirst = m_strTypes.GetSize();
    for (int i = 0; i < nCount; ++i)
        m_strTypes.Add(CString());
    m_imageLists[0].Add(pSmall, crMask);
    m_imageLists[1].Add(pLarge, crMask);
    return nFirst;
}

int CFileIconCache::AddIcons(HICON hSmall, HICON hLarge) {
    const int nIndex = m_strTypes.Add(CString());
    m_imageLists[0].Add(hSmall);
    m_imageLists[1].Add(hLarge);
    return nIndex;
}

void CFileIconCache::SetBaseCount() {
    m_nBaseCount = m_strTypes.GetSize();
}

void CFileIconCache::ResetToBase() {
    // Removing an image moves the later ones down, so the loop runs from the end and the indexes
    // still to be removed stay valid. Without an earlier SetBaseCount the base is 0 and the
    // caller's own images go too.
    for (int i = m_strTypes.GetSize() - 1; i >= m_nBaseCount; --i) {
        m_imageLists[0].Remove(i);
        m_imageLists[1].Remove(i);
    }
    m_strTypes.SetSize(m_nBaseCount);
}

BOOL CFileIconCache::LookupFile(CString strPath, CString& strTypeText, int* pIndex) {
    strTypeText.Empty();
    *pIndex = -1;
    // The shell's buffer would cut a longer path and answer for another file.
    if (strPath.GetLength() >= kPathBuffer)
        return FALSE;

    CString strExtension;
    BOOL bRegistered = FALSE;
    const int nDot = strPath.ReverseFind('.');
    if (nDot >= 0) {
        strExtension = strPath.Mid(nDot + 1);
        CRegistryKey root(HKEY_CLASSES_ROOT, CString());
        // The text takes two steps: the default value of the extension's key names a class, and
        // the default value of that class's key is the type text. An extension without a usable
        // class still counts as registered.
        if (root.SubKeyExists("." + strExtension)) {
            bRegistered = TRUE;
            CRegistryKey extension(HKEY_CLASSES_ROOT, "." + strExtension);
            const CString strClass = extension.ReadDefaultString();
            if (!strClass.IsEmpty() && root.SubKeyExists(strClass)) {
                CRegistryKey type(HKEY_CLASSES_ROOT, strClass);
                strTypeText = type.ReadDefaultString();
            }
        }
    }
    // The text is never left empty: "data.xyz" without a registered text gives "XYZ File", and a
    // name without a dot gives "File".
    if (strTypeText.IsEmpty()) {
        if (strExtension.IsEmpty()) {
            strTypeText = "File";
        } else {
            strTypeText = strExtension;
            strTypeText.MakeUpper();
            strTypeText += " File";
        }
    }

    char szPath[kPathBuffer] = {};
    // ExtractAssociatedIcon may write to the path it is given, so it gets a copy. The length check
    // above leaves at least one zero byte behind the text as terminator.
    std::memcpy(szPath, strPath.GetString(), static_cast<size_t>(strPath.GetLength()));
    WORD wIndex = 0;
    CWinApp* pApp = AfxGetApp();
    HICON hIcon = ExtractAssociatedIcon(pApp ? pApp->m_hInstance : nullptr, szPath, &wIndex);
    if (!hIcon)
        return bRegistered;

    // Types are told apart by their text alone, so two extensions with the same text share one
    // entry and the first icon stays. The newly extracted icon is still ours to destroy.
    for (int i = 0; i < m_strTypes.GetSize(); ++i) {
        if (m_strTypes[i] == strTypeText) {
            *pIndex = i;
            DestroyIcon(hIcon);
            return bRegistered;
        }
    }
    *pIndex = m_strTypes.Add(strTypeText);
    // The one icon goes into both lists, even though their image sizes differ, to keep their
    // indexes in step with m_strTypes.
    m_imageLists[1].Add(hIcon);
    m_imageLists[0].Add(hIcon);
    DestroyIcon(hIcon);
    return bRegistered;
}

BOOL CFileIconCache::MakeProbe(const CString& strName, CString& strFolder, CString& strProbe) {
    // A remote name may use either separator; only its last part names the probe.
    int nLastSep = -1;
    for (int i = 0; i < strName.GetLength(); ++i)
        if (strName[i] == '\\' || strName[i] == '/')
            nLastSep = i;
    CString strPart = strName.Mid(nLastSep + 1);
    // An empty part, "." or ".." would name a folder instead of a file in it. "/pub/readme.txt"
    // gives "readme.txt", while "/pub/" falls back to "probe".
    if (strPart.IsEmpty() || strPart == "." || strPart == "..")
        strPart = "probe";

    strFolder.Empty();
    if (!m_strTempDir.IsEmpty()) {
        for (int nTry = 0; nTry < 16 && strFolder.IsEmpty(); ++nTry) {
            const CString strCandidate = m_strTempDir + ProbeFolderName();
            // CreateDirectory fails on an existing name, so success proves that the folder is new.
            // Only a name collision is worth another try; any other error would come back for each
            // name.
            if (CreateDirectory(strCandidate, nullptr))
                strFolder = strCandidate;
            else if (GetLastError() != ERROR_ALREADY_EXISTS)
                break;
        }
    }
    const CString strBase = strFolder.IsEmpty() ? m_strTempDir : strFolder + "\\";
    strProbe = strBase + strPart;
    // A long name is probed by its extension alone, so the probe's path still fits the shell's buffer.
    if (strProbe.GetLength() >= kPathBuffer) {
        // Mid keeps the dot, so a very long name ending in ".txt" becomes "probe.txt" and still
        // shows its type.
        const int nDot = strPart.ReverseFind('.');
        strProbe = strBase + "probe" + (nDot >= 0 ? strPart.Mid(nDot) : CString());
    }
    // This test comes after strProbe is built because GetIconIndex uses the path for the type text
    // even when no folder could be made.
    if (strFolder.IsEmpty())
        return FALSE;
    try {
        // The folder is new and the program's own, so creating the file there destroys nothing.
        CFile probe(strProbe, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone);
        probe.Close();
    } catch (CFileException&) {
        // strFolder stays set, so the caller's RemoveProbe still removes the empty folder.
        return FALSE;
    }
    return TRUE;
}

BOOL CFileIconCache::RemoveProbe(const CString& strFolder, const CString& strProbe) {
    // Without a private folder strProbe may point straight into the temporary folder, at a file
    // that is not ours, so nothing may be deleted.
    if (strFolder.IsEmpty())
        return TRUE;
    BOOL bRemoved = TRUE;
    if (GetFileAttributes(strProbe) != INVALID_FILE_ATTRIBUTES) {
        try {
            CFile::Remove(strProbe);
        } catch (CFileException&) {
            bRemoved = FALSE;
        }
    }
    // RemoveDirectory stands first so that it is tried even after the probe could not be deleted;
    // it succeeds only on an empty folder.
    return RemoveDirectory(strFolder) && bRemoved;
}

BOOL CFileIconCache::GetIconIndex(CString strName, CString& strTypeText, int* pIndex) {
    CString strFolder, strProbe;
    MakeProbe(strName, strFolder, strProbe);
    // Without a probe the shell still answers from the name, only without an icon.
    const BOOL bRegistered = LookupFile(strProbe, strTypeText, pIndex);
    RemoveProbe(strFolder, strProbe);
    return bRegistered;
}

BOOL CFileIconCache::HasAssociatedProgram(CString strName) {
    CString strFolder, strProbe;
    const BOOL bProbe = MakeProbe(strName, strFolder, strProbe);
    // No probe means no call to FindExecutable, but RemoveProbe still runs, since the folder may
    // exist without its file.
    const BOOL bAssociated = bProbe && FindAssociatedProgram(strProbe);
    RemoveProbe(strFolder, strProbe);
    return bAssociated;
}

BOOL CFileIconCache::FindAssociatedProgram(CString strPath) {
    char szResult[kPathBuffer] = {};
    const HINSTANCE hResult = FindExecutable(strPath, "", szResult);
    // FindExecutable reports success with a value above 32; smaller values are error codes, not
    // handles.
    return reinterpret_cast<uintptr_t>(hResult) > 32 ? TRUE : FALSE;
}

void CFileIconCache::OpenFile(CString strPath) {
    CWinApp* pApp = AfxGetApp();
    HWND hWnd = pApp && pApp->m_pMainWnd ? pApp->m_pMainWnd->GetSafeHwnd() : nullptr;
    ShellExecute(hWnd, nullptr, strPath, nullptr, "", SW_SHOW);
}

CImageList* CFileIconCache::GetImageList(int nWhich) {
    return nWhich == 0 || nWhich == 1 ? &m_imageLists[nWhich] : nullptr;
}
