// The DC's viewport origin under every kind of drawing, device capabilities, font families, polygons, and
// printer DCs: a job of several pages on a PDF file read back, a dropped job, calls out of order.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiData.h"

#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks how a DC moves and converts coordinates, what it reports about its device and fonts, and
// how a print job runs from start to end. DeviceTest keeps a white 20 by 12 bitmap selected in
// m_dc; tests draw on it in INK, and PixelsOf collects the device positions where the ink landed.
// PrinterDCTest attaches a DC made from a QPrinter in PDF mode instead. Its job has to go through
// StartDoc, StartPage, EndPage and EndDoc in that order, after which PdfText reads the finished
// file back through pdftotext.
const COLORREF WHITE = RGB(255, 255, 255);
const COLORREF INK = RGB(200, 10, 40);

// The text of a PDF file as pdftotext reads it, or "<unreadable>".
std::string PdfText(const std::filesystem::path& pdf) {
    // The lone dash sends the text to standard output, where the pipe picks it up. The quotes keep
    // a path with spaces together as one shell argument.
    const std::string strCommand = "pdftotext -q -raw '" + pdf.string() + "' - 2>/dev/null";
    FILE* pPipe = popen(strCommand.c_str(), "r");
    if (!pPipe)
        return "<unreadable>";
    std::string strText;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    // Appending by length keeps the bytes as they come, including the form feeds that separate
    // pages.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pPipe)) > 0)
        strText.append(buffer.data(), n);
    // A non-zero exit status discards whatever was read, so a failed conversion cannot pass for a
    // short or empty document.
    return pclose(pPipe) == 0 ? strText : "<unreadable>";
}

