// CEmbedServer: a program started with the embedding switch serves its container's requests here, on
// the user-interface thread, as they come.
#include "platform/ole/EmbedServer_p.h"

#include "platform/classlib/Exception.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/WinApp.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/Trace.h"
#include "platform/menu/Accel.h"
#include "platform/ole/EmbedLink_p.h"
#include "platform/ole/OleClientItem.h"
#include "platform/ole/OleException.h"
#include "platform/ole/OleIPFrameWnd.h"
#include "platform/ole/OleServerDoc.h"
#include "platform/ole/OleTemplateServer.h"
#include "platform/ole/Storage.h"
#include "platform/user/WinUser.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The connection of the process. It ends before the program does (End); what is left of it then holds
// no Qt object.
std::unique_ptr<CEmbedServer>& ServerSlot() {
    // Returned by reference, so that Connect can fill the same slot that Get reads.
    static std::unique_ptr<CEmbedServer> s_pServer;
    return s_pServer;
}

// Taken anew for each Send, so every frame has the whole bound to itself.
std::chrono::steady_clock::time_point Deadline() {
    return std::chrono::steady_clock::now() + AfxEmbedAnswerBound();
}

// The "Contents" bytes of the document as it would save them.
std::vector<BYTE> DocumentBytes(COleServerDoc* pDoc) {
    // Stays empty when the storage, the save or the stream fails. That still makes a valid
    // EMBED_SAVED frame, whose smallest length is 0.
    std::vector<BYTE> bytes;
    IStorage* pStorage = nullptr;
    if (StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage) != S_OK)
        return bytes;
    if (pDoc->SaveToMemoryStorage(pStorage)) {
        IStream* pStream = nullptr;
        if (pStorage->OpenStream("Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream) ==
            S_OK) {
            BYTE buffer[4096];
            ULONG nRead = 0;
            while (pStream->Read(buffer, sizeof buffer, &nRead) == S_OK && nRead > 0 &&
                   bytes.size() + nRead <= EMBED_MAX_PAYLOAD)
                bytes.insert(bytes.end(), buffer, buffer + nRead);
            pStream->Release();
        }
    }
    pStorage->Release();
    return bytes;
}

const char kContainerClass[] = "AfxOleContainerFrame";

// The container's stand-in: a command goes on as the container's; nothing else leaves the process.
LRESULT ContainerWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // Takes commands from menus (high word 0) and accelerators (high word 1) only. A control's
    // notification has its window in lParam and goes to DefWindowProc instead.
    if (nMsg == WM_COMMAND && lParam == 0 && LOWORD(wParam) != 0 && HIWORD(wParam) <= 1) {
        if (CEmbedServer* pServer = CEmbedServer::Get())
            pServer->PostContainerCommand(LOWORD(wParam));
        return 0;
    }
    // The container's window is not the server's to close.
    if (nMsg == WM_CLOSE)
        return 0;
    return DefWindowProc(hWnd, nMsg, wParam, lParam);
}

// A key that the in-place frame (or a window in it) did not take goes on to the container. Dialogs and
// pop-ups of the server keep theirs.
BOOL UnclaimedKey(HWND hWndTop, UINT nVirtKey, BYTE fVirt) {
    // Runs as the hook set in Connect. It needs a live connection and a top window that is an
    // in-place frame with an active document; otherwise FALSE says that the key was not taken.
    CEmbedServer* pServer = CEmbedServer::Get();
    auto* pFrame = dynamic_cast<COleIPFrameWnd*>(CWnd::FromHandlePermanent(hWndTop));
    if (!pServer || !pFrame || !pFrame->m_pInPlaceDoc || !pFrame->m_pInPlaceDoc->IsInPlaceActive())
        return FALSE;
    return pServer->ForwardKey(nVirtKey, fVirt);
}

} // namespace

