// Delayed rendering of a data source on the clipboard: nothing is rendered until a program asks, each
// request renders afresh, text ends at its zero, a file list becomes the desktop's list of file URLs, a
// refused rendering gives nothing, and the clipboard deletes the source when it takes other data.
#include "platform/ole/OleDataSource.h"
#include "platform/classlib/File.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/ole/MimeBridge_p.h"
#include "tests/support/QtTestApp.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <string>

namespace {

struct CRenderLog {
    int nText = 0;
    int nFiles = 0;
    bool bDeleted = false;
};

// Renders its text and file list; refuses the first nRefused requests (every one with -1).
class CScriptedSource : public COleDataSource {
public:
    CScriptedSource(CRenderLog& log, std::string strText, std::string strFiles, int nRefused = 0)
        : m_log(log), m_strText(std::move(strText)), m_strFiles(std::move(strFiles)), m_nRefused(nRefused) {
        DelayRenderFileData(CF_TEXT);
        DelayRenderFileData(CF_HDROP);
    }
    ~CScriptedSource() override { m_log.bDeleted = true; }

    BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile) override {
        const bool bText = lpFormatEtc->cfFormat == CF_TEXT;
        ++(bText ? m_log.nText : m_log.nFiles);
        if (m_nRefused != 0) {
            if (m_nRefused > 0)
                --m_nRefused;
            return FALSE;
        }
        const std::string& strData = bText ? m_strText : m_strFiles;
        pFile->Write(strData.data(), static_cast<UINT>(strData.size()));
        return TRUE;
    }

private:
    CRenderLog& m_log;
    std::string m_strText;
    std::string m_strFiles;
    int m_nRefused;
};

std::string DropFiles(const std::vector<std::string>& paths) {
    DROPFILES head = {};
    head.pFiles = sizeof head;
    std::string strBlock(reinterpret_cast<const char*>(&head), sizeof head);
    for (const std::string& strPath : paths)
        strBlock += strPath + '\0';
    return strBlock + '\0';
}

std::string Pasted(const char* pszMime) {
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    return pData ? pData->data(pszMime).toStdString() : std::string("<no data>");
}

class OleDataSourceTest : public IsolatedTest {
protected:
    void SetUp() override { EnsureQtTestApp(); }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
};

} // namespace

TEST_F(OleDataSourceTest, DelayedFormatsRenderWhenAProgramAsks) {
    CRenderLog log;
    auto* pSource =
        new CScriptedSource(log, std::string("two words\0and the rest", 22),
                            DropFiles({"Z:\\tmp\\a folder\\one.txt", "/tmp/two.", "relative\\x"}));
    EXPECT_TRUE(pSource->HasFormat(CF_TEXT));
    EXPECT_TRUE(pSource->HasFormat(CF_HDROP));
    pSource->SetClipboard();
    EXPECT_EQ(log.nText + log.nFiles, 0) << "nothing is rendered before a program asks";
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(),
              (QStringList{"text/plain", "text/uri-list"}));
    EXPECT_EQ(Pasted("text/plain"), "two words");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "two words");
    EXPECT_EQ(log.nText, 2) << "each request renders";
    // Each file as a file URL of its host path; a path that names no place of the host is left out.
    EXPECT_EQ(Pasted("text/uri-list"), "file:///tmp/a%20folder/one.txt\r\nfile:///tmp/two.\r\n");
    EXPECT_EQ(log.nFiles, 1);
    EXPECT_FALSE(log.bDeleted);
    QGuiApplication::clipboard()->setText("other");
    EXPECT_TRUE(log.bDeleted) << "the clipboard owned the source";
}

TEST_F(OleDataSourceTest, ARefusedRenderingGivesNothing) {
    CRenderLog log;
    (new CScriptedSource(log, "text", DropFiles({"/tmp/x"}), -1))->SetClipboard();
    EXPECT_EQ(Pasted("text/plain"), "");
    EXPECT_EQ(Pasted("text/uri-list"), "");
    EXPECT_EQ(log.nText, 1);
    EXPECT_EQ(log.nFiles, 1) << "the clipboard asks once; only a drag asks again";
}

TEST_F(OleDataSourceTest, CachedTextStillGoesToTheClipboardAsBefore) {
    const char szText[] = "cached";
    HGLOBAL hGlobal = GlobalAlloc(GMEM_MOVEABLE, sizeof szText);
    std::memcpy(GlobalLock(hGlobal), szText, sizeof szText);
    GlobalUnlock(hGlobal);
    auto* pSource = new COleDataSource;
    pSource->CacheGlobalData(CF_TEXT, hGlobal);
    EXPECT_FALSE(pSource->HasFormat(CF_HDROP));
    pSource->SetClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "cached");
}

// A drop target here asks once for the files; a drag's source that refuses that first request is asked
// once more, and only once.
TEST_F(OleDataSourceTest, ADragsRefusedFirstFileListIsAskedOnceMore) {
    struct Case {
        int nRefused;
        const char* pszList;
        int nAsked;
    };
    const Case cases[] = {
        {0, "file:///tmp/x\r\n", 1},
        {1, "file:///tmp/x\r\n", 2},
        {2, "", 2},
    };
    for (const Case& c : cases) {
        CRenderLog log;
        CScriptedSource source(log, "text", DropFiles({"/tmp/x"}), c.nRefused);
        orvole::CMimeBridge drag(std::shared_ptr<COleDataSource>(&source, [](COleDataSource*) {}), true);
        EXPECT_EQ(drag.data("text/uri-list").toStdString(), c.pszList) << c.nRefused;
        EXPECT_EQ(log.nFiles, c.nAsked) << c.nRefused;
        // The clipboard's data asks once.
        CRenderLog clipLog;
        CScriptedSource clipSource(clipLog, "text", DropFiles({"/tmp/x"}), c.nRefused);
        orvole::CMimeBridge clip(std::shared_ptr<COleDataSource>(&clipSource, [](COleDataSource*) {}), false);
        clip.data("text/uri-list");
        EXPECT_EQ(clipLog.nFiles, 1) << c.nRefused;
    }
    // A source that has gone renders nothing and offers nothing.
    CRenderLog log;
    CScriptedSource source(log, "text", DropFiles({"/tmp/x"}));
    orvole::CMimeBridge drag(std::shared_ptr<COleDataSource>(&source, [](COleDataSource*) {}), true);
    drag.Detach();
    EXPECT_TRUE(drag.formats().isEmpty());
    EXPECT_EQ(drag.data("text/plain").toStdString(), "");
    EXPECT_EQ(log.nText + log.nFiles, 0);
}
