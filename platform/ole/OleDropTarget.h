// COleDropTarget: a window that takes part in drag and drop as a target. Its handlers say what a drop
// would do; by default nothing, so a registered window refuses every drop and none falls through to the
// windows behind it.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/ole/OleDataSource.h"

#include <memory>

class CWnd;
class QMimeData;
class QObject;

#define CF_HDROP 15

// What a drag carries, as the drop target's handlers see it.
class COleDataObject {
public:
    explicit COleDataObject(const QMimeData* pMime) : m_pMime(pMime) {}
    // CF_TEXT for text, CF_HDROP for files.
    BOOL IsDataAvailable(CLIPFORMAT cfFormat) const;

private:
    const QMimeData* m_pMime; // not owned
};

class COleDropTarget {
public:
    COleDropTarget();
    // Revokes the registration.
    virtual ~COleDropTarget();
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // Drags over the window (and over its children that take none themselves) come to the handlers.
    // FALSE when the window has no widget or this target is registered already.
    BOOL Register(CWnd* pWnd);
    virtual void Revoke();

    // The effect a drop would have at the point (client coordinates of pWnd); DROPEFFECT_NONE refuses.
    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    // TRUE when the data was taken.
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);

private:
    class CFilter;
    HWND m_hWnd = nullptr;
    std::unique_ptr<QObject> m_pFilter; // watches the window's widget
};
