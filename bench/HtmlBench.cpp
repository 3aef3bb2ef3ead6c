// htmlbench: reads and lays out a big HTML page at a fixed width as it arrives, then lays it out again at
// another width; does the same for the page's first half; prints the rates, the times (the best of a few
// rounds in CPU seconds, after a round that warms the fonts), the peak memory and a digest of each layout (the same
// digest before and after a change means the same layout).
#include "WEB/HtmlPage.h"
#include "WEB/WebObject.h"
#include "bench/BenchSupport.h"
#include "tests/support/HtmlTestSupport.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <time.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The bytes of one socket read: the page arrives as it would from the network.
const size_t ARRIVAL = 1024;
const int HEIGHT = 600;
const int ROUNDS = 7;

// The CPU seconds of the process: on a busy machine they vary far less than the time on the clock.
double CpuSeconds() {
    timespec ts = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double Rate(size_t nBytes, double dSeconds) {
    return dSeconds > 0 ? static_cast<double>(nBytes) / (1024.0 * 1024.0) / dSeconds : 0.0;
}

// FNV-1a over every item, link record and the page height.
uint64_t Digest(const CHtmlPage& page) {
    uint64_t h = 14695981039346656037ull;
    auto add = [&h](long long n) {
        for (int i = 0; i < 8; ++i, n >>= 8) {
            h ^= static_cast<uint64_t>(n & 0xFF);
            h *= 1099511628211ull;
        }
    };
    add(page.GetItemCount());
    for (int i = 0; i < page.GetItemCount(); ++i) {
        const LayoutItem& item = page.GetItem(i);
        for (long long n : {item.kind, item.offset, item.length, item.link, item.x, item.y, item.flags,
                            static_cast<int>(item.size), item.ascent})
            add(n);
    }
    add(page.GetLinkCount());
    for (int i = 0; i < page.GetLinkCount(); ++i) {
        const LinkRecord& rec = page.GetLink(i);
        for (long long n : {rec.m_y, rec.m_cx, rec.m_cy})
            add(n);
    }
    add(page.GetDocSize().cy);
    return h;
}

struct CRun {
    double dLayout = 0, dRelayout = 0;         // CPU seconds
    double dLayoutWall = 0, dRelayoutWall = 0; // seconds on the clock
    uint64_t nLayoutDigest = 0, nRelayoutDigest = 0;
    int nItems = 0;
    bool bSameAgain = false; // a relayout at the first width gives the layout of the arrivals
};

// The page arrives in socket-sized pieces, each laid out as it comes, then the end of the data; then the
// view takes the other width and the page is laid out again from its first byte.
CRun Measure(const std::string& strPage, int nWidth, int nRelayoutWidth) {
    CRun run;
    CTestPageView view(nWidth, HEIGHT);
    CTestPage page(view, "http://127.0.0.1/big.html", FALSE);
    const Clock::time_point start = Clock::now();
    const double dStart = CpuSeconds();
    for (size_t n = 0; n < strPage.size(); n += ARRIVAL)
        page.Arrive(strPage.substr(n, ARRIVAL));
    page.Complete();
    run.dLayout = CpuSeconds() - dStart;
    run.dLayoutWall = std::chrono::duration<double>(Clock::now() - start).count();
    run.nLayoutDigest = Digest(*page.Page());
    run.nItems = page.Page()->GetItemCount();

    view.m_nWidth = nRelayoutWidth;
    const Clock::time_point again = Clock::now();
    const double dAgain = CpuSeconds();
    page.Page()->Redraw();
    page.Page()->Draw(nullptr);
    run.dRelayout = CpuSeconds() - dAgain;
    run.dRelayoutWall = std::chrono::duration<double>(Clock::now() - again).count();
    run.nRelayoutDigest = Digest(*page.Page());

    // Back at the first width, the page read again from its first byte is the page as it arrived.
    view.m_nWidth = nWidth;
    page.Page()->Redraw();
    page.Page()->Draw(nullptr);
    run.bSameAgain = Digest(*page.Page()) == run.nLayoutDigest;
    return run;
}

// Takes the better times of a round into best; the digests of every round are the same.
void KeepBest(CRun& best, const CRun& run) {
    if (run.nLayoutDigest != best.nLayoutDigest || run.nRelayoutDigest != best.nRelayoutDigest)
        std::fprintf(stderr, "warning: a round laid the page out differently\n");
    best.dLayout = std::min(best.dLayout, run.dLayout);
    best.dRelayout = std::min(best.dRelayout, run.dRelayout);
    best.dLayoutWall = std::min(best.dLayoutWall, run.dLayoutWall);
    best.dRelayoutWall = std::min(best.dRelayoutWall, run.dRelayoutWall);
}

void Print(const char* pszName, size_t nBytes, const CRun& run) {
    std::printf("%s: %zu bytes, %d items\n", pszName, nBytes, run.nItems);
    std::printf("  layout:   %.3f s CPU, %.1f MB/s (%.3f s on the clock), digest %016llx\n", run.dLayout,
                Rate(nBytes, run.dLayout), run.dLayoutWall,
                static_cast<unsigned long long>(run.nLayoutDigest));
    std::printf("  relayout: %.3f s CPU, %.1f MB/s (%.3f s on the clock), digest %016llx\n", run.dRelayout,
                Rate(nBytes, run.dRelayout), run.dRelayoutWall,
                static_cast<unsigned long long>(run.nRelayoutDigest));
    std::printf("  laid out again at the first width: %s\n",
                run.bSameAgain ? "the same layout" : "ANOTHER LAYOUT than the arrivals gave");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s PAGE.html [width, default 800] [relayout width, default 600]\n",
                     argv[0]);
        return 2;
    }
    const int nWidth = argc > 2 ? std::atoi(argv[2]) : 800;
    const int nRelayoutWidth = argc > 3 ? std::atoi(argv[3]) : 600;
    if (nWidth < 50 || nWidth > 10000 || nRelayoutWidth < 50 || nRelayoutWidth > 10000) {
        std::fprintf(stderr, "widths from 50 to 10000 pixels\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string strPage{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.good() && !file.eof()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    if (strPage.empty()) {
        std::fprintf(stderr, "%s is empty\n", argv[1]);
        return 1;
    }
    // The first half ends at a line end, where the generated page ends a block.
    size_t nHalf = strPage.find('\n', strPage.size() / 2);
    nHalf = nHalf == std::string::npos ? strPage.size() / 2 : nHalf + 1;

    std::string strPattern = (fs::temp_directory_path() / "orvanta-bench-XXXXXX").string();
    if (!mkdtemp(strPattern.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = strPattern;
    PointEnvironmentAt(root);
    {
        int nArgc = 1;
        char szName[] = "htmlbench";
        char* args[] = {szName, nullptr};
        QApplication app(nArgc, args);
        std::printf("width %d, relayout width %d, arrivals of %zu bytes\n", nWidth, nRelayoutWidth, ARRIVAL);
        std::printf("peak memory before: %.1f MB\n", PeakMegabytes());
        Measure(strPage.substr(0, std::min<size_t>(strPage.size(), 65536)), nWidth, nRelayoutWidth);
        // The rounds of the half and of the whole take turns, so that both meet the machine alike.
        const std::string strHalf = strPage.substr(0, nHalf);
        CRun half = Measure(strHalf, nWidth, nRelayoutWidth);
        const double dHalfPeak = PeakMegabytes();
        CRun whole = Measure(strPage, nWidth, nRelayoutWidth);
        const double dWholePeak = PeakMegabytes();
        for (int i = 1; i < ROUNDS; ++i) {
            KeepBest(half, Measure(strHalf, nWidth, nRelayoutWidth));
            KeepBest(whole, Measure(strPage, nWidth, nRelayoutWidth));
        }
        Print("first half", nHalf, half);
        std::printf("  peak memory after its first round: %.1f MB\n", dHalfPeak);
        Print("whole page", strPage.size(), whole);
        std::printf("  peak memory after its first round: %.1f MB\n", dWholePeak);
        std::printf("whole / half: layout %.2f, relayout %.2f\n",
                    half.dLayout > 0 ? whole.dLayout / half.dLayout : 0,
                    half.dRelayout > 0 ? whole.dRelayout / half.dRelayout : 0);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    std::fflush(stdout);
    return 0;
}
