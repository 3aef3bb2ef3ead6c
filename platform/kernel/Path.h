// Drive Z: is the host's root: conversion between the Windows paths the system's code builds and host paths.
#pragma once

#include "platform/types/WinTypes.h"

#include <string>

// The host (POSIX) path of a Windows-form path. "Z:\home\ann\a.web" and "z:\home\ann\a.web" give
// "/home/ann/a.web"; a path without a drive ("\tmp\x") is on drive Z:; "Z:" alone is "/"; every "\"
// becomes "/", and a POSIX path comes back as it is. A relative path stays relative. Another drive
// letter and "\\server\share" paths do not exist: FALSE with ERROR_PATH_NOT_FOUND set, strHost empty.
BOOL AfxHostPath(LPCSTR lpszPath, std::string& strHost);

// The same for callers that only need the text: an empty string when the path does not exist on the
// host (GetLastError then holds ERROR_PATH_NOT_FOUND).
std::string AfxHostPath(LPCSTR lpszPath);

// The Windows form of a host path: "/home/ann/a.web" gives "Z:\home\ann\a.web", "/" gives "Z:\". A
// relative path only has its "/" turned into "\"; a path that already has a drive comes back as it is.
std::string AfxWindowsPath(const std::string& strHostPath);

// TRUE for "X:..." with a letter X (any drive, Z: included).
BOOL AfxHasDriveLetter(LPCSTR lpszPath);
