// COleClientItem: another program's object held by a container document: the server started for it,
// the verbs sent to it, and its window shown in place over a view.
#pragma once

#include "platform/classlib/Object.h"
#include "platform/classlib/Point.h"
#include "platform/ole/Guid.h"
#include "platform/types/WinTypes.h"

#include <memory>
#include <vector>

class CFrameWnd;
class CView;
class CWnd;
class COleDocument;
class CEmbedLink;

// How an item renders itself; only drawing is offered.
enum OLERENDER { OLERENDER_NONE = 0, OLERENDER_DRAW = 1, OLERENDER_FORMAT = 2, OLERENDER_ASIS = 3 };
// What Close does with a changed object.
enum OLECLOSE { OLECLOSE_SAVEIFDIRTY = 0, OLECLOSE_NOSAVE = 1, OLECLOSE_PROMPTSAVE = 2 };
// What the item tells its owner through OnChange.
enum OLE_NOTIFICATION {
    OLE_CHANGED = 0,
    OLE_SAVED = 1,
    OLE_CLOSED = 2,
    OLE_RENAMED = 3,
    OLE_CHANGED_STATE = 4
};
typedef WORD CLIPFORMAT;

// The standard verbs.
#define OLEIVERB_PRIMARY 0L
#define OLEIVERB_SHOW (-1L)
#define OLEIVERB_OPEN (-2L)
#define OLEIVERB_HIDE (-3L)
#define OLEIVERB_UIACTIVATE (-4L)
#define OLEIVERB_INPLACEACTIVATE (-5L)

// TRUE where the display can hold another program's window inside ours (X11); elsewhere a server shows
// its objects in windows of its own.
BOOL AfxOleCanEmbedWindows();

class COleClientItem : public CObject {
    DECLARE_DYNAMIC(COleClientItem)

public:
    enum ItemState { emptyState, loadedState, openState, activeState, activeUIState };

    // Joins the container document's items (not owned: the document owns the item from now on).
    explicit COleClientItem(COleDocument* pContainerDoc = nullptr);
    // Closes the object without saving and leaves the document's items.
    ~COleClientItem() override;

    // Starts the server of the file's class (clsid, or the class the file is stamped with when null),
    // with the embedding switch, and has it load the file. Blocks until it has, within a bound. A
    // failure is reported in a message box; FALSE then.
    BOOL CreateFromFile(LPCTSTR lpszFileName, REFCLSID clsid = CLSID_NULL, OLERENDER render = OLERENDER_DRAW,
                        CLIPFORMAT cfFormat = 0, void* lpFormatEtc = nullptr);
    // Runs the verb: the show verbs activate the object in place over the view when the display can hold
    // another program's window, else the server shows it in a window of its own. FALSE on failure (reported).
    BOOL DoVerb(LONG nVerb, CView* pView, void* lpMsg = nullptr);
    // Ends in-place activation; the object has no server any more after it.
    void Deactivate();
    // Ends the object's server, saving a changed object back first unless told not to.
    void Close(OLECLOSE dwCloseOption = OLECLOSE_SAVEIFDIRTY);
    // Gives the object its place anew (the item position by default).
    BOOL SetItemRects(LPCRECT lpPosRect = nullptr, LPCRECT lpClipRect = nullptr);
    // The object's size in HIMETRIC from its server; FALSE without one or when it has none.
    BOOL GetExtent(LPSIZE lpSize, DWORD nDrawAspect = 1);

    UINT GetItemState() const { return m_nItemState; }
    BOOL IsInPlaceActive() const { return m_nItemState == activeState || m_nItemState == activeUIState; }
    // The window that holds the server's in-place window inside the view, while active in place.
    CWnd* GetInPlaceWindow();
    CView* GetActiveView() const { return m_pView; }
    COleDocument* GetDocument() const { return m_pDocument; }
    // The class id of the object.
    REFCLSID GetClassID() const { return m_clsid; }
    // What the server sent back of the object when it closed ("Contents" of its storage).
    const std::vector<BYTE>& GetNativeData() const { return m_nativeData; }
    // The last message text of the server's in-place frame.
    LPCTSTR GetServerMessageText() const;
    // The server's process id, 0 without one.
    DWORD GetServerProcessId() const;

    // The item's place in the active view's client coordinates: the place OnChangeItemPosition gave it,
    // else the whole client area.
    virtual void OnGetItemPosition(CRect& rPosition);
    // The server asks for the place rectPos (the user resized the object); the default takes it as the
    // item's position and places the object anew (SetItemRects). FALSE refuses.
    virtual BOOL OnChangeItemPosition(const CRect& rectPos);
    // The object changed: OLE_CLOSED when its server ended (it may have ended on its own, crashed or sent
    // garbage); nothing of the item is used after this call, so the owner may delete it at idle.
    virtual void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam);

    // The link's own events.
    void OnLinkMessage(const char* pszText);
    void OnLinkPositionRequest(const CRect& rectRelative);
    void OnLinkEnded(const char* pszWhy, BOOL bReport);
    // The server posted a command to the container's outermost window: it goes to the view's frame.
    void OnLinkCommand(UINT nID);
    // A key pressed in the server's in-place frame that the server did not take (fVirt with FSHIFT,
    // FCONTROL and FALT): the frame's accelerators get it, else Alt and a letter open the frame's menu.
    void OnLinkKey(UINT nVirtKey, BYTE fVirt);

private:
    void EndLink();
    void RemoveInPlaceWindow();
    // The outermost frame of the item's view, or null.
    CFrameWnd* GetContainerFrame() const;
    // While the object is active in place the frame shows the template's in-place menu and keys, and
    // its own again afterwards.
    void ShowContainerMenu();
    void RestoreFrameMenu();

    COleDocument* m_pDocument; // not owned
    CView* m_pView = nullptr;  // not owned
    CLSID m_clsid;
    UINT m_nItemState = emptyState;
    std::unique_ptr<CEmbedLink> m_pLink;
    std::vector<BYTE> m_nativeData;
    HWND m_hWndMenuFrame = nullptr; // the frame whose menu the item changed
    HMENU m_hMenuKept = nullptr;    // the frame's, not owned
    HACCEL m_hAccelKept = nullptr;  // the frame's, not owned
    BOOL m_bHasPosition = FALSE;    // the place OnChangeItemPosition recorded
    CRect m_rectPosition;
};
