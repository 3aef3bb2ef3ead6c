// COleClientItem: the container's side of embedding. The server is started from its class's
// "LocalServer32" command with the embedding switch; it connects to a socket of ours in the runtime
// folder, and every later exchange is a frame of EmbedProtocol_p.h with a bounded wait.
#include "platform/ole/OleClientItem.h"

#include "platform/docview/DocTemplate.h"
#include "platform/docview/FrameWnd.h"
#include "platform/docview/View.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/Trace.h"
#include "platform/menu/Accel.h"
#include "platform/menu/Menu.h"
#include "platform/ole/EmbedLink_p.h"
#include "platform/ole/OleDocument.h"
#include "platform/ole/Storage.h"
#include "platform/qtbase/QtText.h"
#include "platform/registry/Registry.h"
#include "platform/user/MessageBox.h"
#include "platform/user/QtWindow.h"
#include "platform/user/RuntimeFolder.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs an embedded object's server as a child process and shows its window inside a view.
// CreateFromFile starts the server through CEmbedLink::Start and has it open the file; DoVerb then
// places the window and calls Watch, after which frames from the server arrive through a socket
// notifier. While a request waits for its answer, Await hands other frames to OnSideFrame. Close
// keeps what the server saved, EndLink discards it, and both delete the link, so code running
// inside a link's callback must not touch the link afterwards.
extern char** environ;

IMPLEMENT_DYNAMIC(COleClientItem, CObject)

namespace {

using Clock = std::chrono::steady_clock;

// How long a server may take to end once its connection is closed, before it is killed. The wait ends
// as soon as it has ended, so a loaded machine costs nothing here.
constexpr std::chrono::milliseconds kEndBound(5000);

// One deadline is taken for a whole exchange, so many small frames cannot stretch the wait beyond
// the bound.
Clock::time_point Deadline() {
    return Clock::now() + AfxEmbedAnswerBound();
}

// The server program of a class: its "LocalServer32" command, split into words. A value that names an
// existing file as a whole is that program, blanks and all, as the programs write it unquoted.
std::vector<std::string> ServerCommand(REFCLSID clsid) {
    // Reads the key's default value. An empty result stands for a missing or empty value and for a
    // program path that has no host form; CreateFromFile reports it as not registered.
    const CString strKey = "CLSID\\" + AfxStringFromCLSID(clsid) + "\\LocalServer32";
    char szValue[4096] = {};
    LONG cb = sizeof szValue;
    if (RegQueryValue(HKEY_CLASSES_ROOT, strKey, szValue, &cb) != ERROR_SUCCESS || !*szValue)
        return {};
    std::string strHost;
    // The whole value is tried before it is split, so a path such as "/opt/My App/server" stays
    // one word. A value with arguments names no such file and falls through to the splitting.
    if (AfxHostPath(szValue, strHost) && access(strHost.c_str(), X_OK) == 0)
        return {strHost};
    std::vector<std::string> words = AfxSplitCommandLine(szValue);
    std::string strProgram;
    if (words.empty() || !AfxHostPath(words[0].c_str(), strProgram))
        return {};
    words[0] = strProgram;
    return words;
}

// The server's window takes the display's keyboard when it is activated, and the browser's own
// widgets would never get it back: a press anywhere else in the container's window takes it back.
class CKeyboardReturn : public QObject {
public:
    explicit CKeyboardReturn(QWidget* pContainer) : m_pContainer(pContainer) {}

protected:
    // The filter sits on the application, so it sees events of every object in it. The widget test
    // must come before the cast, and the result is false so that the press still reaches its
    // target.
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::MouseButtonPress && pObject->isWidgetType()) {
            auto* pWidget = static_cast<QWidget*>(pObject);
            QWidget* pTop = m_pContainer->window();
            // Presses in other top-level windows, and on the window container itself, leave the
            // keyboard where it is.
            if (pWidget->window() == pTop && pWidget != m_pContainer && pTop->windowHandle())
                pTop->windowHandle()->requestActivate();
        }
        return false;
    }

private:
    QWidget* m_pContainer; // not owned; the filter goes first
};

} // namespace

// --- the link to one server ---

CEmbedLink::~CEmbedLink() {
    *m_pAlive = false;
    // The notifier goes before the channel closes, because it watches the channel's socket.
    // EndServer comes after the close, as a server may need to see the connection end before it
    // exits; after a Shut it finds no process and returns at once.
    DropNotifier();
    if (m_pChannel)
        m_pChannel->Close();
    EndServer(kEndBound);
    if (m_fdListen >= 0)
        close(m_fdListen);
    if (!m_strSocket.empty())
        unlink(m_strSocket.c_str());
}

