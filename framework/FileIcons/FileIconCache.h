// CFileIconCache: what the shell knows about file types (type name, small and large icon, associated
// program) for the programs' file lists, one image-list entry per distinct type text.
#pragma once

#include "platform/classlib/String.h"
#include "platform/commctrl/ImageList.h"
#include "platform/gdi/Bitmap.h"
#include "platform/types/WinTypes.h"

class CFileIconCache {
public:
    // Both image lists (16 and 32 pixels, masked, 5 images growing by 5) and the temporary folder.
    CFileIconCache();
    ~CFileIconCache() = default;
    CFileIconCache(const CFileIconCache&) = delete;
    CFileIconCache& operator=(const CFileIconCache&) = delete;

    // Appends nCount of the caller's own images, cut from the two strips with crMask transparent; the
    // index of the first.
    int AddBitmaps(int nCount, CBitmap* pSmall, CBitmap* pLarge, COLORREF crMask);
    // Appends one of the caller's own images; its index.
    int AddIcons(HICON hSmall, HICON hLarge);
    // The entries so far are the caller's; ResetToBase keeps them.
    void SetBaseCount();
    // Removes every file-type entry.
    void ResetToBase();

    // The type text and entry of an existing file; TRUE when its extension is registered. *pIndex is
    // -1 when the shell gives no icon, and for a path longer than 1023 characters, which is refused.
    BOOL LookupFile(CString strPath, CString& strTypeText, int* pIndex);
    // The same for a name that need not exist, asked through an empty probe file of that name in a
    // private folder of its own in the temporary folder: no file of the user's is ever touched.
    BOOL GetIconIndex(CString strName, CString& strTypeText, int* pIndex);
    // Whether a program is associated with the name's type, through the same kind of probe. A probe
    // that cannot be made means no program.
    BOOL HasAssociatedProgram(CString strName);
    // Whether a program is associated with an existing file's type.
    BOOL FindAssociatedProgram(CString strPath);
    // Opens the file with its type's default program; a failure is not reported.
    void OpenFile(CString strPath);

    // 0: the small images, 1: the large ones.
    CImageList* GetImageList(int nWhich);

private:
    // Makes the probe for a name in a fresh private folder: TRUE with both paths when the probe file
    // exists. Without a folder strProbe is still the path the probe would have had.
    BOOL MakeProbe(const CString& strName, CString& strFolder, CString& strProbe);
    // Removes the probe and its folder; FALSE when something was left.
    static BOOL RemoveProbe(const CString& strFolder, const CString& strProbe);

    CImageList m_imageLists[2];
    CStringArray m_strTypes;
    CString m_strTempDir;
    int m_nBaseCount = 0;
};