// TRUE also when the connection already exists. The variable is removed at the first attempt, so
// after a failure a later call finds nothing and returns FALSE.
BOOL CEmbedServer::Connect() {
    if (ServerSlot())
        return TRUE;
    const char* pszSocket = std::getenv("ORVANTA_EMBED_SOCKET");
    if (!pszSocket || !*pszSocket)
        return FALSE;
    // Copied before unsetenv, after which the pointer from getenv may no longer be valid.
    const std::string strSocket = pszSocket;
    // Programs this one starts are not its container's servers.
    unsetenv("ORVANTA_EMBED_SOCKET");
    const int fd = AfxEmbedSocket(strSocket, FALSE);
    if (fd < 0) {
        TRACE("embedding: no container at %s\n", strSocket.c_str());
        return FALSE;
    }
    ucred cred{};
    socklen_t nLen = sizeof cred;
    // The kernel supplies the peer's user id, so it does not rest on anything the peer says. The
    // channel does not own fd yet, so this path closes it itself.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &nLen) != 0 || cred.uid != getuid()) {
        TRACE("embedding: the container's socket belongs to another user\n");
        close(fd);
        return FALSE;
    }
    ServerSlot().reset(new CEmbedServer(fd));
    AfxHookUnclaimedKeys(&UnclaimedKey);
    // End gives this lock back; its m_bEnding test makes that happen once.
    AfxOleLockApp();
    return TRUE;
}

CEmbedServer* CEmbedServer::Get() {
    // Null before Connect succeeds. End does not empty the slot, so callers may still get an
    // object that has ended; several methods test m_bEnding for that reason.
    return ServerSlot().get();
}

// FALSE makes the reader accept the container's frames. The channel owns fd and the notifier only
// watches it, so watching has to stop before the channel closes.
CEmbedServer::CEmbedServer(int fd) : m_channel(fd, FALSE) {
    m_pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(m_pNotifier, &QSocketNotifier::activated, [this] { OnReadable(); });
}

CEmbedServer::~CEmbedServer() {
    // Null after End, which makes this do nothing. Without End, the notifier goes here, before the
    // channel member closes the socket.
    delete m_pNotifier;
}

// Can hold up the user-interface thread for the whole bound when the container takes nothing. A
// failure is only traced; a container that has gone is noticed in OnReadable.
void CEmbedServer::Send(const CEmbedFrame& frame) {
    if (!m_channel.Send(frame, Deadline()))
        TRACE("embedding: %s\n", m_channel.GetError().c_str());
}

void CEmbedServer::SendStatus(const std::string& strText) {
    CEmbedFrame frame{EMBED_STATUS, {}};
    // With its zero the text is at most 4001 bytes, within the 4096 that the container's reader
    // allows for EMBED_STATUS.
    frame.AddText(strText.substr(0, 4000));
    Send(frame);
}

