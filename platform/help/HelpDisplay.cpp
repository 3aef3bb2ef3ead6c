// The help pop-up and the help window over Qt widgets.
#include "platform/help/HelpDisplay_p.h"

#include "platform/qtbase/QtText.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// A borderless pop-up holding one word-wrapped text; a key press, a mouse press or losing
// activation closes it. It has no parent and deletes itself on close, so it has to be created with
// new and tracked through a QPointer.
class CHelpPopup : public QFrame {
public:
    explicit CHelpPopup(const CString& strText)
        : QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_strText(strText) {
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(255, 255, 225));
        pal.setColor(QPalette::WindowText, Qt::black);
        setPalette(pal);
        auto* pLayout = new QVBoxLayout(this);
        pLayout->setContentsMargins(8, 6, 8, 6);
        auto* pLabel = new QLabel(AfxToQString(strText), this);
        // Plain text is forced because QLabel otherwise guesses the format and would render help
        // text containing something like "<b>" as markup.
        pLabel->setTextFormat(Qt::PlainText);
        pLabel->setWordWrap(true);
        pLabel->setMaximumWidth(360);
        pLayout->addWidget(pLabel);
    }

    const CString& GetText() const { return m_strText; }

protected:
    // A Qt::Popup window receives presses made outside it as well, so a click anywhere dismisses
    // it.
    void mousePressEvent(QMouseEvent*) override { close(); }
    void keyPressEvent(QKeyEvent*) override { close(); }
    void changeEvent(QEvent* pEvent) override {
        // ActivationChange arrives on gaining activation as well as losing it, hence the
        // isActiveWindow test; isVisible keeps a pop-up that is already hidden from being closed
        // again.
        if (pEvent->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
            close();
        QFrame::changeEvent(pEvent);
    }

private:
    CString m_strText;
};

class CHelpWindow : public QWidget {
public:
    CHelpWindow() : QWidget(nullptr, Qt::Window) {
        setAttribute(Qt::WA_DeleteOnClose);
        auto* pSplitter = new QSplitter(this);
        m_pList = new QListWidget(pSplitter);
        m_pText = new QPlainTextEdit(pSplitter);
        m_pText->setReadOnly(true);
        pSplitter->setStretchFactor(1, 3);
        auto* pLayout = new QHBoxLayout(this);
        pLayout->setContentsMargins(0, 0, 0, 0);
        pLayout->addWidget(pSplitter);
        resize(640, 420);
        // User clicks and the setCurrentRow call in Show both arrive through this signal, which
        // keeps the text pane and m_nContext in step with the list.
        QObject::connect(m_pList, &QListWidget::currentRowChanged, m_pList,
                         [this](int nRow) { ShowRow(nRow); });
    }

    void Show(const CString& strFile, const CHelpFile& file, DWORD nContext) {
        m_strFile = strFile;
        // The topics are held in the window itself, since ShowRow reads them whenever the
        // selection changes, long after Show has returned.
        m_topics = file.GetTopics();
        setWindowTitle(AfxToQString(CString("Help - ") + strFile));
        // Signals stay blocked while the rows are rebuilt, so ShowRow does not run against a
        // half-filled list.
        m_pList->blockSignals(true);
        m_pList->clear();
        int nSelect = 0;
        for (size_t i = 0; i < m_topics.size(); ++i) {
            const HelpTopic& topic = m_topics[i];
            CString strLabel = topic.strTitle;
            // The label falls back from the title to the text's first line, then to the context
            // number, which also covers text that starts with a newline.
            if (strLabel.IsEmpty())
                strLabel = topic.strText.SpanExcluding("\n");
            if (strLabel.IsEmpty())
                strLabel.Format("%lu", static_cast<unsigned long>(topic.nContext));
            m_pList->addItem(AfxToQString(strLabel));
            // With contexts 10, 20 and 30, asking for 20 selects row 1; asking for 99 leaves row
            // 0, and GetContext then reports 10. Among duplicates the last match wins.
            if (topic.nContext == nContext)
                nSelect = static_cast<int>(i);
        }
        m_pList->blockSignals(false);
        // An empty list has no row to select and so sends no signal; the direct call clears the
        // previous file's text and context.
        if (m_topics.empty())
            ShowRow(-1);
        else
            m_pList->setCurrentRow(nSelect);
        show();
        raise();
        activateWindow();
    }

    const CString& GetFile() const { return m_strFile; }
    DWORD GetContext() const { return m_nContext; }

private:
    void ShowRow(int nRow) {
        // Row -1 means no selection.
        if (nRow < 0 || nRow >= static_cast<int>(m_topics.size())) {
            m_nContext = 0;
            m_pText->setPlainText(QString());
            return;
        }
        m_nContext = m_topics[static_cast<size_t>(nRow)].nContext;
        m_pText->setPlainText(AfxToQString(m_topics[static_cast<size_t>(nRow)].strText));
    }

    QListWidget* m_pList;
    QPlainTextEdit* m_pText;
    CString m_strFile;
    DWORD m_nContext = 0;
    std::vector<HelpTopic> m_topics;
};

QPointer<CHelpPopup> g_pPopup;
QPointer<CHelpWindow> g_pWindow;

} // namespace

void ShowHelpPopup(const CString& strText) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    if (g_pPopup)
        g_pPopup->close();
    auto* pPopup = new CHelpPopup(strText);
    // The size must be settled before the clamping below reads width() and height().
    pPopup->adjustSize();
    QPoint pt = QCursor::pos();
    // Keep the pop-up on the screen under the cursor.
    if (QScreen* pScreen = QGuiApplication::screenAt(pt)) {
        const QRect rcScreen = pScreen->availableGeometry();
        // On a screen spanning 0 to 1919, a 300-pixel pop-up with the cursor at 1800 moves to
        // 1619. The outer max wins if the pop-up is wider than the screen, keeping its left edge
        // visible.
        pt.setX(std::max(rcScreen.left(), std::min(pt.x(), rcScreen.right() - pPopup->width())));
        pt.setY(std::max(rcScreen.top(), std::min(pt.y(), rcScreen.bottom() - pPopup->height())));
    }
    pPopup->move(pt);
    pPopup->show();
    g_pPopup = pPopup;
}

void ShowHelpWindow(const CString& strFile, const CHelpFile& file, DWORD nContext) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    // One window is reused for later requests, even for another help file; a new one is made once
    // the old has been deleted.
    if (!g_pWindow)
        g_pWindow = new CHelpWindow();
    g_pWindow->Show(strFile, file, nContext);
}

void CloseHelpDisplays() {
    if (g_pPopup)
        g_pPopup->close();
    if (g_pWindow)
        g_pWindow->close();
}

CString GetOpenHelpPopupText() {
    // Deletion after close() is deferred, so the pointer can outlive the display for a while;
    // isVisible rules out that interval.
    if (g_pPopup && g_pPopup->isVisible())
        return g_pPopup->GetText();
    return CString();
}

CString GetOpenHelpWindowFile(DWORD* pnContext) {
    if (g_pWindow && g_pWindow->isVisible()) {
        if (pnContext != nullptr)
            *pnContext = g_pWindow->GetContext();
        return g_pWindow->GetFile();
    }
    // A context of 0 can also come from an open window without topics, so the returned file name
    // is what tells the two cases apart.
    if (pnContext != nullptr)
        *pnContext = 0;
    return CString();
}
