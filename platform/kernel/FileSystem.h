// Win32 file and folder functions over the host file system. Every path may be in Windows form
// (drive Z:, "\") or a POSIX path; paths handed back are in Windows form. Errors go through SetLastError.
#pragma once

#include "platform/types/WinTypes.h"

#include <ctime>

#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(0xFFFFFFFF))
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080

// The kinds of program that GetBinaryType tells apart.
#define SCS_32BIT_BINARY 0
#define SCS_DOS_BINARY 1
#define SCS_POSIX_BINARY 4

#define ERROR_BAD_EXE_FORMAT 193L

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002

typedef struct _WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATA, *PWIN32_FIND_DATA, *LPWIN32_FIND_DATA;

// ERROR_ALREADY_EXISTS when the folder exists, ERROR_PATH_NOT_FOUND when its parent does not.
BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// ERROR_DIR_NOT_EMPTY for a folder with entries, ERROR_DIRECTORY for a file.
BOOL RemoveDirectory(LPCSTR lpPathName);
// FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_READONLY (no write permission for the owner),
// FILE_ATTRIBUTE_DEVICE for what is neither a plain file nor a folder (a device, pipe or socket), or
// FILE_ATTRIBUTE_NORMAL for a plain file; INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD GetFileAttributes(LPCSTR lpFileName);
// ERROR_ACCESS_DENIED for a folder.
BOOL DeleteFile(LPCSTR lpFileName);
// Whether the system runs the file as a program, and as what: SCS_POSIX_BINARY for a file that carries
// an execute right (a program or a script the host runs) and for an ELF program, SCS_DOS_BINARY for a
// DOS or Windows program (it begins with "MZ"; nothing further is read). FALSE with ERROR_BAD_EXE_FORMAT
// for any other file, ERROR_ACCESS_DENIED for a folder, and the file's error when it cannot be read.
BOOL GetBinaryType(LPCSTR lpApplicationName, LPDWORD lpBinaryType);
// Fails with ERROR_ALREADY_EXISTS when the target exists; a file may move to another file system.
BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
// MOVEFILE_REPLACE_EXISTING replaces a target file (never a folder); MOVEFILE_COPY_ALLOWED lets a file
// move to another file system.
BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
// ERROR_FILE_EXISTS when bFailIfExists and the target exists; ERROR_SHARING_VIOLATION for a file
// copied onto itself. The copy is written beside the target
// and renamed over it, so a failed copy leaves an existing target as it was.
BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);

// The free space of the file system that holds lpRootPathName (any folder on it; null: the current
// folder), as clusters of sectors: one sector per cluster, the file system's block as the sector. Counts
// that do not fit are given as 0xFFFFFFFF.
BOOL GetDiskFreeSpace(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                      LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters);

// The temporary folder in Windows form with its trailing "\" ($TMPDIR, else /tmp). Returns the length
// without the terminator; when the buffer is too small, the size needed with the terminator.
DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer);
// With uUnique 0: creates, exclusively, "<folder>\<prefix><4 hex digits>.tmp" (up to three characters
// of the prefix) and returns its number. Otherwise forms the name from uUnique and creates nothing.
// lpTempFileName must hold MAX_PATH characters. 0 on failure.
UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
// The absolute Windows-form path, with "." and ".." resolved; the file need not exist. lpFilePart, when
// given, points at the last component in the buffer. Length as GetTempPath.
DWORD GetFullPathName(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart);
// The current folder in Windows form. Length as GetTempPath.
DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer);

// Searches a folder for names matching the last component of lpFileName, with "*" and "?" matched
// without regard to letter case ("*.*" matches every name). INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the folder does not exist.
HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData);
// FALSE with ERROR_NO_MORE_FILES after the last match.
BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// When the file was made, in seconds since 1970: its birth time where the file system records one,
// else the time it was last written. FALSE, with the error set, when nothing is there.
BOOL AfxGetFileCreationTime(LPCSTR lpFileName, time_t* pTime);

// Creates, exclusively and for the user alone, a new folder "<lpPathName>\<prefix><unique part>" (up to
// three characters of the prefix) and writes its Windows-form path without a trailing "\" into
// lpFolderName, which must hold MAX_PATH characters. The shared temporary folder names no file of a
// program's own this way: nobody else can have made, or can reach, what is placed in it. FALSE, with the
// error set, on failure.
BOOL AfxCreateTempFolder(LPCSTR lpPathName, LPCSTR lpPrefixString, LPSTR lpFolderName);
