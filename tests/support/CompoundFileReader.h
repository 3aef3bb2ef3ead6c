// A compound file read by an independent reader (python3's olefile), so tests check the bytes our
// storage writes against someone else's idea of the format.
#pragma once

#include <filesystem>
#include <map>
#include <string>

struct CCompoundFileContents {
    bool bRead = false;         // the reader opened the file as a compound file
    std::string strRootClassId; // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case; "" for none
    std::map<std::string, std::string> streams; // by path ("Contents", "Sub/Stream"), the bytes
};

CCompoundFileContents ReadCompoundFileIndependently(const std::filesystem::path& file);
