// Writing and reading the saved tool-bar state.
#include "platform/suitelibs/ToolBarState.h"

#include <cstring>

namespace {

// Turns the tool-bar state into one block of bytes and back. Serialize appends fields through
// PutU32 and PutText; Parse takes them in the same order through CReader, which checks the bytes
// left before it moves on. The two must change together, and a changed layout needs a new kVersion
// so that older data is refused. An empty state takes 16 bytes: magic, version, bar count and
// layout length, four each.
const char kMagic[4] = {'O', 'T', 'B', 'S'};
const uint32_t kVersion = 1;
// The state comes back from the registry, which anyone may edit: every count is checked against what
// is left, and these bound what a sane state holds.
const uint32_t kMaxBars = 256;
const uint32_t kMaxItems = 4096;

// Writes the lowest byte first whatever the machine's own order: 258 becomes 02 01 00 00.
void PutU32(std::string& out, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, const std::string& s) {
    PutU32(out, static_cast<uint32_t>(s.size()));
    out += s;
}

// A cursor over bytes it does not own, so the buffer must outlive it. A failed read may already
// have consumed a length, so the caller has to stop there.
class CReader {
public:
    CReader(const BYTE* p, size_t n) : m_p(p), m_nLeft(n) {}

    bool U8(BYTE& b) {
        if (m_nLeft < 1)
            return false;
        b = *m_p++;
        --m_nLeft;
        return true;
    }
    bool U32(uint32_t& n) {
        if (m_nLeft < 4)
            return false;
        n = static_cast<uint32_t>(m_p[0]) | (static_cast<uint32_t>(m_p[1]) << 8) |
            (static_cast<uint32_t>(m_p[2]) << 16) | (static_cast<uint32_t>(m_p[3]) << 24);
        m_p += 4;
        m_nLeft -= 4;
        return true;
    }
    bool Bytes(std::string& s) {
        uint32_t n = 0;
        // The length is compared with what remains after its own four bytes, so the copy cannot
        // run past the buffer.
        if (!U32(n) || n > m_nLeft)
            return false;
        s.assign(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        m_nLeft -= n;
        return true;
    }
    bool Text(CString& str) {
        std::string s;
        if (!Bytes(s))
            return false;
        str = CString(std::move(s));
        return true;
    }
    // Makes sure the whole list is present before any item is read: with 10 bytes left and 4-byte
    // items, a count of 2 passes and 3 fails.
    bool Count(uint32_t& n, size_t nItemSize) {
        return U32(n) && n <= kMaxItems && static_cast<size_t>(n) * nItemSize <= m_nLeft;
    }
    bool AtEnd() const { return m_nLeft == 0; }

private:
    const BYTE* m_p;
    size_t m_nLeft;
};

} // namespace

std::string CToolBarState::Serialize() const {
    std::string out(kMagic, sizeof(kMagic));
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(bars.size()));
    for (const ToolBarRecord& bar : bars) {
        out += static_cast<char>(bar.nKind);
        PutText(out, bar.strName.str());
        PutText(out, bar.strTitle.str());
        PutText(out, bar.strExtra.str());
        PutU32(out, static_cast<uint32_t>(bar.buttons.size()));
        for (UINT nID : bar.buttons)
            PutU32(out, nID);
        PutU32(out, static_cast<uint32_t>(bar.animations.size()));
        for (const ANIRESID& ani : bar.animations) {
            PutU32(out, ani.nResID);
            PutU32(out, ani.nResIDAlt);
        }
    }
    PutText(out, strLayout);
    return out;
}

BOOL CToolBarState::Parse(const BYTE* pData, size_t nBytes) {
    bars.clear();
    strLayout.clear();
    if (pData == nullptr || nBytes < sizeof(kMagic) || std::memcmp(pData, kMagic, sizeof(kMagic)) != 0)
        return FALSE;
    CReader in(pData + sizeof(kMagic), nBytes - sizeof(kMagic));
    uint32_t nVersion = 0, nBars = 0;
    if (!in.U32(nVersion) || nVersion != kVersion || !in.U32(nBars) || nBars > kMaxBars)
        return FALSE;
    // Records gather in a local list and reach the members only after the last check, so a failure
    // midway leaves the state empty.
    std::vector<ToolBarRecord> parsed;
    for (uint32_t i = 0; i < nBars; ++i) {
        ToolBarRecord bar;
        BYTE nKind = 0;
        // Checked before the cast, because the kind later selects how the bar is built.
        if (!in.U8(nKind) || nKind > ToolBarRecord::kAniBar)
            return FALSE;
        bar.nKind = static_cast<ToolBarRecord::Kind>(nKind);
        uint32_t nCount = 0;
        if (!in.Text(bar.strName) || !in.Text(bar.strTitle) || !in.Text(bar.strExtra) || !in.Count(nCount, 4))
            return FALSE;
        for (uint32_t k = 0; k < nCount; ++k) {
            uint32_t nID = 0;
            // The result needs no test here, since Count has already proved that all ids are
            // present.
            in.U32(nID);
            bar.buttons.push_back(nID);
        }
        if (!in.Count(nCount, 8))
            return FALSE;
        for (uint32_t k = 0; k < nCount; ++k) {
            ANIRESID ani{};
            in.U32(ani.nResID);
            in.U32(ani.nResIDAlt);
            bar.animations.push_back(ani);
        }
        parsed.push_back(std::move(bar));
    }
    std::string layout;
    // Bytes left over after the layout also make the data invalid.
    if (!in.Bytes(layout) || !in.AtEnd())
        return FALSE;
    bars = std::move(parsed);
    strLayout = std::move(layout);
    return TRUE;
}
