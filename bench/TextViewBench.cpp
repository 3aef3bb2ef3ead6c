// textviewbench: appends a 100,000-line text to the framework's text view in blocks of 1 KiB, as a
// connection delivers it, and prints the lines per second of each half, the time to rewrap the whole text
// at a new width, the page-source window's byte-by-byte filling of one long line, and the peak memory.
//
//   textviewbench [lines]        (default 100000; QT_QPA_PLATFORM picks the display, offscreen by default)
#include "bench/BenchSupport.h"
#include "framework/TextView/TextView.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/WinApp.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A text of plain, long, coloured and empty lines, as gopher documents and page sources have them.
std::string MakeText(int nLines) {
    std::string strText;
    strText.reserve(static_cast<size_t>(nLines) * 60);
    for (int n = 0; n < nLines; ++n) {
        switch (n % 10) {
        case 0:
            strText += "\x1b[1;32mheading " + std::to_string(n) + "\x1b[0m";
            break;
        case 3:
            for (int w = 0; w < 30; ++w)
                strText += "word" + std::to_string(w) + " ";
            break;
        case 6:
            break;
        case 8:
            strText += "\tcolumn\tseparated\tvalues\t" + std::to_string(n);
            break;
        default:
            strText += "line " + std::to_string(n) + " of the benchmark text, short enough for one row";
            break;
        }
        strText += "\r\n";
    }
    return strText;
}

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp("textviewbench") {}
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qapp(argc, argv);
    CBenchApp app;
    const int nLines = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100000;
    const std::string strText = MakeText(nLines);

    auto* pFrame = new CFrameWnd;
    pFrame->Create(nullptr, "textviewbench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 820, 640));
    auto* pView = new CTextView;
    pView->Create(nullptr, "text", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), pFrame, 1);
    pFrame->ShowWindow(SW_SHOW);
    app.m_pMainWnd = pFrame;
    pView->SetLineWidth(-1);

    // Blocks of 1 KiB; with bEvents, the program's events (the repaints above all) are handled between
    // them as its message loop would.
    const auto Append = [&](const char* pszWhat, bool bEvents) {
        pView->Clear();
        const size_t nBlock = 1024;
        const size_t nBlocks = (strText.size() + nBlock - 1) / nBlock;
        double dHalves[2] = {0, 0};
        int nLinesAt[2] = {0, 0};
        for (size_t nIndex = 0; nIndex < nBlocks; ++nIndex) {
            const auto start = Clock::now();
            pView->AppendText(CString(strText.substr(nIndex * nBlock, nBlock)));
            if (bEvents)
                QCoreApplication::processEvents();
            dHalves[nIndex < nBlocks / 2 ? 0 : 1] += Seconds(Clock::now() - start);
            if (nIndex + 1 == nBlocks / 2)
                nLinesAt[0] = pView->GetLineCount();
        }
        pView->AppendString("\r\n");
        nLinesAt[1] = pView->GetLineCount() - nLinesAt[0];
        std::printf("%s: %d lines (%zu bytes) in %zu blocks of %zu bytes, %d display rows\n", pszWhat,
                    pView->GetLineCount(), strText.size(), nBlocks, nBlock, pView->GetRowCount());
        std::printf("  first half: %d lines in %.3f s = %.0f lines/s\n", nLinesAt[0], dHalves[0],
                    nLinesAt[0] / std::max(dHalves[0], 1e-9));
        std::printf("  second half: %d lines in %.3f s = %.0f lines/s\n", nLinesAt[1], dHalves[1],
                    nLinesAt[1] / std::max(dHalves[1], 1e-9));
        const double dRatio =
            (dHalves[1] / std::max(nLinesAt[1], 1)) / std::max(dHalves[0] / std::max(nLinesAt[0], 1), 1e-12);
        std::printf("  whole text: %.0f lines/s; time per line, second half / first half: %.2f\n",
                    pView->GetLineCount() / std::max(dHalves[0] + dHalves[1], 1e-9), dRatio);
    };
    Append("as it arrives, painted between blocks", true);
    Append("the view alone, events held back", false);
    QCoreApplication::processEvents();

    // Rewrapping every line at a new width, as a resize does when the rows follow the window.
    for (int cx : {520, 980}) {
        const auto start = Clock::now();
        pView->MoveWindow(0, 0, cx, 600);
        std::printf("rewrap at %d columns: %.3f s (%d rows)\n", pView->GetWrapWidth(),
                    Seconds(Clock::now() - start), pView->GetRowCount());
    }

    // The page-source window's way: one byte at a time into a view of 32000 columns, here a single line
    // of 2 MB: each byte must cost the same however long the line already is.
    pView->Clear();
    pView->m_bFollowEnd = FALSE;
    pView->SetLineWidth(32000);
    const size_t nLongLine = 2 * 1024 * 1024;
    double dByteHalves[2] = {0, 0};
    for (int nHalf = 0; nHalf < 2; ++nHalf) {
        const auto start = Clock::now();
        for (size_t n = 0; n < nLongLine / 2; ++n)
            pView->AppendChar(static_cast<char>('a' + n % 26));
        dByteHalves[nHalf] = Seconds(Clock::now() - start);
    }
    pView->AppendString("\r\n");
    std::printf("one line of %zu bytes byte by byte: first half %.3f s, second half %.3f s\n", nLongLine,
                dByteHalves[0], dByteHalves[1]);

    std::printf("peak memory: %.1f MB\n", PeakMegabytes());
    ::DestroyWindow(pFrame->GetSafeHwnd());
    app.m_pMainWnd = nullptr;
    return 0;
}
