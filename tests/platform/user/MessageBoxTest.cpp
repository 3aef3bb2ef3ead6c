// Message boxes through the recorder and the program-wide box log.
#include "platform/user/MessageBox.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Module.h"
#include "platform/user/MessageBoxRecorder.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks what message boxes answer and record when nobody is there to press a button. A box can be
// taken by the innermost live CMessageBoxRecorder, which answers from queued answers first and the
// default button after that, or be written as one line to the file that ORVANTA_MSGBOX_LOG names.
// With both in place both see the box and the queued answer is returned. Each test therefore sets
// the variable or constructs its recorder before it opens the first box.
class MessageBoxTest : public IsolatedTest {};

// A file that cannot be opened gives an empty vector, so a missing log shows up as a wrong line
// count. Lines are split at each line feed, so a line end left unescaped in a box text would show
// up as an extra line.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

// The default button is counted within the buttons the type really has. MB_YESNOCANCEL has three,
// so MB_DEFBUTTON3 gives IDCANCEL, while MB_DEFBUTTON4 names none of them and falls back to the
// first, IDYES. Icon and help bits in the type must not change the choice.
TEST(MessageBoxButtons, DefaultAnswerFollowsDefButtonAndFallsBackToFirst) {
    struct Case {
        UINT nType;
        int nExpected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK}, // no second button
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON4, IDYES},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
        {MB_YESNO | MB_DEFBUTTON2 | MB_HELP, IDNO},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMessageBoxDefaultAnswer(c.nType), c.nExpected) << "type 0x" << std::hex << c.nType;
}

TEST_F(MessageBoxTest, RecorderStoresBoxesAndAnswersFromTheScriptThenTheDefault) {
    CMessageBoxRecorder recorder;
    // Two answers for four boxes: the first two use up the queue, the third falls to its second
    // button, IDNO, and the fourth to IDOK.
    recorder.QueueAnswers({IDNO, IDCANCEL});

    EXPECT_EQ(MessageBox(nullptr, "Save changes?", "web", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Retry?", "web", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, "Delete?", "web", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Done.", nullptr, MB_OK), IDOK);

    ASSERT_EQ(recorder.GetCount(), 4);
    const MessageBoxRecord first = recorder.GetAt(0);
    EXPECT_EQ(first.strCaption, "web");
    EXPECT_EQ(first.strText, "Save changes?");
    // The type is stored whole, and the button and icon parts are masked out of it separately.
    EXPECT_EQ(first.GetButtons(), MB_YESNOCANCEL);
    EXPECT_EQ(first.GetIcon(), MB_ICONQUESTION);
    EXPECT_EQ(first.nAnswer, IDNO);
    EXPECT_EQ(recorder.GetAt(2).nAnswer, IDNO);
    // A null caption is the system's "Error".
    EXPECT_EQ(recorder.GetLast().strCaption, "Error");
    EXPECT_EQ(recorder.GetPendingAnswers(), 0);
    // Index 4 is one past the last of the four records; it yields an empty record instead of
    // failing.
    EXPECT_EQ(recorder.GetAt(4).strText, "");
}

TEST_F(MessageBoxTest, NestedRecorderTakesOverUntilItEnds) {
    CMessageBoxRecorder outer;
    {
        // The inner scope matters: the destructor at its end hands the boxes back to the outer
        // recorder, whose count of 1 then shows that it never saw the inner box.
        CMessageBoxRecorder inner;
        MessageBox(nullptr, "inner", "c", MB_OK);
        EXPECT_EQ(inner.GetCount(), 1);
    }
    MessageBox(nullptr, "outer", "c", MB_OK);
    ASSERT_EQ(outer.GetCount(), 1);
    EXPECT_EQ(outer.GetAt(0).strText, "outer");
}

TEST_F(MessageBoxTest, RecorderTakesBoxesFromWorkerThreads) {
    CMessageBoxRecorder recorder;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // The texts of the threads cannot overlap, since each counts 25 steps from its own
            // hundred: thread 3 writes 300 to 324. A lost record lowers the count, and a doubled
            // one leaves fewer than 100 distinct texts.
            for (int i = 0; i < 25; ++i)
                MessageBox(nullptr, CString(std::to_string(t * 100 + i)), "worker", MB_OK);
        });
    // The records are read only after every thread has ended, so the count is final.
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(recorder.GetCount(), 100);
    std::set<std::string> texts;
    for (const MessageBoxRecord& record : recorder.GetRecords())
        texts.insert(record.strText.str());
    EXPECT_EQ(texts.size(), 100u);
}