bool CEmbedLink::ServerAlive() {
    if (m_pid <= 0)
        return false;
    int nStatus = 0;
    const pid_t r = waitpid(m_pid, &nStatus, WNOHANG);
    // A waitpid that returns the pid has also reaped the child, and ECHILD means that it was
    // reaped elsewhere. Either way the number may be given to another process, so it is cleared
    // and EndServer cannot signal it later.
    if (r == m_pid || (r < 0 && errno == ECHILD)) {
        m_pid = 0;
        return false;
    }
    return true;
}

void CEmbedLink::EndServer(std::chrono::milliseconds bound) {
    if (m_pid <= 0)
        return;
    const auto deadline = Clock::now() + bound;
    while (ServerAlive() && Clock::now() < deadline) {
        // With no descriptor to watch, poll is just a sleep of 10 ms between two looks at the
        // child.
        pollfd none{-1, 0, 0};
        poll(&none, 0, 10);
    }
    if (m_pid > 0) {
        TRACE("embedding: the server %d did not end; it is killed\n", static_cast<int>(m_pid));
        kill(m_pid, SIGKILL);
        int nStatus = 0;
        // SIGKILL cannot be caught, so this wait has no bound; it reaps the child, and a signal to
        // this process merely repeats it.
        while (waitpid(m_pid, &nStatus, 0) < 0 && errno == EINTR) {
        }
        m_pid = 0;
    }
}

// The command must hold at least the program, since the switch is inserted after its first word. A
// failure leaves the socket, its file and a child that already runs to the destructor; strWhy is
// then set for ReportFailure.
BOOL CEmbedLink::Start(const std::vector<std::string>& command, std::string& strWhy) {
    static std::atomic<unsigned> s_nSerial{0};
    const std::string strFolder = AfxGetRuntimeFolder();
    if (strFolder.empty()) {
        strWhy = "could not be started (no runtime folder)";
        return FALSE;
    }
    m_strSocket =
        strFolder + "/embed-" + std::to_string(getpid()) + "-" + std::to_string(++s_nSerial) + ".sock";
    // Process ids come round again, and a file left behind under the same name would make the bind
    // fail.
    unlink(m_strSocket.c_str());
    m_fdListen = AfxEmbedSocket(m_strSocket, TRUE);
    if (m_fdListen < 0) {
        strWhy = "could not be started (no socket)";
        return FALSE;
    }

    std::vector<std::string> args = command;
    // {"/opt/app/server", "/q"} becomes /opt/app/server -Embedding /q.
    args.insert(args.begin() + 1, "-Embedding");
    std::vector<char*> argv;
    // The pointers refer into args, which must not grow or go away before the spawn; env below is
    // likewise complete before its pointers are taken.
    for (std::string& str : args)
        argv.push_back(str.data());
    argv.push_back(nullptr);
    // The socket's name goes to this child alone.
    std::vector<std::string> env;
    // An inherited entry is left out, as this program may itself have been started with one; a
    // second entry of the same name could hide the new one. The 21 characters compared include the
    // equals sign.
    for (char** pp = environ; *pp; ++pp)
        if (std::strncmp(*pp, "ORVANTA_EMBED_SOCKET=", 21) != 0)
            env.emplace_back(*pp);
    env.push_back("ORVANTA_EMBED_SOCKET=" + m_strSocket);
    std::vector<char*> envp;
    for (std::string& str : env)
        envp.push_back(str.data());
    envp.push_back(nullptr);

    // Blocked and ignored signals pass on to a started program. The child therefore begins with an
    // empty mask and default actions; those of SIGKILL and SIGSTOP cannot be changed, so they are
    // taken out of the set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t sigs;
    sigemptyset(&sigs);
    posix_spawnattr_setsigmask(&attr, &sigs);
    sigfillset(&sigs);
    sigdelset(&sigs, SIGKILL);
    sigdelset(&sigs, SIGSTOP);
    posix_spawnattr_setsigdefault(&attr, &sigs);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int nErr = posix_spawn(&m_pid, args[0].c_str(), nullptr, &attr, argv.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns its error instead of setting errno, and the pid is not defined then, so
    // it is set to 0 before anything could wait for it or kill it.
    if (nErr != 0) {
        m_pid = 0;
        TRACE("embedding: %s does not start: %s\n", args[0].c_str(), std::strerror(nErr));
        strWhy = "could not be started";
        return FALSE;
    }

    // The server connects within the bound, and only the server we started may.
    const auto deadline = Deadline();
    for (;;) {
        const int fd = accept4(m_fdListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            ucred cred{};
            socklen_t nLen = sizeof cred;
            // The peer's process id must be that of the spawned child. A launcher that starts the
            // real program as a further process is therefore not accepted, while one that replaces
            // itself by exec keeps its id and is.
            if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &nLen) == 0 && cred.pid == m_pid) {
                m_pChannel = std::make_unique<CEmbedChannel>(fd, TRUE);
                break;
            }
            TRACE("embedding: a stranger connected to the server's socket\n");
            close(fd);
            continue;
        }
        // A server that has died is noticed within about 50 ms, without waiting for the deadline.
        if (!ServerAlive()) {
            strWhy = "ended before it answered";
            return FALSE;
        }
        if (Clock::now() >= deadline) {
            strWhy = "did not answer in time";
            return FALSE;
        }
        pollfd pfd{m_fdListen, POLLIN, 0};
        poll(&pfd, 1, 50);
    }
    // One connection is all a link takes. Clearing the descriptor and the name keeps the
    // destructor from closing or unlinking them a second time.
    close(m_fdListen);
    m_fdListen = -1;
    unlink(m_strSocket.c_str());
    m_strSocket.clear();
    return TRUE;
}

