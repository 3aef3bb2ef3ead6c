// CComponentTitle: the rules that turn the wizard's texts into the new component's file name.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

class CComponentTitle {
public:
    // The title offered first: the URL text with each of < > : " / \ | replaced by "_"; the type's name
    // when the URL text is empty.
    static CString DefaultTitle(const CString& strUrl, const CString& strTypeName);
    // The title with the extension appended, unless the part from its last "." already is the extension
    // (letter case ignored).
    static CString WithExtension(const CString& strTitle, const CString& strExtension);
    // The folder part of a path with its trailing separator ("\" or "/"); empty without one.
    static CString FolderOf(const CString& strPath);
    // FALSE for an empty title and for one that begins with "." (nothing but an extension).
    static BOOL IsUsable(const CString& strTitle);
    // FALSE when the name holds a character that no file name may hold: \ / : * ? " < > | or a control
    // character.
    static BOOL IsFileName(const CString& strName);
};
