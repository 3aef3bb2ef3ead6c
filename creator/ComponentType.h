// CComponentType: one suite program that an internet component can be made for, as the registry
// lists it.
#pragma once

#include "platform/classlib/String.h"

#include <vector>

class CComponentType {
public:
    CString m_strClassId;   // "{...}", the value name under the suite's "CLSID" key
    CString m_strTypeName;  // default value of HKEY_CLASSES_ROOT\CLSID\<id>
    CString m_strExtension; // the ".ext" key whose default value is the program's type id
    CString m_strServer;    // default value of the class's "LocalServer32", empty when none
    CString m_strIcon;      // default value of the class's "DefaultIcon", empty when none

    // The installed types in the order of the suite's "CLSID" values. A type whose extension or class
    // key cannot be found is left out.
    static std::vector<CComponentType> LoadInstalled();
};
