// The class library's server-class registration under HKEY_CLASSES_ROOT and its OLE start switches.
#pragma once

#include "platform/ole/Guid.h"
#include "platform/registry/Registry.h"
#include "platform/types/WinTypes.h"

// The kinds of OLE application the registration knows.
enum OLE_APPTYPE {
    OAT_UNKNOWN = -1,
    OAT_INPLACE_SERVER = 0,
    OAT_SERVER = 1,
    OAT_CONTAINER = 2,
    OAT_DISPATCH_OBJECT = 3,
};

// Writes the entries of a list to the registry. Each entry is one buffer holding the key text, its
// terminating zero and the value text; the list ends with a null pointer. In both texts "%n" (n from 1
// to nSymbols) stands for symbol n. Every key is created below hKeyRoot and its default value set; an
// existing value is overwritten. FALSE when an entry could not be written (the others still are).
BOOL AfxOleRegisterHelper(LPCSTR const* rglpszRegister, LPCSTR const* rglpszSymbols, int nSymbols,
                          HKEY hKeyRoot = HKEY_CLASSES_ROOT);

// Registers a server class under HKEY_CLASSES_ROOT from the two lists (either may be null), with the
// symbols %1 class id text, %2 class name, %3 the program's path, %4 short type name, %5 long type name
// and %6 the application's name. The entries of both lists are written at every registration, so a
// moved program never keeps a stale path. FALSE when the names are missing or an entry failed.
BOOL AfxOleRegisterServerClass(REFCLSID clsid, LPCSTR lpszClassName, LPCSTR lpszShortTypeName,
                               LPCSTR lpszLongTypeName, OLE_APPTYPE nAppType = OAT_SERVER,
                               LPCSTR const* rglpszRegister = nullptr,
                               LPCSTR const* rglpszOverwrite = nullptr);

// TRUE when the raw command line holds the switch word (after "-" or "/", any letter case) as a word
// of its own.
BOOL AfxOleHasStartSwitch(LPCSTR lpszCmdLine, LPCSTR lpszSwitch);
// The class library's OLE starts: "Embedding" (a container asks for an object) and "Automation".
BOOL AfxOleRunEmbedded(LPCSTR lpszCmdLine);
BOOL AfxOleRunAutomated(LPCSTR lpszCmdLine);
