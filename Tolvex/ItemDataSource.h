// CItemDataSource: the selected text and file items of a listing as the clipboard's or a drag's data:
// their contents one after the other as text (CF_TEXT), and the files that hold them (CF_HDROP). Both
// are rendered when a program asks; a drag fetches the items only then.
#pragma once

#include "platform/classlib/String.h"
#include "platform/classlib/WeakRef.h"
#include "platform/ole/OleDataSource.h"

class CTolvexDoc;
class CTolvexView;

// The name of an item's file: column 0 (type character and display string) without the characters no
// file name here should hold, less its type character, then "." and the type's extension ("txt" for
// '0', "html" for 'h', "uue" for '6', "gif" for 'g', none for the others, which leaves the "."). Empty
// when nothing of column 0 would name a file.
CString MakeItemFileName(const CString& strColumn0);

// Creates an item's file, new and empty, under its name in a folder of its own, made new for it in the
// temporary folder, so that no other file, and no other item of the same name, is ever touched. The
// folder and the file go to the document's list of temporary files. The open handle (read and write)
// and the path, or -1 and an empty path when nothing could be made.
int CreateItemTempFile(CTolvexDoc& doc, const CString& strColumn0, CString& strPath);

// How fetching one item ended.
enum { ITEM_FETCHED, ITEM_NO_SLOT, ITEM_GONE };
// Fetches one item, in a transfer slot of the document's list, into pFile (when given) or into the
// run-time handle nHandle, and waits until it has finished. ITEM_NO_SLOT: every slot held a running
// transfer and nothing was fetched. ITEM_GONE: the document was destroyed during the wait (touch
// nothing of it, nor of its views). A failed transfer is ITEM_FETCHED with what arrived.
int FetchGopherItem(CTolvexDoc& doc, const CString& strHost, const CString& strPort,
                    const CString& strSelector, const CString& strPlusMark, const CString& strName,
                    CFile* pFile, int nHandle);

class CItemDataSource : public COleDataSource {
public:
    // Copies the item lists in order and offers CF_TEXT and CF_HDROP for rendering. For Copy
    // (bClipboard), pTempPaths are the files that Copy fetched the items into (an empty path for an
    // item whose file could not be made); a drag makes its files when the file list is asked for.
    CItemDataSource(BOOL bClipboard, CStringArray& hosts, CStringArray& ports, CStringArray& selectors,
                    CStringArray& plusMarks, CStringArray& names, int nHeldKey, CTolvexView* pView,
                    const CStringArray* pTempPaths = nullptr);
    ~CItemDataSource() override;

    BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile) override;

    CStringArray m_hosts;
    CStringArray m_selectors;
    CStringArray m_ports;
    CStringArray m_plusMarks;
    CStringArray m_tempPaths;
    BOOL m_bRefuseFirstDrop = TRUE;
    BOOL m_bClipboard = FALSE;
    CWeakRef<CTolvexView> m_pView; // not owned; null for Copy, and once the view is gone
    int m_nHeldKey = 0;

private:
    BOOL RenderText(CFile& file);
    BOOL RenderFileList(CFile& file);
    // The document a drag's items are fetched for; null when it or the view is gone.
    CTolvexDoc* Document() const;

    CStringArray m_names; // column 0 of each item
};