class DeviceTest : public IsolatedTest {
protected:
    void SetUp() override {
        EnsureQtTestApp();
        ASSERT_TRUE(m_dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(m_bitmap.CreateBitmap(20, 12, 1, 32, nullptr));
        // The DC's previous bitmap is kept so that TearDown can select it back and free m_bitmap
        // from the DC.
        m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
        m_dc.FillSolidRect(0, 0, 20, 12, WHITE);
    }
    void TearDown() override { m_dc.SelectObject(m_pOldBitmap); }

    // GetPixel goes through the viewport origin, so the origin is set to zero for the scan and put
    // back afterwards. Callers can therefore leave any origin in place and still get device
    // positions.
    std::set<std::pair<int, int>> PixelsOf(COLORREF cr) {
        std::set<std::pair<int, int>> pixels;
        const CPoint origin = m_dc.SetViewportOrg(0, 0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                if (m_dc.GetPixel(x, y) == cr)
                    pixels.emplace(x, y);
        m_dc.SetViewportOrg(origin);
        return pixels;
    }

    // Declared before m_dc and so destroyed after it.
    CBitmap m_bitmap;
    CDC m_dc;
    CBitmap* m_pOldBitmap = nullptr;
};

// Each kind of drawing at logical (1, 1) lands at device (1, 1) moved by the origin.
TEST_F(DeviceTest, TheViewportOriginMovesEveryKindOfDrawing) {
    struct {
        const char* pszName;
        std::function<void(CDC&)> draw;
        std::set<std::pair<int, int>> pixels; // at the origin (0, 0)
    } const cases[] = {
        {"fill", [](CDC& dc) { dc.FillSolidRect(1, 1, 2, 1, INK); }, {{1, 1}, {2, 1}}},
        {"pixel", [](CDC& dc) { dc.SetPixel(1, 1, INK); }, {{1, 1}}},
        {"line",
         [](CDC& dc) {
             CPen pen(PS_SOLID, 1, INK);
             CPen* pOld = dc.SelectObject(&pen);
             dc.MoveTo(1, 1);
             // LineTo leaves out its end point, so (1, 3) is missing from the expected pixels.
             dc.LineTo(1, 3);
             dc.SelectObject(pOld);
         },
         {{1, 1}, {1, 2}}},
        {"polygon",
         [](CDC& dc) {
             CPen pen(PS_SOLID, 1, INK);
             CBrush brush(INK);
             CPen* pOldPen = dc.SelectObject(&pen);
             CBrush* pOldBrush = dc.SelectObject(&brush);
             // The pen outlines the triangle through its corners, so the far corners (3, 1) and
             // (1, 3) are inked as well. The rows shrink from three pixels to two to one.
             const POINT points[] = {{1, 1}, {3, 1}, {1, 3}};
             dc.Polygon(points, 3);
             dc.SelectObject(pOldBrush);
             dc.SelectObject(pOldPen);
         },
         {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {1, 3}}},
    };
    for (const auto& c : cases) {
        // The origins are chosen so that no shape leaves the bitmap: (-1, -1) moves the first
        // pixel to the corner (0, 0), and (5, 3) moves the farthest ones to (8, 4) and (6, 6).
        for (const CPoint& origin : {CPoint(0, 0), CPoint(5, 3), CPoint(-1, -1)}) {
            // The fill is moved by the origin too. Without this reset a strip of the bitmap would
            // keep the ink of the previous pass.
            m_dc.SetViewportOrg(0, 0);
            m_dc.FillSolidRect(0, 0, 20, 12, WHITE);
            m_dc.SetViewportOrg(origin);
            c.draw(m_dc);
            std::set<std::pair<int, int>> expected;
            for (const auto& [x, y] : c.pixels)
                expected.emplace(x + origin.x, y + origin.y);
            EXPECT_EQ(PixelsOf(INK), expected) << c.pszName << " at " << origin.x << "," << origin.y;
            EXPECT_EQ(m_dc.GetPixel(1, 1), INK) << "reading goes through the origin too";
        }
    }
    // A copy reads its source through the source's origin.
    CDC source;
    ASSERT_TRUE(source.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(8, 8, 1, 32, nullptr));
    CBitmap* pOld = source.SelectObject(&bitmap);
    source.FillSolidRect(0, 0, 8, 8, WHITE);
    // Drawn before the origin changes, so the ink sits at device (4, 4). With the origin at (2, 2)
    // the copy starts reading at device (2, 2), which puts the ink at 4 - 2 = 2 on both axes of
    // the destination.
    source.SetPixel(4, 4, INK);
    source.SetViewportOrg(2, 2);
    m_dc.SetViewportOrg(0, 0);
    m_dc.FillSolidRect(0, 0, 20, 12, WHITE);
    m_dc.BitBlt(0, 0, 4, 4, &source, 0, 0, SRCCOPY);
    EXPECT_EQ(PixelsOf(INK), (std::set<std::pair<int, int>>{{2, 2}}));
    // bitmap is declared after source and is destroyed first, so it has to leave the DC here.
    source.SelectObject(pOld);
}

TEST_F(DeviceTest, TextMappingStartsAndPointsConvertThroughTheOrigin) {
    EXPECT_EQ(m_dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(m_dc.SetMapMode(MM_TEXT), MM_TEXT);
    // The valid modes run from 1 to 8; 0 and 9 are the values just outside.
    EXPECT_EQ(m_dc.SetMapMode(0), 0) << "an unknown mode is refused";
    EXPECT_EQ(m_dc.SetMapMode(9), 0) << "an unknown mode is refused";
    EXPECT_EQ(m_dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(m_dc.SetViewportOrg(-10, -20), CPoint(0, 0));
    // The setters return the origin as it was before the call. The new one is -10 + 3 = -7 and -20
    // + 4 = -16.
    EXPECT_EQ(m_dc.OffsetViewportOrg(3, 4), CPoint(-10, -20));
    EXPECT_EQ(m_dc.GetViewportOrg(), CPoint(-7, -16));
    CRect rc(0, 0, 5, 5);
    m_dc.DPtoLP(&rc);
    // Going from device to logical subtracts the origin: 0 - (-7) = 7 and 0 - (-16) = 16, with the
    // far corner at 5 + 7 = 12 and 5 + 16 = 21.
    EXPECT_EQ(rc, CRect(7, 16, 12, 21));
    m_dc.LPtoDP(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 5, 5));
}

TEST_F(DeviceTest, TheScreenAnswersWithItsLogicalResolution) {
    EXPECT_EQ(m_dc.GetDeviceCaps(LOGPIXELSY), AfxScreenLogPixels());
    EXPECT_EQ(m_dc.GetDeviceCaps(LOGPIXELSX), AfxScreenLogPixels());
    EXPECT_EQ(m_dc.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_GT(m_dc.GetDeviceCaps(HORZRES), 0);
    EXPECT_EQ(m_dc.GetDeviceCaps(9999), 0);
    EXPECT_EQ(::GetDeviceCaps(nullptr, LOGPIXELSY), 0);
}

// What is kept of an enumerated face. The name is copied into a string, so it does not depend on
// the callback's LOGFONT afterwards.
struct CFace {
    std::string strName;
    DWORD dwType;
    BYTE nPitchAndFamily;
    BYTE nCharSet;
};

// lParam carries the address of the caller's vector. Returning 1 keeps the enumeration going, and
// that value is also what EnumFontFamilies hands back at the end.
int CollectFace(const LOGFONT* lpelf, const TEXTMETRIC*, DWORD dwType, LPARAM lParam) {
    reinterpret_cast<std::vector<CFace>*>(lParam)->push_back(
        CFace{lpelf->lfFaceName, dwType, lpelf->lfPitchAndFamily, lpelf->lfCharSet});
    return 1;
}

int StopAtOnce(const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM lParam) {
    ++*reinterpret_cast<int*>(lParam);
    return 0;
}

TEST_F(DeviceTest, FontFamiliesIncludeTheWindowsFacesThatAStandInServes) {
    std::vector<CFace> faces;
    EXPECT_EQ(EnumFontFamilies(m_dc, nullptr, CollectFace, reinterpret_cast<LPARAM>(&faces)), 1);
    // The result points into faces, so it holds only while that vector is left unchanged; here the
    // enumeration has already filled it.
    const auto Find = [&](const std::string& strName) -> const CFace* {
        for (const CFace& face : faces)
            if (face.strName == strName)
                return &face;
        return nullptr;
    };
    const CFace* pCourier = Find("Courier New");
    ASSERT_NE(pCourier, nullptr);
    EXPECT_EQ(pCourier->dwType, static_cast<DWORD>(TRUETYPE_FONTTYPE));
    // The low two bits hold the pitch and the high bits the family, so the mask compares the pitch
    // alone.
    EXPECT_EQ(pCourier->nPitchAndFamily & 3, FIXED_PITCH);
    EXPECT_EQ(pCourier->nCharSet, ANSI_CHARSET);
    const CFace* pTimes = Find("Times New Roman");
    ASSERT_NE(pTimes, nullptr);
    EXPECT_EQ(pTimes->nPitchAndFamily, VARIABLE_PITCH | FF_ROMAN);
    ASSERT_NE(Find("Liberation Mono"), nullptr) << "the installed faces are there too";
    std::set<std::string> names;
    for (const CFace& face : faces)
        EXPECT_TRUE(names.insert(face.strName).second) << "each face once: " << face.strName;

    std::vector<CFace> one;
    // The name is matched without regard to case, and the face comes back under its proper
    // spelling.
    EnumFontFamilies(m_dc, "courier new", CollectFace, reinterpret_cast<LPARAM>(&one));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].strName, "Courier New");
    int nCalls = 0;
    EXPECT_EQ(EnumFontFamilies(m_dc, nullptr, StopAtOnce, reinterpret_cast<LPARAM>(&nCalls)), 0);
    EXPECT_EQ(nCalls, 1) << "a callback's 0 ends the enumeration";
    // With no match the callback does not run: the result is still 1, and the vector keeps its
    // single entry from before.
    EXPECT_EQ(EnumFontFamilies(m_dc, "No Such Face", CollectFace, reinterpret_cast<LPARAM>(&one)), 1);
    EXPECT_EQ(one.size(), 1u);
}

class PrinterDCTest : public IsolatedTest {
protected:
    // A failed ASSERT here keeps the test body from running, so a missing tool shows up as this
    // message and not as a wrong PDF text.
    void SetUp() override {
        ASSERT_EQ(std::system("command -v pdftotext >/dev/null"), 0)
            << "pdftotext (poppler-utils) is missing";
        EnsureQtTestApp();
        auto pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        pPrinter->setOutputFormat(QPrinter::PdfFormat);
        m_dc.Attach(AfxCreatePrinterDC(std::move(pPrinter)));
        ASSERT_NE(m_dc.GetSafeHdc(), nullptr);
    }
    std::filesystem::path Pdf() const { return m_env.TempDir() / "job.pdf"; }

    CDC m_dc;
};

TEST_F(PrinterDCTest, AJobOfTwoPagesReadsBackPageByPage) {
    EXPECT_EQ(m_dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
    const int nDpi = m_dc.GetDeviceCaps(LOGPIXELSY);
    EXPECT_GE(nDpi, 300);
    EXPECT_GT(m_dc.GetDeviceCaps(VERTRES), 8 * nDpi) << "a page of paper at the printer's resolution";
    EXPECT_LE(m_dc.GetDeviceCaps(HORZRES), m_dc.GetDeviceCaps(PHYSICALWIDTH));

    EXPECT_EQ(m_dc.StartPage(), SP_ERROR) << "no page before the job";
    const std::string strOutput = Pdf().string();
    // di holds a bare pointer to the path, so strOutput has to outlive both StartDoc calls.
    DOCINFO di{sizeof(DOCINFO), "Two pages", strOutput.c_str(), nullptr, 0};
    ASSERT_GT(m_dc.StartDoc(&di), 0);
    EXPECT_EQ(m_dc.StartDoc(&di), SP_ERROR) << "one job at a time";
    LOGFONT lf{};
    // A negative height asks for the character height without internal leading. A sixth of an inch
    // is 12 points; at 600 dots per inch it would be -100.
    lf.lfHeight = -nDpi / 6;
    std::strcpy(lf.lfFaceName, "Times New Roman");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* pOld = m_dc.SelectObject(&font);
    for (const char* pszText : {"first page text", "second page text"}) {
        ASSERT_GT(m_dc.StartPage(), 0);
        m_dc.TextOut(nDpi, nDpi, pszText);
        ASSERT_GT(m_dc.EndPage(), 0);
    }
    m_dc.SelectObject(pOld);
    ASSERT_GT(m_dc.EndDoc(), 0);
    EXPECT_EQ(m_dc.EndDoc(), SP_ERROR);
    // pdftotext ends a page with a form feed, so the two of them prove the page count as well as
    // which text is on which page.
    EXPECT_EQ(PdfText(Pdf()), "first page text\n\fsecond page text\n\f");
}

TEST_F(PrinterDCTest, ADroppedJobLeavesNoFile) {
    const std::string strOutput = Pdf().string();
    DOCINFO di{sizeof(DOCINFO), "Dropped", strOutput.c_str(), nullptr, 0};
    ASSERT_GT(m_dc.StartDoc(&di), 0);
    ASSERT_GT(m_dc.StartPage(), 0);
    // The job is dropped with a page open and text on it, so the missing file below is not just
    // the result of an empty job.
    m_dc.TextOut(10, 10, "never printed");
    EXPECT_GT(m_dc.AbortDoc(), 0);
    EXPECT_FALSE(std::filesystem::exists(Pdf()));
    // A display DC is no printer.
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    EXPECT_EQ(screen.StartDoc("x"), SP_ERROR);
}

} // namespace
