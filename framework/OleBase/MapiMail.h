// CMapiMail: one logon to the mail system through Simple MAPI, with its attachments and recipients;
// IsMailAvailable, whether mail can be offered at all.
#pragma once

#include "platform/classlib/String.h"
#include "platform/mapi/Mapi.h"

#include <memory>
#include <vector>

class CWnd;

// TRUE when WIN.INI's section "MAIL" has a non-zero "MAPI" and "MAPI32.DLL" is found on the search
// path. Judged on the first call and kept for the life of the process.
BOOL IsMailAvailable();

// The recipient records as the mail calls take them, in one array, each with copies of its texts.
class CMapiRecipientList {
public:
    // Appends a record (reserved 0, the class, copies of both texts, no entry id).
    void Add(const CString& strName, const CString& strAddress, int nRecipClass);
    // Frees the copies of record n's texts; the record stays, with null texts.
    void FreeStrings(int n);
    void RemoveAt(int n);
    void RemoveAll();
    int GetSize() const { return static_cast<int>(m_records.size()); }
    // The first record, or null for an empty list.
    MapiRecipDesc* GetData() { return m_records.empty() ? nullptr : m_records.data(); }
    const MapiRecipDesc& operator[](int n) const { return m_records[static_cast<size_t>(n)]; }

private:
    struct CTexts {
        std::unique_ptr<char[]> pName;
        std::unique_ptr<char[]> pAddress;
    };
    std::vector<MapiRecipDesc> m_records;
    std::vector<CTexts> m_texts; // owns what the records at the same index point at
};

class CMapiMail {
public:
    // Loads the mail library when needed, looks up its entry points and logs on with the mail system's
    // logon dialog; each failure tells the user and leaves the object unusable (LogonFailed).
    explicit CMapiMail(CWnd* pParent);
    // Frees the texts and logs off when the logon was accepted.
    ~CMapiMail();
    CMapiMail(const CMapiMail&) = delete;
    CMapiMail& operator=(const CMapiMail&) = delete;

    BOOL LogonFailed() const { return m_bLogonFailed; }
    BOOL HasRecipients() const { return m_recipients.GetSize() > 0; }

    // An attachment record (position -1) with copies of both texts.
    void AddAttachment(const CString& strDisplayName, const CString& strPath);
    void AddRecipient(const CString& strName, const CString& strAddress, int nRecipClass);
    // FALSE when n is past the end.
    BOOL GetRecipient(int n, CString& strName, CString& strAddress, int& nRecipClass) const;

    // The mail system's address dialog for the recipients of one class (1 To, 2 Cc, 3 Bcc) or of all
    // (-1). Accepted, the dialog's choice replaces those recipients; cancelled, nothing changes (TRUE
    // both). A failure says "Mail address lookup failed" and returns FALSE.
    BOOL PickRecipients(int nRecipClass, const CString& strCaption);
    // Sends the subject, the text, the recipients and the attachments, through the mail system's own
    // dialog when bShowDialog. TRUE when sent or cancelled; otherwise tells the user and returns FALSE.
    BOOL Send(const CString& strSubject, const CString& strText, BOOL bShowDialog);

private:
    struct CAttachment {
        std::unique_ptr<char[]> pPath;
        std::unique_ptr<char[]> pName;
    };

    ULONG_PTR m_ulParent = 0; // the parent window's handle as the mail calls take it
    LHANDLE m_hSession = 0;
    BOOL m_bLogonFailed = TRUE;
    std::vector<MapiFileDesc> m_files;
    std::vector<CAttachment> m_attachmentTexts; // owns what m_files at the same index point at
    CMapiRecipientList m_recipients;
    LPMAPILOGON m_pfnLogon = nullptr;
    LPMAPILOGOFF m_pfnLogoff = nullptr;
    LPMAPIFREEBUFFER m_pfnFreeBuffer = nullptr;
    LPMAPISENDMAIL m_pfnSendMail = nullptr;
    LPMAPIADDRESS m_pfnAddress = nullptr;
};
