// CGdiObject: the class library's owner of one GDI handle, the base of CBitmap and CPalette.
#pragma once

#include "platform/gdi/WinGdi.h"

class CGdiObject {
public:
    CGdiObject() = default;
    // Deletes the object it holds.
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr; // owned

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // Takes ownership of a handle; FALSE when one is held already or the handle is null.
    BOOL Attach(HGDIOBJ hObject);
    // Gives up ownership of the handle.
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int nCount, LPVOID lpObject) const;
};
