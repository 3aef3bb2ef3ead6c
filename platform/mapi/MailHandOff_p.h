// How the mail library hands a message to the desktop's mail program: the attachments copied to a
// folder of the library's own, then xdg-email started without a shell.
#pragma once

#include "platform/mapi/Mapi.h"

#include <string>
#include <vector>

namespace orvmapi {

// A text as xdg-email takes it with --utf8: bytes that are valid UTF-8 as they are, others read as
// Windows-1252.
std::string ToUtf8(const char* psz);

// The folder that keeps the copies of the attachments: $XDG_CACHE_HOME/orvanta/mail, else
// ~/.cache/orvanta/mail. Empty when there is no home.
std::string MailFolder();

// A name for the copy of an attachment: the display name without folders, else the file's own name;
// never empty, ".", ".." or one that reaches outside its folder.
std::string AttachmentName(const char* pszDisplayName, const std::string& strHostPath);

// What xdg-email gets for a message, after the attachments' copies were made (their host paths in
// copies, in order). SUCCESS_SUCCESS with the arguments (program first), or the MAPI error of a
// recipient it cannot take.
ULONG BuildArguments(const MapiMessage& message, const std::vector<std::string>& copies,
                     std::vector<std::string>& args);

// Copies the attachments into a new folder of their own under MailFolder(); their copies' host paths
// and the folder. SUCCESS_SUCCESS or the MAPI error (an attachment missing or unreadable, a copy that
// could not be written). Copies older than a week are dropped first: the mail programs have long read
// them.
ULONG CopyAttachments(const MapiMessage& message, std::vector<std::string>& copies, std::string& strFolder);

// Removes a folder of copies again.
void RemoveCopies(const std::string& strFolder);

// Runs the program of args[0] found on $PATH, without a shell, and waits for it a while: its exit
// status mapped to a MAPI result, or SUCCESS_SUCCESS when it still runs after the wait (the mail
// program's composer is open; it is reaped when it ends). MAPI_E_FAILURE when it cannot start.
ULONG RunMailProgram(const std::vector<std::string>& args);

} // namespace orvmapi