// Made on first demand, and again if it was destroyed meanwhile. Null while ending, so that
// nothing called during the teardown creates a new window.
HWND CEmbedServer::GetContainerWindow() {
    if (m_bEnding)
        return nullptr;
    if (m_hWndContainer && IsWindow(m_hWndContainer))
        return m_hWndContainer;
    // The static's initialiser runs once in the process, so making the window a second time does
    // not register the class again.
    static const ATOM s_atom = [] {
        WNDCLASS cls{};
        cls.lpfnWndProc = &ContainerWndProc;
        cls.lpszClassName = kContainerClass;
        return RegisterClass(&cls);
    }();
    (void)s_atom;
    // Never shown: it stands for a window of another process.
    m_hWndContainer =
        CreateWindowEx(0, kContainerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    return m_hWndContainer;
}

void CEmbedServer::PostContainerCommand(UINT nID) {
    if (m_bEnding || nID == 0 || nID > 0xFFFF)
        return;
    CEmbedFrame frame{EMBED_POSTCOMMAND, {}};
    frame.AddLong(nID);
    Send(frame);
}

void CEmbedServer::SendPositionRequest(const RECT& rect) {
    CEmbedFrame frame{EMBED_POSRECT, {}};
    // Four longs make the 16 bytes the protocol demands. Negative places survive the cast: -5
    // travels as 0xFFFFFFFB and is -5 again when read as signed.
    for (LONG n : {rect.left, rect.top, rect.right, rect.bottom})
        frame.AddLong(static_cast<uint32_t>(n));
    Send(frame);
}

// TRUE means that the key has been handed over, even if Send failed, as Send reports nothing back.
// Alt+D sends 44 00 00 00 and then 04 00 00 00.
BOOL CEmbedServer::ForwardKey(UINT nVirtKey, BYTE fVirt) {
    if (m_bEnding)
        return FALSE;
    const uint32_t nModifiers = AfxEmbedKeyModifiers(fVirt);
    // Typing stays the server's.
    if (!AfxEmbedKeyCrosses(nVirtKey, nModifiers))
        return FALSE;
    CEmbedFrame frame{EMBED_KEY, {}};
    frame.AddLong(nVirtKey);
    frame.AddLong(nModifiers);
    Send(frame);
    return TRUE;
}

void CEmbedServer::OnReadable() {
    if (m_bEnding)
        return;
    // The result is kept until the queued frames are served, so requests that came just before the
    // container closed its end are still carried out.
    const BOOL bOpen = m_channel.ReadAvailable();
    CEmbedFrame frame;
    // m_bEnding is tested on each round because a frame can end the server, by EMBED_CLOSE or by a
    // verb that closes the document.
    while (!m_bEnding && m_channel.GetFrame(frame)) {
        if (!OnFrame(frame)) {
            End();
            return;
        }
    }
    if (!bOpen && !m_bEnding) {
        TRACE("embedding: %s; the server ends\n", m_channel.GetError().c_str());
        End();
    }
}

// FALSE means a frame that is malformed or out of turn, and OnReadable then ends the server. A
// proper request that merely fails returns TRUE and reports the failure in its answer.
BOOL CEmbedServer::OnFrame(const CEmbedFrame& frame) {
    size_t nPos = 0;
    switch (frame.nType) {
    case EMBED_OPEN: {
        std::string strClassId, strFile;
        // One connection serves one document at a time, so a second EMBED_OPEN while one is loaded
        // is refused.
        if (m_pDoc || !frame.GetText(nPos, strClassId) || !frame.GetText(nPos, strFile))
            return FALSE;
        CLSID clsid = CLSID_NULL;
        CDocTemplate* pTemplate = nullptr;
        if (SUCCEEDED(CLSIDFromString(strClassId.c_str(), &clsid)))
            pTemplate = COleTemplateServer::FindTemplate(clsid);
        // Stands for every failure on the way: a bad class id, no template, a document of another
        // kind or a file that does not load. The container gets an answer in each case.
        HRESULT hr = E_FAIL;
        if (pTemplate) {
            auto* pDoc = dynamic_cast<COleServerDoc*>(pTemplate->CreateNewDocument());
            if (pDoc) {
                // Set before loading, so that code called from OnOpenEmbedding already finds the
                // document here.
                m_pDoc = pDoc;
                if (pDoc->OnOpenEmbedding(AfxWindowsPath(strFile.c_str()).c_str())) {
                    hr = S_OK;
                } else {
                    // Cleared before the delete, so that an OnDocumentClosed call for this
                    // document is ignored and does not end the server before the answer is sent.
                    m_pDoc = nullptr;
                    delete pDoc;
                }
            }
        }
        CEmbedFrame answer{EMBED_OPENED, {}};
        answer.AddLong(static_cast<uint32_t>(hr));
        Send(answer);
        return TRUE;
    }
    case EMBED_DOVERB: {
        uint32_t nVerb = 0, nFlags = 0, cx = 0, cy = 0;
        if (!m_pDoc || !frame.GetLong(nPos, nVerb) || !frame.GetLong(nPos, nFlags) ||
            !frame.GetLong(nPos, cx) || !frame.GetLong(nPos, cy))
            return FALSE;
        // The flag and size are stored before the verb runs, so code called from it sees this
        // request's values.
        m_bCanInPlace = (nFlags & EMBED_CAN_INPLACE) != 0;
        m_cx = static_cast<int>(cx);
        m_cy = static_cast<int>(cy);
        COleServerDoc* pDoc = m_pDoc;
        // Exceptions stop here so that the container still gets its EMBED_SHOWN. The state
        // reported is read from the document afterwards, not inferred from the verb's outcome.
        try {
            // The cast restores negative verbs: 0xFFFFFFFF becomes -1.
            if (COleServerItem* pItem = pDoc->GetEmbeddedItem())
                pItem->OnDoVerb(static_cast<LONG>(static_cast<int32_t>(nVerb)));
        } catch (COleException& e) {
            TRACE("embedding: the verb ended with status %lX\n", static_cast<unsigned long>(e.m_sc));
        } catch (CException&) {
            TRACE("embedding: the verb failed\n");
        }
        // The verb may have closed the document. End has then already sent EMBED_CLOSED and closed
        // the channel, so no other answer can follow.
        if (m_bEnding)
            return TRUE;
        uint32_t nState = COleClientItem::loadedState;
        uint64_t nWindow = 0;
        // In-place activity is tested first and is the only state that carries a window id; the
        // other two send 0.
        if (m_pDoc && m_pDoc->IsInPlaceActive()) {
            nState = COleClientItem::activeUIState;
            nWindow = m_pDoc->GetInPlaceWindowId();
        } else if (m_pDoc && m_pDoc->IsShownInWindow()) {
            nState = COleClientItem::openState;
        }
        CEmbedFrame answer{EMBED_SHOWN, {}};
        answer.AddLong(nState);
        answer.AddQuad(nWindow);
        Send(answer);
        return TRUE;
    }
    case EMBED_SETRECTS: {
        uint32_t cx = 0, cy = 0;
        if (!frame.GetLong(nPos, cx) || !frame.GetLong(nPos, cy))
            return FALSE;
        // This request has no answer. The size is kept even when no document is open.
        m_cx = static_cast<int>(cx);
        m_cy = static_cast<int>(cy);
        if (m_pDoc)
            m_pDoc->OnSetItemRects(m_cx, m_cy);
        return TRUE;
    }
    case EMBED_EXTENT: {
        uint32_t nAspect = 0;
        if (!frame.GetLong(nPos, nAspect))
            return FALSE;
        CSize size(0, 0);
        COleServerItem* pItem = m_pDoc ? m_pDoc->GetEmbeddedItem() : nullptr;
        // With no document or item the answer is FALSE with a size of 0 by 0; the connection goes
        // on.
        const BOOL bOk = pItem && pItem->OnGetExtent(static_cast<DVASPECT>(nAspect), size);
        CEmbedFrame answer{EMBED_EXTENTIS, {}};
        answer.AddLong(bOk ? 1 : 0);
        answer.AddLong(static_cast<uint32_t>(size.cx));
        answer.AddLong(static_cast<uint32_t>(size.cy));
        Send(answer);
        return TRUE;
    }
    case EMBED_CLOSE: {
        uint32_t nOption = 0;
        if (!frame.GetLong(nPos, nOption))
            return FALSE;
        // The bytes must go before End, which closes the channel. The container thus sees
        // EMBED_SAVED and then EMBED_CLOSED, or only the latter when nothing was modified or
        // saving was declined.
        if (m_pDoc && nOption != OLECLOSE_NOSAVE && m_pDoc->IsModified()) {
            CEmbedFrame saved{EMBED_SAVED, DocumentBytes(m_pDoc)};
            Send(saved);
        }
        End();
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Forgets the document before calling End, which would otherwise call OnCloseDocument on one that
// is already closing. When End itself closes the document, m_pDoc is already null and the first
// test returns.
void CEmbedServer::OnDocumentClosed(COleServerDoc* pDoc) {
    if (pDoc != m_pDoc)
        return;
    m_pDoc = nullptr;
    if (!m_bEnding)
        End();
}

void CEmbedServer::End() {
    if (m_bEnding)
        return;
    // Set first, because closing the document below can lead back here.
    m_bEnding = TRUE;
    // Watching stops before the socket closes, so the notifier never watches a closed descriptor.
    m_pNotifier->setEnabled(false);
    CEmbedFrame closed{EMBED_CLOSED, {}};
    // Sent before the document closes, so the container's wait does not depend on how long that
    // takes.
    Send(closed);
    if (COleServerDoc* pDoc = m_pDoc) {
        m_pDoc = nullptr;
        pDoc->OnCloseDocument();
    }
    if (m_hWndContainer && IsWindow(m_hWndContainer))
        DestroyWindow(m_hWndContainer);
    m_hWndContainer = nullptr;
    m_channel.Close();
    // The program's end comes through its message loop; the connection is deleted there, after this call.
    QObject::disconnect(m_pNotifier, nullptr, nullptr, nullptr);
    // End can run inside this notifier's own activated signal, so deleting it at once would
    // destroy the sender during its call.
    m_pNotifier->deleteLater();
    m_pNotifier = nullptr;
    AfxOleUnlockApp();
}
