// The server's end of embedding: the connection to the container that started this program, and the
// one document it asked for.
#pragma once

#include "platform/classlib/Point.h"
#include "platform/ole/EmbedProtocol_p.h"

#include <memory>
#include <string>

class COleServerDoc;
class QSocketNotifier;

class CEmbedServer {
public:
    // Connects to the socket that the container named in ORVANTA_EMBED_SOCKET (owned by the same user);
    // FALSE when there is none. The program then stays up until the container lets go.
    static BOOL Connect();
    // The connection of this process, or null.
    static CEmbedServer* Get();

    ~CEmbedServer();
    CEmbedServer(const CEmbedServer&) = delete;
    CEmbedServer& operator=(const CEmbedServer&) = delete;

    BOOL CanInPlace() const { return m_bCanInPlace; }
    void GetItemSize(int& cx, int& cy) const {
        cx = m_cx;
        cy = m_cy;
    }
    void SendStatus(const std::string& strText);
    // The window that stands here for the container's outermost window: the in-place frame's owner, so
    // that its chain of parents ends at it. Of what is posted or sent to it only a WM_COMMAND with an id
    // goes on to the container; it is made at the first call. Null once the embedding has ended.
    HWND GetContainerWindow();
    // Hands a command id to the container, which posts it to its frame.
    void PostContainerCommand(UINT nID);
    // Asks the container for a new place of the object, relative to its place now.
    void SendPositionRequest(const RECT& rect);
    // Hands a key press to the container (its keys and menu-bar letters), fVirt with FSHIFT, FCONTROL
    // and FALT. Only Alt and a letter or digit and the function keys go; FALSE for any other key.
    BOOL ForwardKey(UINT nVirtKey, BYTE fVirt);
    // The document closed on its own (the user ended the program): the container hears of it.
    void OnDocumentClosed(COleServerDoc* pDoc);

private:
    explicit CEmbedServer(int fd);
    void OnReadable();
    BOOL OnFrame(const CEmbedFrame& frame);
    void Send(const CEmbedFrame& frame);
    // Ends the embedding: the document closes and the program ends.
    void End();

    CEmbedChannel m_channel;
    QSocketNotifier* m_pNotifier = nullptr; // owned
    COleServerDoc* m_pDoc = nullptr;        // not owned: it deletes itself when closed
    BOOL m_bCanInPlace = FALSE;
    BOOL m_bEnding = FALSE;
    int m_cx = 0;
    int m_cy = 0;
    HWND m_hWndContainer = nullptr; // owned: destroyed at the end
};
