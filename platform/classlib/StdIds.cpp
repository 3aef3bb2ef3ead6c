// The class library's own texts: prompts of the document commands and the file dialogs' titles.
#include "platform/classlib/StdIds.h"

// Maps a fixed set of ids to built-in English texts and fills a single insert into them.
// AfxFormatStdString1 fetches its pattern through AfxLoadStdString, then copies it byte by byte
// while swapping each %1 for the caller's text. No state is kept, so both functions may be called
// in any order. An id without a text yields an empty string from both, not an error.
CString AfxLoadStdString(UINT nID) {
    switch (nID) {
    case AFX_IDS_UNTITLED:
        return "Untitled";
    case AFX_IDS_SAVEFILE:
        return "Save As";
    case AFX_IDS_SAVEFILECOPY:
        return "Save Copy As";
    case AFX_IDS_OPENFILE:
        return "Open";
    case AFX_IDS_ALLFILTER:
        return "All Files (*.*)";
    case AFX_IDP_FAILED_TO_OPEN_DOC:
        return "Failed to open document.";
    case AFX_IDP_FAILED_TO_SAVE_DOC:
        return "Failed to save document.";
    case AFX_IDP_ASK_TO_SAVE:
        return "Save changes to %1?";
    case AFX_IDP_FAILED_TO_CREATE_DOC:
        return "Failed to create empty document.";
    case AFX_IDP_INTERNAL_FAILURE:
        return "An unexpected error occurred in the program.";
    case AFX_IDP_FAILED_INVALID_FORMAT:
        return "Unexpected file format.";
    case AFX_IDP_FAILED_INVALID_PATH:
        return "%1\nCannot find this file.\nPlease verify that the correct path and file name are given.";
    case AFX_IDP_FAILED_DISK_FULL:
        return "Destination disk drive is full.";
    case AFX_IDP_FAILED_ACCESS_READ:
        return "Unable to read from %1, it is opened by someone else.";
    case AFX_IDP_FAILED_ACCESS_WRITE:
        return "Unable to write to %1, it is read-only or opened by someone else.";
    case AFX_IDP_FAILED_IO_ERROR_READ:
        return "An unexpected error occurred while reading %1.";
    case AFX_IDP_FAILED_TO_START_PRINT:
        return "Failed to start print job.";
    case AFX_IDP_FAILED_IO_ERROR_WRITE:
        return "An unexpected error occurred while writing %1.";
    case AFX_IDP_FAILED_MAPI_LOAD:
        return "The mail system could not be started.";
    case AFX_IDP_INVALID_MAPI_DLL:
        return "The mail system is not complete: it cannot send messages.";
    case AFX_IDP_FAILED_MAPI_SEND:
        return "The mail system could not send the message.";
    default:
        return CString();
    }
}

// Builds the result in one pass: "Save changes to %1?" with "a.txt" gives "Save changes to
// a.txt?". A pattern without %1 comes back unchanged and lpsz1 is ignored.
CString AfxFormatStdString1(UINT nID, LPCTSTR lpsz1) {
    CString strFormat = AfxLoadStdString(nID);
    CString strResult;
    // The insert is taken as it is: a "%1" inside it is not replaced again.
    for (int i = 0; i < strFormat.GetLength(); ++i) {
        // The length test must come before the look at the next byte, because indexing past the
        // end throws. A lone % at the end is therefore copied as it is.
        if (strFormat[i] == '%' && i + 1 < strFormat.GetLength() && strFormat[i + 1] == '1') {
            // A null insert leaves nothing in place of the marker.
            strResult += lpsz1 ? lpsz1 : "";
            // Steps over the 1; the loop's own increment steps over the %.
            ++i;
        } else {
            strResult += strFormat[i];
        }
    }
    return strResult;
}
