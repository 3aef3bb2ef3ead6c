// CGopherListCtrl: the list window of a directory or search listing, and the directory model that the
// engine, the reply parser, the document and the view share: the location, the listing, the history of
// visited levels, the two query dialogs and the transfer slots.
#pragma once

#include "Tolvex/GopherReplyParser.h"
#include "Tolvex/GopherUrl.h"
#include "Tolvex/PhoneSearchDlg.h"
#include "Tolvex/TextSearchDlg.h"
#include "Tolvex/TransferSocket.h"
#include "framework/FileIcons/FileIconCache.h"
#include "framework/ODList/ODList.h"

#include <array>
#include <memory>

// History levels 1 to 49; level 0 takes the record that a full history drops.
enum { GOPHER_HISTORY_LEVELS = 49, GOPHER_TRANSFER_SLOTS = 30 };

// Action digits of listed items: what opening one does.
enum {
    GOPHER_ACTION_DIRECTORY = '0',
    GOPHER_ACTION_TEXT = '1',
    GOPHER_ACTION_NONE = '2',
    GOPHER_ACTION_FILE = '3',
    GOPHER_ACTION_SEARCH = '4',
    GOPHER_ACTION_PHONE = '6',
    GOPHER_ACTION_TELNET = '7'
};

// The list view modes: 1 large icons, 2 list, 3 details, 4 small icons.
enum { GOPHER_VIEW_LARGE = 1, GOPHER_VIEW_LIST = 2, GOPHER_VIEW_DETAILS = 3, GOPHER_VIEW_SMALL = 4 };

// One visited level.
struct CHistoryLevel {
    CString strHost;
    CString strSelector;
    CString strPort;
    CString strSearch;
    CString strPhoneQuery; // the phone-book query of a phone-book level
    int nSelected = 0;     // the item of the level before whose opening led here
    int nKind = GOPHER_KIND_INCOMPLETE;
    CStringArray columns[GOPHER_FIELDS];
};

// How an item looks in the list: its action digit, image and type text.
struct CGopherItemLook {
    char chAction = GOPHER_ACTION_NONE;
    int nImage = 2;
    CString strTypeText;
    BOOL bFile = FALSE; // the type text and image come from the file icons
};
// The look by the item table, for every type except files (whose look the file icons give).
CGopherItemLook GopherItemLook(char chType, const CString& strMark);
// The name that the file icons are asked about: column 0 less its type character, without the
// characters that no file name should hold.
CString GopherFileTypeName(const CString& strColumn0);
// The first three words of a display string and "...", or the string itself with fewer than three blanks.
CString GopherShortName(const CString& strDisplay);

class CTolvexView;
class CTolvexDoc;

class CGopherListCtrl : public CODList {
public:
    CGopherListCtrl();
    // Ends and deletes every transfer still in a slot.
    ~CGopherListCtrl() override;

    // Opens the first selected item by its action digit.
    void OpenSelectedItem();
    // Opens item nItem (the item last opened becomes it).
    void OpenItem(int nItem);
    // A transfer of item nItem of the listing, or of the current location (nItem -1). FALSE when no
    // slot was free.
    BOOL StartTransfer(int nItem);
    // The first free slot, or one whose transfer has finished (its object is deleted first); -1 for none.
    int TakeTransferSlot();
    // A telnet session to the host and port in the desktop's terminal; FALSE when the host is not a
    // host name or address, or nothing could be started.
    static BOOL StartTelnet(const CString& strHost, const CString& strPort);

    // History levels.
    void PushHistoryLevel();
    void SaveHistoryLevel();
    CHistoryLevel& Level(int nLevel) { return m_history[static_cast<size_t>(nLevel)]; }
    // The URL of a level as the history list records it.
    CString GetLevelUrl(int nLevel) const;

    // The search text of the current location: the Text Search dialog's query.
    const CString& GetSearchText() const { return m_searchDlg.m_strFinalQuery; }
    void SetSearchText(const CString& strText) { m_searchDlg.m_strFinalQuery = strText; }
    const CString& GetPhoneQuery() const { return m_phoneDlg.m_strGeneral; }
    void SetPhoneQuery(const CString& strQuery) { m_phoneDlg.m_strGeneral = strQuery; }

    // Empties the listing: the window's items, the columns, the actions and the count.
    void ClearListing();
    // Adds one item of the listing from its five fields, as the reply parser and the history do.
    void AddListingItem(const CString (&fields)[GOPHER_FIELDS]);

    // What the list reaches in the program; set by the document and the view, not owned.
    CTolvexDoc* m_pDoc = nullptr;
    CFileIconCache* m_pIconCache = nullptr;

    // The directory model.
    int m_nKind = GOPHER_KIND_DIRECTORY;
    int m_nPrevKind = GOPHER_KIND_INCOMPLETE;
    int m_nItemCount = 0;
    int m_nPort = 70;
    int m_nHistoryDepth = 0;
    int m_nHistoryTop = 0;
    int m_nTransferSlots = GOPHER_TRANSFER_SLOTS;
    int m_nListHeight = 0;
    int m_nListWidth = 0;
    int m_nOpened = 0;
    int m_nViewMode = GOPHER_VIEW_DETAILS;
    BOOL m_bShortNames = FALSE;
    BOOL m_bBusy = FALSE;
    CString m_strActions;
    CString m_strHost;
    CString m_strSelector;
    CString m_strType;
    CString m_strPort = "70";
    CString m_strConnectedHost;
    CString m_strPlus;
    CString m_strTitle;
    CString m_strDownloadPath;
    std::array<CHistoryLevel, GOPHER_HISTORY_LEVELS + 1> m_history;
    CStringArray m_columns[GOPHER_FIELDS];
    BOOL m_slotInUse[GOPHER_TRANSFER_SLOTS] = {};
    std::unique_ptr<CTransferSocket> m_transfers[GOPHER_TRANSFER_SLOTS];
    CTextSearchDlg m_searchDlg;
    CPhoneSearchDlg m_phoneDlg;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    // A new request for the item just opened: location from its columns, then the engine.
    void RequestItem(int nItem);
    CTolvexView* GetActiveView() const;
};

// The "History" list of the program's profile: the URL moves to its end (or is appended).
void RecordHistoryUrl(const CString& strUrl);
