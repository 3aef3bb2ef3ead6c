// Printing the text view: the print dialog, a real job on a PDF file, and what the file says.
#include "framework/TextView/TextView.h"

#include "platform/classlib/StdIds.h"
#include "platform/commdlg/CommonDialogRecorder.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/framework/TextView/TextViewHost.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

// The text of a PDF file as pdftotext reads it, or "<unreadable>".
std::string PdfText(const std::filesystem::path& pdf) {
    // The quotes keep a path with spaces as one argument, and the lone dash sends the text to
    // standard output, where the pipe picks it up.
    const std::string strCommand = "pdftotext -q -raw '" + pdf.string() + "' - 2>/dev/null";
    FILE* pPipe = popen(strCommand.c_str(), "r");
    if (!pPipe)
        return "<unreadable>";
    std::string strText;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    // Only the n bytes just read are appended, as the last block is usually shorter than the
    // buffer.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pPipe)) > 0)
        strText.append(buffer.data(), n);
    // pclose waits for the tool and gives its exit status, so text from a failed run is dropped.
    return pclose(pPipe) == 0 ? strText : "<unreadable>";
}

class TextViewPrintTest : public IsolatedTest {
protected:
    void SetUp() override {
        // A failed assertion here leaves m_pHost null and keeps the test body from running; the
        // reset in TearDown copes with null.
        ASSERT_EQ(std::system("command -v pdftotext >/dev/null"), 0)
            << "pdftotext (poppler-utils) is missing";
        EnsureQtTestApp();
        m_pHost = std::make_unique<CTextViewHost>(m_app);
    }
    // The host must go while m_app still lives, since its destructor clears the application's main
    // window.
    void TearDown() override { m_pHost.reset(); }

    CTextView& View() { return m_pHost->View(); }
    std::filesystem::path Pdf() const { return m_env.TempDir() / "printed.pdf"; }

    CWinApp m_app{"gopher"};
    std::unique_ptr<CTextViewHost> m_pHost;
};

// nLines lines are added, then row nFirstInView is scrolled to the top of the window.
struct PrintCase {
    const char* pszName;
    int nLines;
    int nFirstInView;
};

void PrintTo(const PrintCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class TextViewPrintPageTest : public TextViewPrintTest, public ::testing::WithParamInterface<PrintCase> {};

// A page is what the window shows: the rows in view, each as the window has it, from the top of the page
// however far down the window is.
TEST_P(TextViewPrintPageTest, APrintedPageHoldsTheRowsInView) {
    const PrintCase& c = GetParam();
    for (int n = 0; n < c.nLines; ++n)
        View().AddLine(CString("Line" + std::to_string(n) + " of the printed text"));
    const CSize cell = View().GetCellSize();
    View().ScrollToPosition(CPoint(0, c.nFirstInView * cell.cy));
    // The expected list starts at this row, so a scroll held back by the end of the range has to
    // stop the test here.
    ASSERT_EQ(View().GetScrollPosition().y, c.nFirstInView * cell.cy);
    CCommonDialogRecorder dialogs;
    // The answer is queued first because SendMessage returns only after the print command has run.
    dialogs.QueueOK(Pdf().c_str());
    View().SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    ASSERT_EQ(dialogs.GetCount(), 1);
    EXPECT_EQ(dialogs.GetLast().nKind, CommonDialogRecord::kPrint);
    ASSERT_TRUE(std::filesystem::exists(Pdf()));
    std::istringstream text(PdfText(Pdf()));
    std::vector<std::string> lines;
    // pdftotext closes a page with a form feed, which can stand on a line by itself; it is no
    // printed row.
    for (std::string strLine; std::getline(text, strLine);)
        if (!strLine.empty() && strLine != "\f")
            lines.push_back(strLine);
    RECT rc{};
    View().GetClientRect(&rc);
    // One past the row at the window's bottom edge. With rows 10 high, a bottom of 205 and row 20
    // on top, (205 + 200) / 10 + 1 is 41, so rows 20 to 40 are expected, the last one cut off in
    // the window.
    const int nLast = std::min(c.nLines, (rc.bottom + c.nFirstInView * cell.cy) / cell.cy + 1);
    std::vector<std::string> expected;
    for (int n = c.nFirstInView; n < nLast; ++n)
        expected.push_back("Line" + std::to_string(n) + " of the printed text");
    EXPECT_EQ(lines, expected);
}

// The lambda makes pszName part of the test's name, so it may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Places, TextViewPrintPageTest,
                         ::testing::Values(PrintCase{"NearTheTop", 60, 20}, PrintCase{"FarDown", 6000, 5000}),
                         [](const ::testing::TestParamInfo<PrintCase>& info) { return info.param.pszName; });

TEST_F(TextViewPrintTest, ACancelledDialogPrintsNothing) {
    View().AddLine("nothing to see");
    CCommonDialogRecorder dialogs;
    // Catches any message box, to show that a cancel is not reported as a failure.
    CMessageBoxRecorder boxes;
    dialogs.QueueCancel();
    View().SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_EQ(dialogs.GetCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(Pdf()));
    EXPECT_EQ(boxes.GetCount(), 0);
}

TEST_F(TextViewPrintTest, AJobThatCannotStartIsReported) {
    View().AddLine("text");
    CCommonDialogRecorder dialogs;
    CMessageBoxRecorder boxes;
    // The folder is never made, so the output file cannot be opened and the job fails at its
    // start.
    dialogs.QueueOK((m_env.TempDir() / "no such folder" / "x.pdf").c_str());
    View().SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    ASSERT_EQ(boxes.GetCount(), 1);
    EXPECT_EQ(boxes.GetLast().strText, "Failed to start print job.");
}

} // namespace