// Sends one frame and waits for the frame of type nAnswer, both under the same deadline. On FALSE,
// strWhy completes the sentence that ReportFailure builds.
BOOL CEmbedLink::Request(const CEmbedFrame& request, uint16_t nAnswer, CEmbedFrame& answer,
                         std::string& strWhy) {
    const auto deadline = Deadline();
    if (!m_pChannel || !m_pChannel->Send(request, deadline)) {
        strWhy = ServerAlive() ? "did not answer in time" : "has ended unexpectedly";
        return FALSE;
    }
    return Await(nAnswer, answer, deadline, strWhy);
}

BOOL CEmbedLink::Await(uint16_t nAnswer, CEmbedFrame& answer, Clock::time_point deadline,
                       std::string& strWhy) {
    for (;;) {
        if (!m_pChannel->Receive(answer, deadline, [this] { return ServerAlive(); })) {
            // The reason is picked by words in the channel's error text: "sent" stands for a
            // malformed frame, "in time" for a timeout, anything else for a server that ended.
            // Rewording those texts changes what the user is told.
            const std::string& strError = m_pChannel->GetError();
            TRACE("embedding: %s\n", strError.c_str());
            if (strError.find("sent") != std::string::npos)
                strWhy = "sent something that is no answer of the embedding protocol";
            else if (strError.find("in time") != std::string::npos)
                strWhy = "did not answer in time";
            else
                strWhy = "has ended unexpectedly";
            return FALSE;
        }
        if (answer.nType == nAnswer)
            return TRUE;
        // EMBED_CLOSED is no side frame, so it fails here unless it is the awaited answer, as it
        // is in Shut.
        if (!OnSideFrame(answer)) {
            strWhy = answer.nType == EMBED_CLOSED
                         ? "has ended unexpectedly"
                         : "sent something that is no answer of the embedding protocol";
            return FALSE;
        }
    }
}

