// CComponentFile: writes an internet component, the compound file that a suite program opens as its
// own document.
#pragma once

#include "platform/classlib/String.h"
#include "platform/types/WinTypes.h"

class CComponentFile {
public:
    // Creates the compound file at the path (replacing what is there) with one stream "Contents": the
    // byte 1, then the text three times as archive strings (URL, host and title of the document
    // header's short form). No class id is set. FALSE when the file, the stream or the archive could
    // not be made or written; nothing more is written then.
    static BOOL Write(LPCSTR lpszPath, const CString& strText);
};
