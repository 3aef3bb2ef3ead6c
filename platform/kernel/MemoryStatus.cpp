// GlobalMemoryStatus over the kernel's memory counters.
#include "platform/kernel/MemoryStatus.h"

#include <sys/sysinfo.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The "Name: value kB" lines of a meminfo file, in bytes.
std::map<std::string, uint64_t> ReadMemInfo(const char* pszPath) {
    std::map<std::string, uint64_t> values;
    // A file that cannot be opened gives an empty map, because the first getline then fails.
    std::ifstream in(pszPath);
    std::string strLine;
    while (std::getline(in, strLine)) {
        std::istringstream line(strLine);
        std::string strName;
        uint64_t nValue = 0;
        std::string strUnit;
        // Lines without a name ending in a colon and a number after it are skipped.
        if (!(line >> strName >> nValue) || strName.empty() || strName.back() != ':')
            continue;
        strName.pop_back();
        line >> strUnit;
        // "MemTotal: 16384 kB" is stored as MemTotal = 16777216; a line without the unit, such as
        // a plain count, keeps its number.
        values[strName] = strUnit == "kB" ? nValue * 1024 : nValue;
    }
    return values;
}

// Caps a byte count at the largest SIZE_MAX value instead of letting the cast drop its high bits.
SIZE_T Clamp(uint64_t n) {
    return n > SIZE_MAX ? SIZE_MAX : static_cast<SIZE_T>(n);
}

} // namespace

void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer) {
    if (!lpBuffer)
        return;
    const char* pszFile = std::getenv("ORVANTA_MEMINFO");
    std::map<std::string, uint64_t> values = ReadMemInfo(pszFile && *pszFile ? pszFile : "/proc/meminfo");
    // Indexing the map gives 0 for a missing name, so absent fields count as no memory rather than
    // as an error.
    uint64_t nTotal = values["MemTotal"];
    // Kernels that do not report MemAvailable still give MemFree, a lower figure that leaves out
    // reclaimable cache.
    uint64_t nAvail = values.count("MemAvailable") ? values["MemAvailable"] : values["MemFree"];
    // A file named by the variable is final: if it lacks MemTotal the result is zero memory, not
    // the host's figures.
    if (nTotal == 0 && !(pszFile && *pszFile)) {
        // No /proc: the kernel's own counters.
        struct sysinfo info {};
        if (sysinfo(&info) == 0) {
            // sysinfo counts in units of mem_unit bytes, and the cast makes the multiplication 64
            // bits wide.
            nTotal = static_cast<uint64_t>(info.totalram) * info.mem_unit;
            nAvail = static_cast<uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
            values["SwapTotal"] = static_cast<uint64_t>(info.totalswap) * info.mem_unit;
            values["SwapFree"] = static_cast<uint64_t>(info.freeswap) * info.mem_unit;
        }
    }
    // Keeps the unsigned subtraction below from wrapping when the file claims more available than
    // total.
    if (nAvail > nTotal)
        nAvail = nTotal;
    lpBuffer->dwLength = sizeof(MEMORYSTATUS);
    // Multiplying before dividing keeps the percentage: 8000 in total with 2000 available gives
    // 6000 * 100 / 8000 = 75.
    lpBuffer->dwMemoryLoad = nTotal ? static_cast<DWORD>((nTotal - nAvail) * 100 / nTotal) : 0;
    lpBuffer->dwTotalPhys = Clamp(nTotal);
    lpBuffer->dwAvailPhys = Clamp(nAvail);
    lpBuffer->dwTotalPageFile = Clamp(nTotal + values["SwapTotal"]);
    lpBuffer->dwAvailPageFile = Clamp(nAvail + values["SwapFree"]);
    // The user half of a 64-bit address space; what is free of it is not worth counting.
    lpBuffer->dwTotalVirtual = Clamp(uint64_t{1} << 47);
    lpBuffer->dwAvailVirtual = lpBuffer->dwTotalVirtual;
}