// Takes the frames a server may send unasked; FALSE means a malformed or unknown one, and the
// callers then give up on the server. The item hears of them only while m_bActive is set, that is
// from Watch until Lost or Shut.
BOOL CEmbedLink::OnSideFrame(const CEmbedFrame& frame) {
    size_t nPos = 0;
    switch (frame.nType) {
    case EMBED_STATUS: {
        std::string strText;
        if (!frame.GetText(nPos, strText))
            return FALSE;
        // The text is kept even while the item is not told, because GetServerMessageText reads it
        // from here.
        m_strMessage = strText;
        if (m_pItem && m_bActive)
            m_pItem->OnLinkMessage(m_strMessage.c_str());
        return TRUE;
    }
    case EMBED_POSRECT: {
        uint32_t n[4] = {};
        for (uint32_t& nEdge : n)
            if (!frame.GetLong(nPos, nEdge))
                return FALSE;
        // The edges travel as unsigned numbers and are signed again here: 0xFFFFFFFB becomes -5.
        if (m_pItem && m_bActive)
            m_pItem->OnLinkPositionRequest(CRect(static_cast<int32_t>(n[0]), static_cast<int32_t>(n[1]),
                                                 static_cast<int32_t>(n[2]), static_cast<int32_t>(n[3])));
        return TRUE;
    }
    case EMBED_SAVED:
        // Arrives ahead of EMBED_CLOSED while Shut waits, and stays here for COleClientItem::Close
        // to fetch. The flag tells an empty save from none.
        m_saved = frame.payload;
        m_bSaved = TRUE;
        return TRUE;
    case EMBED_POSTCOMMAND: {
        uint32_t nID = 0;
        // WM_COMMAND carries the id in 16 bits: 0x10001 would be cut down to command 1, so it is
        // refused.
        if (!frame.GetLong(nPos, nID) || nID == 0 || nID > 0xFFFF)
            return FALSE;
        // A command, as a menu of ours would send it, posted: the item may end in its handler.
        if (m_pItem && m_bActive)
            m_pItem->OnLinkCommand(static_cast<UINT>(nID));
        return TRUE;
    }
    case EMBED_KEY: {
        uint32_t nKey = 0, nModifiers = 0;
        if (!frame.GetLong(nPos, nKey) || !frame.GetLong(nPos, nModifiers) ||
            (nModifiers & ~(EMBED_KEY_SHIFT | EMBED_KEY_CONTROL | EMBED_KEY_ALT)) != 0)
            return FALSE;
        // Only the keys a server hands on: typing is never the container's.
        if (!AfxEmbedKeyCrosses(nKey, nModifiers))
            return FALSE;
        const BYTE fVirt = AfxEmbedKeyFlags(nModifiers);
        if (m_pItem && m_bActive)
            m_pItem->OnLinkKey(nKey, fVirt);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CEmbedLink::DropNotifier() {
    if (!m_pNotifier)
        return;
    // Disabled and disconnected first, since with deleteLater the object lives on until the event
    // loop gets to it.
    m_pNotifier->setEnabled(false);
    QObject::disconnect(m_pNotifier, nullptr, nullptr, nullptr);
    // Inside its own signal it may not be deleted.
    if (m_bInSlot)
        m_pNotifier->deleteLater();
    else
        delete m_pNotifier;
    m_pNotifier = nullptr;
}

void CEmbedLink::Watch() {
    // A second DoVerb comes here with the notifier in place and must not make another one on the
    // same socket.
    if (m_pNotifier || !m_pChannel)
        return;
    m_bActive = TRUE;
    m_pNotifier = new QSocketNotifier(m_pChannel->GetSocket(), QSocketNotifier::Read);
    QObject::connect(m_pNotifier, &QSocketNotifier::activated, [this] {
        // A copy of the shared flag outlives the link. The destructor sets it to false, which
        // tells whether m_bInSlot still exists after the call.
        const std::shared_ptr<bool> pAlive = m_pAlive;
        m_bInSlot = TRUE;
        OnReadable(); // may end the item and delete this link
        if (*pAlive)
            m_bInSlot = FALSE;
    });
    // Frames that came with the answer wait already.
    OnReadable();
}

void CEmbedLink::OnReadable() {
    if (!m_pChannel)
        return;
    // The end of the connection is judged only after the loop, so that frames received before it
    // still count: a final EMBED_CLOSED is reported as an ordinary close and not as a crash.
    const BOOL bOpen = m_pChannel->ReadAvailable();
    CEmbedFrame frame;
    while (m_pChannel->GetFrame(frame)) {
        if (frame.nType == EMBED_CLOSED) {
            Lost("closed the object", FALSE);
            return;
        }
        if (!OnSideFrame(frame)) {
            Lost("sent something that is no part of the embedding protocol", TRUE);
            return;
        }
    }
    if (!bOpen)
        Lost(m_pChannel->GetError().find("sent") != std::string::npos
                 ? "sent something that is no part of the embedding protocol"
                 : "has ended unexpectedly",
             TRUE);
}

void CEmbedLink::Lost(const char* pszWhy, BOOL bReport) {
    // Nothing more is read from a server that is gone or broken.
    DropNotifier();
    m_bActive = FALSE;
    // OnLinkEnded deletes this link through EndLink, so this has to be the last statement, and the
    // callers return without touching a member.
    if (m_pItem)
        m_pItem->OnLinkEnded(pszWhy, bReport);
}

// Asks the server to close, with or without saving, then waits for the process to end and kills it
// if it does not. TRUE only when the server answered with EMBED_CLOSED; a save frame received on
// the way is in m_saved.
BOOL CEmbedLink::Shut(BOOL bSave) {
    DropNotifier();
    // From here on side frames are still read and checked but no longer reach the item.
    m_bActive = FALSE;
    BOOL bClosed = FALSE;
    if (m_pChannel && m_pChannel->GetSocket() >= 0) {
        CEmbedFrame request{EMBED_CLOSE, {}};
        request.AddLong(bSave ? OLECLOSE_SAVEIFDIRTY : OLECLOSE_NOSAVE);
        CEmbedFrame answer;
        std::string strWhy;
        bClosed = Request(request, EMBED_CLOSED, answer, strWhy);
        if (!bClosed)
            TRACE("embedding: the server %s while it closed\n", strWhy.c_str());
        m_pChannel->Close();
    }
    EndServer(kEndBound);
    return bClosed;
}

// --- the item ---

BOOL AfxOleCanEmbedWindows() {
    // "xcb" is Qt's name for its X11 platform. On another, such as Wayland, DoVerb does not offer
    // the server a place in the view.
    return QGuiApplication::platformName() == "xcb";
}

COleClientItem::COleClientItem(COleDocument* pContainerDoc)
    : m_pDocument(pContainerDoc), m_clsid(CLSID_NULL) {
    if (m_pDocument)
        m_pDocument->AddItem(this);
}

COleClientItem::~COleClientItem() {
    // The link goes first, while the document is still there: restoring the frame's menu asks it
    // for the template.
    EndLink();
    if (m_pDocument)
        m_pDocument->RemoveItem(this);
}

LPCTSTR COleClientItem::GetServerMessageText() const {
    // The pointer holds until the next status frame or the end of the link, whichever comes first.
    return m_pLink ? m_pLink->m_strMessage.c_str() : "";
}

DWORD COleClientItem::GetServerProcessId() const {
    return m_pLink ? static_cast<DWORD>(m_pLink->m_pid) : 0;
}

namespace {

void ReportFailure(const std::string& strWhy) {
    // strWhy is a predicate without its full stop: "is not registered" gives "The program that
    // shows this object is not registered."
    AfxMessageBox(CString("The program that shows this object ") + strWhy.c_str() + ".",
                  MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

BOOL COleClientItem::CreateFromFile(LPCTSTR lpszFileName, REFCLSID clsid, OLERENDER /*render*/,
                                    CLIPFORMAT /*cfFormat*/, void* /*lpFormatEtc*/) {
    // An item has one server at a time; a second call is refused until Close or EndLink has
    // removed the link.
    if (m_pLink || !lpszFileName)
        return FALSE;
    m_clsid = clsid;
    // Without a class from the caller, the file's own storage names it. The storage is released
    // before the server starts, so that its sharing mode does not stand in the server's way.
    if (IsEqualCLSID(m_clsid, CLSID_NULL)) {
        IStorage* pStorage = nullptr;
        if (StgOpenStorage(lpszFileName, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &pStorage) !=
            S_OK)
            return FALSE;
        ReadClassStg(pStorage, &m_clsid);
        pStorage->Release();
    }
    std::string strHostFile;
    if (!AfxHostPath(lpszFileName, strHostFile))
        return FALSE;
    const std::vector<std::string> command = ServerCommand(m_clsid);
    if (command.empty()) {
        ReportFailure("is not registered");
        return FALSE;
    }
    auto pLink = std::make_unique<CEmbedLink>();
    std::string strWhy;
    if (!pLink->Start(command, strWhy)) {
        ReportFailure(strWhy);
        return FALSE;
    }
    CEmbedFrame request{EMBED_OPEN, {}};
    request.AddText(AfxStringFromCLSID(m_clsid).GetString());
    request.AddText(strHostFile);
    CEmbedFrame answer;
    uint32_t hr = 0;
    size_t nPos = 0;
    if (!pLink->Request(request, EMBED_OPENED, answer, strWhy) || !answer.GetLong(nPos, hr)) {
        // The link is destroyed before the message box opens, so the server has ended by the time
        // the user reads about it.
        pLink.reset();
        ReportFailure(strWhy);
        return FALSE;
    }
    if (static_cast<HRESULT>(hr) != S_OK) {
        // The server said no itself; it has reported why.
        pLink->Shut(FALSE);
        return FALSE;
    }
    // The link learns of its item only after success, so nothing the server sends while it opens
    // the file can call into the item.
    pLink->m_pItem = this;
    m_pLink = std::move(pLink);
    m_nItemState = loadedState;
    return TRUE;
}

BOOL COleClientItem::DoVerb(LONG nVerb, CView* pView, void* /*lpMsg*/) {
    if (!m_pLink)
        return FALSE;
    m_pView = pView;
    // Stays empty without a view window, and the server is then told a size of 0 by 0.
    CRect rect(0, 0, 0, 0);
    if (m_pView && m_pView->m_hWnd)
        OnGetItemPosition(rect);
    // Another program's window lives inside ours only where the display lets it.
    const bool bCanInPlace = m_pView && m_pView->m_hWnd && AfxOleCanEmbedWindows() && nVerb != OLEIVERB_OPEN;
    CEmbedFrame request{EMBED_DOVERB, {}};
    request.AddLong(static_cast<uint32_t>(nVerb));
    request.AddLong(bCanInPlace ? uint32_t(EMBED_CAN_INPLACE) : 0u);
    request.AddLong(static_cast<uint32_t>(rect.Width()));
    request.AddLong(static_cast<uint32_t>(rect.Height()));
    CEmbedFrame answer;
    std::string strWhy;
    uint32_t nState = 0;
    uint64_t nWindow = 0;
    size_t nPos = 0;
    if (!m_pLink->Request(request, EMBED_SHOWN, answer, strWhy) || !answer.GetLong(nPos, nState) ||
        !answer.GetQuad(nPos, nWindow)) {
        EndLink();
        ReportFailure(strWhy);
        return FALSE;
    }
    // The server may answer with another state than was hoped for. Its window is taken in only if
    // a place was offered and it names one; otherwise the object stays in the server's own frame.
    if (nState == activeUIState && bCanInPlace && nWindow != 0) {
        QWidget* pParent = ClientWidgetFromHwnd(m_pView->m_hWnd);
        QWindow* pForeign = QWindow::fromWinId(static_cast<WId>(nWindow));
        if (!pParent || !pForeign) {
            delete pForeign;
            EndLink();
            ReportFailure("gave no window to show");
            return FALSE;
        }
        // The container widget takes over the foreign QWindow, so deleting the container later is
        // enough for both.
        QWidget* pContainer = QWidget::createWindowContainer(pForeign, pParent);
        pContainer->setFocusPolicy(Qt::StrongFocus);
        pContainer->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
        pContainer->show();
        m_pLink->m_pKeyboardReturn = new CKeyboardReturn(pContainer);
        qApp->installEventFilter(m_pLink->m_pKeyboardReturn);
        m_pLink->m_pContainer = pContainer;
        m_pLink->m_hWndInPlace = AttachWidget(pContainer);
        // Drags over the object are the object's, never the view's behind it.
        m_pLink->m_pDropTarget = std::make_unique<COleDropTarget>();
        m_pLink->m_pDropTarget->Register(CWnd::FromHandle(m_pLink->m_hWndInPlace));
        m_nItemState = activeUIState;
        ShowContainerMenu();
    } else {
        m_nItemState = nState == openState ? openState : loadedState;
    }
    // Has to come last: Watch reads waiting frames at once, and one of them may end the link, so
    // m_pLink can be null on return.
    m_pLink->Watch();
    return TRUE;
}

CWnd* COleClientItem::GetInPlaceWindow() {
    if (!IsInPlaceActive() || !m_pLink || !m_pLink->m_hWndInPlace || !IsWindow(m_pLink->m_hWndInPlace))
        return nullptr;
    return CWnd::FromHandle(m_pLink->m_hWndInPlace);
}

// Moves the window container and tells the server its new size; the place within the view stays on
// this side. A null lpPosRect takes the place from OnGetItemPosition. No answer is awaited, so
// TRUE means no more than that the frame was sent.
BOOL COleClientItem::SetItemRects(LPCRECT lpPosRect, LPCRECT /*lpClipRect*/) {
    if (!IsInPlaceActive() || !m_pLink)
        return FALSE;
    CRect rect(0, 0, 0, 0);
    if (lpPosRect)
        rect = *lpPosRect;
    else
        OnGetItemPosition(rect);
    if (m_pLink->m_pContainer)
        m_pLink->m_pContainer->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    CEmbedFrame request{EMBED_SETRECTS, {}};
    request.AddLong(static_cast<uint32_t>(rect.Width()));
    request.AddLong(static_cast<uint32_t>(rect.Height()));
    return m_pLink->m_pChannel && m_pLink->m_pChannel->Send(request, Deadline());
}

BOOL COleClientItem::GetExtent(LPSIZE lpSize, DWORD nDrawAspect) {
    if (!m_pLink || !lpSize)
        return FALSE;
    CEmbedFrame request{EMBED_EXTENT, {}};
    request.AddLong(nDrawAspect);
    CEmbedFrame answer;
    std::string strWhy;
    uint32_t bOk = 0, cx = 0, cy = 0;
    size_t nPos = 0;
    // The answer holds a success flag, the width and the height, in that order. *lpSize is written
    // only when all three were read and the flag is set.
    if (!m_pLink->Request(request, EMBED_EXTENTIS, answer, strWhy) || !answer.GetLong(nPos, bOk) ||
        !answer.GetLong(nPos, cx) || !answer.GetLong(nPos, cy) || !bOk)
        return FALSE;
    lpSize->cx = static_cast<LONG>(cx);
    lpSize->cy = static_cast<LONG>(cy);
    return TRUE;
}

// The link is gone afterwards, so DoVerb returns FALSE until CreateFromFile has started a server
// again.
void COleClientItem::Deactivate() {
    // The server holds nothing of ours without its place in the view: it ends with it.
    Close(OLECLOSE_SAVEIFDIRTY);
}

void COleClientItem::Close(OLECLOSE dwCloseOption) {
    if (!m_pLink)
        return;
    // Cut off first, so that nothing received during the shutdown calls back into the item.
    m_pLink->m_pItem = nullptr;
    m_pLink->Shut(dwCloseOption != OLECLOSE_NOSAVE);
    // Copied before the link that holds it is deleted. Without a save frame the earlier native
    // data stay as they are.
    if (m_pLink->m_bSaved)
        m_nativeData = m_pLink->m_saved;
    RemoveInPlaceWindow();
    m_pLink.reset();
    m_nItemState = loadedState;
}

// Ends the server without saving and leaves the item empty. Used for failures, lost servers and
// destruction; calling it again does no harm, as each step checks what is left.
void COleClientItem::EndLink() {
    RemoveInPlaceWindow();
    if (m_pLink) {
        m_pLink->m_pItem = nullptr;
        m_pLink->Shut(FALSE);
        m_pLink.reset();
    }
    m_nItemState = emptyState;
}

void COleClientItem::RemoveInPlaceWindow() {
    // The menu is restored even where there is no window container. Below, the keyboard filter
    // must go before the container, because it follows its pointer at each mouse press, and the
    // drop target goes while its window still exists.
    RestoreFrameMenu();
    if (!m_pLink || !m_pLink->m_pContainer)
        return;
    // The window container goes with its foreign window; the server's own window is the server's.
    delete m_pLink->m_pKeyboardReturn;
    m_pLink->m_pKeyboardReturn = nullptr;
    m_pLink->m_pDropTarget.reset();
    delete m_pLink->m_pContainer;
    m_pLink->m_pContainer = nullptr;
    m_pLink->m_hWndInPlace = nullptr;
}

CFrameWnd* COleClientItem::GetContainerFrame() const {
    if (!m_pView || !m_pView->GetSafeHwnd())
        return nullptr;
    return dynamic_cast<CFrameWnd*>(m_pView->GetTopLevelParent());
}

void COleClientItem::ShowContainerMenu() {
    CFrameWnd* pFrame = GetContainerFrame();
    CDocTemplate* pTemplate = m_pDocument ? m_pDocument->GetDocTemplate() : nullptr;
    // A set m_hWndMenuFrame means that the menu is already swapped. Swapping twice would keep the
    // in-place menu as the frame's own, and that could not be undone.
    if (!pFrame || !pTemplate || m_hWndMenuFrame)
        return;
    // The server's menus stay in its own frame: the container's part of the shared menu is its
    // in-place menu alone.
    m_hWndMenuFrame = pFrame->m_hWnd;
    m_hMenuKept = ::GetMenu(pFrame->m_hWnd);
    m_hAccelKept = pFrame->m_hAccelTable;
    if (pTemplate->m_hMenuInPlace) {
        ::SetMenu(pFrame->m_hWnd, pTemplate->m_hMenuInPlace);
        ::DrawMenuBar(pFrame->m_hWnd);
    }
    if (pTemplate->m_hAccelInPlace)
        pFrame->m_hAccelTable = pTemplate->m_hAccelInPlace;
    TRACE("embedding: the frame shows its in-place menu\n");
}

void COleClientItem::RestoreFrameMenu() {
    const HWND hWndFrame = m_hWndMenuFrame;
    // Cleared at once, so that a second call finds nothing to restore.
    m_hWndMenuFrame = nullptr;
    // The frame may have been destroyed in the meantime, so it is looked up again by its handle
    // and no pointer is kept.
    auto* pFrame = hWndFrame && IsWindow(hWndFrame)
                       ? dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hWndFrame))
                       : nullptr;
    if (!pFrame)
        return;
    CDocTemplate* pTemplate = m_pDocument ? m_pDocument->GetDocTemplate() : nullptr;
    // The kept menu returns only if the in-place one is still showing; a menu set by someone else
    // since then is left alone. The key table below follows the same rule.
    if (!pTemplate || ::GetMenu(hWndFrame) == pTemplate->m_hMenuInPlace) {
        ::SetMenu(hWndFrame, m_hMenuKept);
        ::DrawMenuBar(hWndFrame);
    }
    if (!pTemplate || pFrame->m_hAccelTable == pTemplate->m_hAccelInPlace)
        pFrame->m_hAccelTable = m_hAccelKept;
    m_hMenuKept = nullptr;
    m_hAccelKept = nullptr;
    TRACE("embedding: the frame shows its own menu again\n");
}

void COleClientItem::OnLinkCommand(UINT nID) {
    if (CFrameWnd* pFrame = GetContainerFrame())
        pFrame->PostMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

void COleClientItem::OnLinkKey(UINT nVirtKey, BYTE fVirt) {
    CFrameWnd* pFrame = GetContainerFrame();
    if (!pFrame)
        return;
    // The frame's keys while the item is active are its template's in-place keys.
    if (pFrame->m_hAccelTable &&
        AfxTranslateAcceleratorKey(pFrame->m_hWnd, pFrame->m_hAccelTable, nVirtKey, fVirt)) {
        TRACE("embedding: the server's key %u (%u) ran a command of the frame\n", nVirtKey, fVirt);
        return;
    }
    // Alt may come with Shift but not with Control: Alt+F can open a title, Ctrl+Alt+F cannot.
    const BOOL bLetter = (nVirtKey >= 'A' && nVirtKey <= 'Z') || (nVirtKey >= '0' && nVirtKey <= '9');
    if (bLetter && (fVirt & (FALT | FCONTROL)) == FALT &&
        AfxOpenMenuBarTitle(pFrame->m_hWnd, static_cast<char>(nVirtKey))) {
        TRACE("embedding: the server's key %u (%u) opened the frame's menu\n", nVirtKey, fVirt);
        return;
    }
    TRACE("embedding: the server's key %u (%u) is none of the frame's\n", nVirtKey, fVirt);
}

void COleClientItem::OnGetItemPosition(CRect& rPosition) {
    rPosition.SetRectEmpty();
    // A place set through OnChangeItemPosition wins; until there is one, the object fills the
    // view's client area.
    if (m_bHasPosition)
        rPosition = m_rectPosition;
    else if (m_pView && m_pView->m_hWnd)
        m_pView->GetClientRect(&rPosition);
}

BOOL COleClientItem::OnChangeItemPosition(const CRect& rectPos) {
    // The place is stored before SetItemRects, which reads it back through OnGetItemPosition. With
    // no active item the result is FALSE, yet the place is kept for the next DoVerb.
    m_rectPosition = rectPos;
    m_bHasPosition = TRUE;
    return SetItemRects();
}

void COleClientItem::OnLinkPositionRequest(const CRect& rectRelative) {
    if (!IsInPlaceActive() || !m_pLink || !m_pLink->m_pContainer)
        return;
    // The server knows only its own window: its request is relative to where that window is now.
    const QRect now = m_pLink->m_pContainer->geometry();
    // A place no screen holds is no request a user made; the arithmetic below stays within bounds.
    const LONG nFar = 1 << 15;
    // Checked before any arithmetic: each edge must lie within 32768 of zero.
    for (LONG n : {rectRelative.left, rectRelative.top, rectRelative.right, rectRelative.bottom})
        if (n < -nFar || n > nFar)
            return;
    CRect rect = rectRelative;
    rect.NormalizeRect();
    if (rect.IsRectEmpty())
        return;
    // With the window at (10, 20), a request of (0, 0, 200, 100) becomes (10, 20, 210, 120) in the
    // view.
    rect.OffsetRect(now.x(), now.y());
    OnChangeItemPosition(rect);
}

void COleClientItem::OnChange(OLE_NOTIFICATION /*nCode*/, DWORD /*dwParam*/) {}

void COleClientItem::OnLinkMessage(const char* pszText) {
    // The server's in-place messages are the container's status line.
    if (CFrameWnd* pFrame = m_pView && m_pView->GetSafeHwnd() ? m_pView->GetParentFrame() : nullptr)
        pFrame->SetMessageText(pszText);
}

void COleClientItem::OnLinkEnded(const char* pszWhy, BOOL bReport) {
    // Copied first, as EndLink deletes the link that made this call. OnChange comes after the
    // message, when the item is already empty and has no server.
    const std::string strWhy = pszWhy ? pszWhy : "";
    EndLink();
    if (bReport)
        ReportFailure(strWhy);
    OnChange(OLE_CLOSED, 0);
}
