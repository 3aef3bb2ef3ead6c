// The independent compound-file reader: olefile, in the system's python3, run without a shell.
#include "tests/support/CompoundFileReader.h"

#include "tests/support/ChildProcess.h"

#include <sys/wait.h>

#include <chrono>
#include <sstream>
#include <vector>

namespace {

// Has a Python script dump a compound file as text, one line for the root class id and one per
// stream with its bytes in hex, and parses that dump into a CCompoundFileContents. The dump goes
// to a file beside the input and is removed after parsing.
const char* const kScript = R"(import sys, olefile
if not olefile.isOleFile(sys.argv[1]):
    sys.exit(3)
ole = olefile.OleFileIO(sys.argv[1])
with open(sys.argv[2], 'w') as out:
    out.write('clsid %s\n' % (ole.root.clsid or '-'))
    for path in ole.listdir(streams=True, storages=False):
        out.write('stream %s %s\n' % ('/'.join(path), ole.openstream(path).read().hex()))
)";

// Turns two digits at a time into a byte, so "4D5A" gives 0x4D and 0x5A; a single digit left at
// the end is ignored.
std::string FromHex(const std::string& strHex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < strHex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(strHex.substr(i, 2), nullptr, 16));
    return bytes;
}

} // namespace

CCompoundFileContents ReadCompoundFileIndependently(const std::filesystem::path& file) {
    CCompoundFileContents contents;
    const std::filesystem::path out = file.string() + ".olefile";
    CChildProcess reader("/usr/bin/python3", {"-c", kScript, file.string(), out.string()});
    int nStatus = 0;
    // A timeout, a death by signal or a non-zero exit, such as the script's 3 for another format,
    // returns with bRead still false.
    if (!reader.WaitForExit(std::chrono::seconds(60), nStatus) || !WIFEXITED(nStatus) ||
        WEXITSTATUS(nStatus) != 0)
        return contents;
    std::istringstream in(ReadWholeFile(out));
    std::string strKind;
    while (in >> strKind) {
        if (strKind == "clsid") {
            std::string strId;
            in >> strId;
            contents.strRootClassId = strId == "-" ? "" : "{" + strId + "}";
        } else if (strKind == "stream") {
            std::string strName, strHex;
            in >> strName;
            // An empty stream has no hex word; the rest of the line is the bytes.
            std::getline(in, strHex);
            // The extraction of the name stops before the separating space, so the space is still
            // at the front of the hex.
            if (!strHex.empty() && strHex[0] == ' ')
                strHex.erase(0, 1);
            contents.streams[strName] = FromHex(strHex);
        }
    }
    std::filesystem::remove(out);
    contents.bRead = true;
    return contents;
}
