// CWebDoc: the web browser's single document: the page shown, the page being fetched, the downloads under
// way, the back/forward list and the history list that fills the URL box.
#pragma once

#include "WEB/WebCache.h"
#include "WEB/WebObject.h"
#include "framework/OleBase/OleBaseDoc.h"
#include "platform/classlib/String.h"

#include <memory>
#include <vector>

class CUrl;
class CView;
class CWebCntrItem;

// Entries of the back/forward list and of the "History List" section.
#define WEB_PAGELIST_SIZE 64

typedef std::unique_ptr<CWebObject> CWebObjectPtr;

class CWebDoc : public COleBaseDoc, public CWebObjectSite {
    DECLARE_DYNCREATE(CWebDoc)

public:
    CWebDoc();
    ~CWebDoc() override;

    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;

    // The framework's hooks.
    void OnReconnect() override;
    void OnDisconnect() override;
    BOOL PromptForURL(CWnd* pParent) override;
    BOOL HasURL() override;
    void GetDocumentTitle(CString& strTitle) override;
    void GetDocumentURL(CString& strURL) override;
    void GetDocumentHost(CString& strHost) override;
    virtual void UpdateHistoryTitle();

    // What a retrieval needs of its document.
    void GetCredentials(CString& strUser, CString& strPassword, CString& strOrigin) override;
    void SetCredentials(const CString& strUser, const CString& strPassword,
                        const CString& strOrigin) override;
    BOOL IsStopped() override { return m_bStopped; }
    void SetPendingReleased(BOOL bReleased) override { m_bPendingReleased = bReleased; }
    void ShowTransferStatus(int nStateCode, const CString& strText) override;
    CWebCache* GetCache() override { return &m_cache; }

    // Every navigation of the program; pUrl must be valid.
    void OpenURL(std::unique_ptr<CUrl> pUrl, BOOL bPost, CString strPostBody) override;
    // Makes the pending page current.
    void ActivatePendingPage() override;
    // Drops the pending page (its retrieval failed or was stopped); the document then has no URL.
    void CancelPending() override;
    // The pending page became a download: it leaves the pending slot for the download list.
    void AddDownload(CWebObject* pObject) override;
    // Removes a finished download; its object is deleted once the call that ended it has returned.
    void RemoveDownload(CWebObject* pObject) override;
    int GetDownloadCount() override { return static_cast<int>(m_downloads.size()); }
    void AddToPageList(CUrl* pUrl);
    // An empty text refills the URL box from "History List"; any other text becomes its new head.
    void UpdateHistoryList(CString strURL);
    // The URL box's entry callback. Always 0.
    int OnUrlEntered(const CString& strText, int nIndex);

    // Deletes the web objects and embedded items that left their slots; called when no handler of theirs
    // can be running.
    void ReleaseRetired();

    CWebObject* GetCurrent() const { return m_pCurrent.get(); }
    CWebObject* GetPending() const { return m_pPending.get(); }
    const std::vector<CWebObjectPtr>& GetDownloads() const { return m_downloads; }
    const char* GetURL() const { return m_pszURL ? m_pszURL->c_str() : nullptr; }
    int GetPageCount() const { return m_nPageCount; }
    int GetPagePos() const { return m_nPagePos; }
    CString GetPageListEntry(int nIndex) const { return m_pageList[nIndex]; }

    // Shows the URL's document of the program registered for its scheme in place (WebDocEmbed.cpp).
    void OpenOtherScheme(CUrl* pUrl);
    // Gives the view its edge back and deactivates the item shown in place, which ends its program.
    void EndInPlaceItem();
    // The item's program ended by itself.
    void OnInPlaceItemClosed(CWebCntrItem* pItem);
    CWebCntrItem* GetInPlaceItem() const { return m_pInPlaceItem; }

    // The document's dialogs (WebDocDialogs.cpp). The New Page dialog, and the Web Wizard when its
    // Wizard button is pressed: the URL text given, empty when none was.
    CString ShowNewPageDialog(CWnd* pOwner);
    // The Web Options sheet; the download folder is read again afterwards, whatever the result.
    void ShowOptions();
    // The Page Properties sheet for the pop-up menu's link or image, else for the current page.
    void ShowProperties();
    // A new page-source window with the current page's bytes.
    void ShowPageSource();

protected:
    afx_msg void OnFileNew();
    afx_msg void OnPageClose();
    afx_msg void OnUpdatePageCommand(CCmdUI* pCmdUI);
    afx_msg void OnRefresh();
    afx_msg void OnOptions();
    afx_msg void OnViewSource();
    afx_msg void OnUpdateCurrentPageCommand(CCmdUI* pCmdUI);
    afx_msg void OnProperties();
    afx_msg void OnFileSaveTo();
    afx_msg void OnEditCopy();
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    afx_msg void OnNextPage();
    afx_msg void OnUpdateNextPage(CCmdUI* pCmdUI);
    afx_msg void OnPreviousPage();
    afx_msg void OnUpdatePreviousPage(CCmdUI* pCmdUI);
    afx_msg void OnFocusURL();
    // Opens the page-list entry at m_nPagePos and puts it at the head of the history list; an entry that
    // is no valid URL opens nothing.
    void OpenPageListEntry();

    // Asks for a URL as the New command and PromptForURL do; an empty text when none was given.
    CString AskForURL(CWnd* pOwner);
    void SetURLText(const char* pszText);
    void FreeURLText() { m_pszURL.reset(); }
    // Takes a web object out of its slot; it is deleted once the call that led here has returned, since
    // web objects end themselves from inside their own handlers.
    void RetireObject(CWebObjectPtr pObject);
    void RedrawFirstView();
    CView* GetFirstView() const;
    void SetViewClientEdge(BOOL bEdge);
    void SetFirstViewScrollSizesToNone();

public:
    std::unique_ptr<std::string> m_pszURL; // the document's URL text, owned; HasURL while set
    CString m_pageList[WEB_PAGELIST_SIZE];
    int m_nPageCount = 0;
    int m_nPagePos = 0;
    BOOL m_bFromPageList = FALSE;
    CWebObjectPtr m_pCurrent;
    CWebObjectPtr m_pPending;
    BOOL m_bPendingReleased = FALSE;
    std::vector<CWebObjectPtr> m_downloads;
    CString m_strDownloadPath;
    CString m_strUser;
    CString m_strPassword;
    CString m_strCredentialOrigin; // "http://host:port" that asked for the credentials
    CString m_strPopupURL;
    CString m_strPopupTitle;
    CString m_strPopupType;
    BOOL m_bStopped = FALSE;
    CWebCache m_cache;
    CWebCntrItem* m_pInPlaceItem = nullptr; // owned by the document's items; shown while set

private:
    std::vector<CWebCntrItem*> m_retiredItems; // owned by the document's items until deleted at idle
    BOOL m_bMakingItem = FALSE;                // OpenOtherScheme is making m_pInPlaceItem
    std::vector<CWebObjectPtr> m_retired;
    BOOL m_bCreatingPage = FALSE;    // a page object is being made by OpenURL
    BOOL m_bCreateCancelled = FALSE; // it cancelled itself meanwhile

    DECLARE_MESSAGE_MAP()
};
