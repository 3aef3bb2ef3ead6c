// Fuzz target for the HTML page's reader and layout: any bytes, arriving whole and in the pieces the input
// chooses, laid out at the width it chooses on the tests' headless view. The pieces must give the page
// that the whole gives, a relayout at the same width must give it again, and painting and hit testing
// whatever was laid out must hold.
//
// The first byte chooses: bit 0 plain text, bits 1-2 the width, bit 3 one byte at a time (short inputs).
// The next four bytes seed the places of the splits. The rest is the page.
#include "WEB/HtmlPage.h"
#include "WEB/Url.h"
#include "tests/support/HtmlTestSupport.h"
#include "tests/support/QtTestApp.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path g_root;

void RemoveRoot() {
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

void Check(bool bCondition, const char* pszWhat, const std::string& strPage, const std::string& strA,
           const std::string& strB) {
    if (bCondition)
        return;
    std::fprintf(stderr, "invariant broken: %s\npage: ", pszWhat);
    for (unsigned char c : strPage)
        std::fprintf(stderr, (c >= 0x20 && c < 0x7F && c != '\\') ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n--- expected\n%s\n--- got\n%s\n", strA.c_str(), strB.c_str());
    std::abort();
}

// Everything a layout made, as text.
std::string Snapshot(const CHtmlPage& page) {
    std::string s = DumpItems(page);
    for (int i = 0; i < page.GetLinkCount(); ++i) {
        const LinkRecord& rec = page.GetLink(i);
        s += "link " + std::string(rec.m_strHref) + " " + std::string(rec.m_strName) + " " +
             std::to_string(rec.m_y) + " " + std::to_string(rec.m_cx) + "x" + std::to_string(rec.m_cy) + "\n";
    }
    s += "title " + std::string(page.m_strTitle) + " height " + std::to_string(page.GetDocSize().cy) + "\n";
    s += "embedded " + std::to_string(page.GetEmbeddedCount()) + " controls " +
         std::to_string(page.GetControlCount()) + " forms " + std::to_string(page.GetFormCount());
    return s;
}

// Paints the page at a few scroll positions and asks what lies under a few points.
void Exercise(CTestPageView& view, CTestPage& test) {
    CHtmlPage& page = *test.Page();
    const int nHeight = page.GetDocSize().cy;
    for (int y : {0, nHeight / 2, nHeight - 1}) {
        view.m_nScrollY = std::max(0, y);
        test.Paint();
        for (int x : {0, 15, view.m_nWidth / 2}) {
            int nItem = -1, nOffset = -1;
            if (page.HitTestChar(x, view.m_nScrollY + 10, &nItem, &nOffset))
                (void)page.GetItemText(nItem);
            (void)page.GetTextAt(x, view.m_nScrollY + 10);
            (void)page.GetUrlAt(x, view.m_nScrollY + 10);
        }
    }
    view.m_nScrollY = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string strPattern = (fs::temp_directory_path() / "orvanta-fuzz-XXXXXX").string();
    if (!mkdtemp(strPattern.data()))
        std::abort();
    g_root = strPattern;
    const fs::path home = g_root / "home";
    for (const fs::path& dir : {home / ".local/share", home / ".config", g_root / "runtime", g_root / "tmp"})
        fs::create_directories(dir);
    fs::permissions(g_root / "runtime", fs::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_root / "runtime").c_str(), 1);
    setenv("ORVANTA_RUNTIME_DIR", (g_root / "runtime").c_str(), 1);
    setenv("TMPDIR", (g_root / "tmp").c_str(), 1);
    setenv("ORVANTA_REGISTRY", (g_root / "registry.db").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::atexit(RemoveRoot);
    EnsureQtTestApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 5)
        return 0;
    const unsigned nOptions = pData[0];
    const BOOL bPlain = (nOptions & 1) != 0;
    static const int s_anWidths[] = {400, 97, 200, 800};
    const int nWidth = s_anWidths[(nOptions >> 1) & 3];
    const uint32_t nSeed = static_cast<uint32_t>(pData[1]) | static_cast<uint32_t>(pData[2]) << 8 |
                           static_cast<uint32_t>(pData[3]) << 16 | static_cast<uint32_t>(pData[4]) << 24;
    const std::string strPage(reinterpret_cast<const char*>(pData) + 5, nSize - 5);

    // The pieces: a byte each, or cuts at a few places the seed picks.
    std::vector<std::string> pieces;
    if ((nOptions & 8) && strPage.size() <= 512) {
        for (char c : strPage)
            pieces.emplace_back(1, c);
    } else {
        std::minstd_rand random(nSeed);
        std::vector<size_t> cuts{0, strPage.size()};
        const int nCuts = static_cast<int>(random() % 8);
        for (int i = 0; i < nCuts && !strPage.empty(); ++i)
            cuts.push_back(random() % (strPage.size() + 1));
        std::sort(cuts.begin(), cuts.end());
        for (size_t i = 1; i < cuts.size(); ++i)
            pieces.push_back(strPage.substr(cuts[i - 1], cuts[i] - cuts[i - 1]));
    }

    CTestPageView view(nWidth, 300);
    std::string strWhole;
    {
        CTestPage whole(view, "http://127.0.0.1/dir/page.html", bPlain);
        whole.Arrive(strPage);
        whole.Complete();
        strWhole = Snapshot(*whole.Page());
        // A resize to the same width lays the page out again as it was.
        whole.Page()->Redraw();
        whole.Paint();
        Check(Snapshot(*whole.Page()) == strWhole, "a relayout gives another page", strPage, strWhole,
              Snapshot(*whole.Page()));
    }
    CTestPage split(view, "http://127.0.0.1/dir/page.html", bPlain);
    for (const std::string& piece : pieces)
        split.Arrive(piece);
    split.Complete();
    Check(Snapshot(*split.Page()) == strWhole, "the pieces give another page than the whole", strPage,
          strWhole, Snapshot(*split.Page()));
    Exercise(view, split);
    // And at another width.
    view.m_nWidth = nWidth == 400 ? 123 : 400;
    split.Page()->Redraw();
    split.Paint();
    Exercise(view, split);
    return 0;
}