// An icon is added only when the caller gave none: a question mark for Yes/No, an exclamation mark
// for plain OK. MB_ICONSTOP stays as passed.
TEST_F(MessageBoxTest, AfxMessageBoxAddsTheClassLibraryIcon) {
    CMessageBoxRecorder recorder;
    recorder.QueueAnswer(IDYES);
    EXPECT_EQ(AfxMessageBox("Overwrite?", MB_YESNO), IDYES);
    AfxMessageBox("Failed.");
    AfxMessageBox("Stop!", MB_OK | MB_ICONSTOP);
    ASSERT_EQ(recorder.GetCount(), 3);
    EXPECT_EQ(recorder.GetAt(0).nType, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(recorder.GetAt(1).nType, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(recorder.GetAt(2).nType, MB_OK | MB_ICONSTOP);
}

// CR LF, a lone LF and a lone CR each become one backslash and n, so a pair counts as one line
// end. The caption is escaped the same way. Backslashes already in the text pass through
// unchanged, as the path in the fourth row shows.
TEST(MessageBoxLog, LineHoldsCaptionTabAndTextWithEscapedLineEnds) {
    struct Case {
        const char* pszCaption;
        const char* pszText;
        const char* pszLine;
    } cases[] = {
        {"web", "OLE initialization failed.", "web\tOLE initialization failed."},
        {"Help", "a\r\nb\nc\rd", "Help\ta\\nb\\nc\\nd"},
        {"x", "ends with\r\n", "x\tends with\\n"},
        {"two\nlines", "Z:\\home\\new.web", "two\\nlines\tZ:\\home\\new.web"},
        {"", "", "\t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMessageBoxLogLine(c.pszCaption, c.pszText), c.pszLine);
}

TEST_F(MessageBoxTest, LogFileGetsOneLinePerBoxAndTheDefaultButtonAnswers) {
    // The log lies in the test's own temporary folder, so the line counts start from nothing.
    const std::filesystem::path log = m_env.TempDir() / "boxes.log";
    setenv("ORVANTA_MSGBOX_LOG", log.c_str(), 1);

    EXPECT_EQ(MessageBox(nullptr, "Socket initialization failed.", "web", MB_OK), IDOK);
    EXPECT_EQ(MessageBox(nullptr, "Line one\r\nLine two", "gopher", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Cancel?", "archie", MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION),
              IDCANCEL);

    const std::vector<std::string> lines = ReadLines(log);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "web\tSocket initialization failed.");
    EXPECT_EQ(lines[1], "gopher\tLine one\\nLine two");
    EXPECT_EQ(lines[2], "archie\tCancel?");
}

TEST_F(MessageBoxTest, LogAndRecorderTogetherBothSeeTheBoxAndTheScriptAnswers) {
    const std::filesystem::path log = m_env.TempDir() / "boxes.log";
    setenv("ORVANTA_MSGBOX_LOG", log.c_str(), 1);
    CMessageBoxRecorder recorder;
    // IDNO differs from the default IDYES of this box, so the result shows which source answered.
    recorder.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Keep?", "web", MB_YESNO), IDNO);
    EXPECT_EQ(recorder.GetCount(), 1);
    EXPECT_EQ(ReadLines(log), std::vector<std::string>{"web\tKeep?"});
}

TEST_F(MessageBoxTest, LogLinesFromManyThreadsStayWhole) {
    const std::filesystem::path log = m_env.TempDir() / "boxes.log";
    setenv("ORVANTA_MSGBOX_LOG", log.c_str(), 1);
    // Long lines make it likely that writes which are not kept together would mix and break the
    // length check below.
    const std::string strLong(3000, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &strLong] {
            for (int i = 0; i < 40; ++i)
                MessageBox(nullptr, CString(strLong + std::to_string(t)), "c", MB_OK);
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> lines = ReadLines(log);
    // 8 threads with 40 boxes each make 320 lines.
    ASSERT_EQ(lines.size(), 320u);
    for (const std::string& line : lines) {
        // Caption and tab take 2 characters, the text 3000 and the thread number one digit, 3003
        // in all. This holds only while there are at most ten threads.
        ASSERT_EQ(line.size(), 2 + strLong.size() + 1);
        EXPECT_EQ(line.compare(0, 2 + strLong.size(), "c\t" + strLong), 0);
    }
}

TEST_F(MessageBoxTest, UnwritableLogStillAnswersWithTheDefault) {
    // No recorder: a real box here would wait for ever.
    setenv("ORVANTA_MSGBOX_LOG", (m_env.Root() / "missing-folder/boxes.log").c_str(), 1);
    EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    // The failed write is reported here, while the box above still returned its default, IDNO.
    EXPECT_FALSE(AppendMessageBoxLog("c", "t"));
}

TEST_F(MessageBoxTest, AfxMessageBoxByIdTakesTheProgramsStringAndTheAppNameCaption) {
    // Static storage keeps the table and its strings valid after the test returns, since
    // registration is given a pointer.
    static const ORV_STRINGENTRY kStrings[] = {{61842, "Unable to send mail."}};
    static const ORV_RESOURCE_TABLE kTable = {kStrings, 1, nullptr, 0};
    AfxRegisterResourceTable(&kTable);
    // AfxMessageBox takes no caption, so the application object must exist before the first box to
    // supply "web".
    CWinApp app("web");
    CMessageBoxRecorder recorder;
    AfxMessageBox(61842);
    AfxMessageBox(61843); // no such string: an empty text, still a box
    ASSERT_EQ(recorder.GetCount(), 2);
    EXPECT_EQ(recorder.GetAt(0).strCaption, "web");
    EXPECT_EQ(recorder.GetAt(0).strText, "Unable to send mail.");
    EXPECT_EQ(recorder.GetAt(1).strText, "");
}
