// The container's link to one server program it started: the process, the socket, the window that
// holds the server's in-place window, and what the server sent beside its answers.
#pragma once

#include "platform/ole/EmbedProtocol_p.h"
#include "platform/ole/OleDropTarget.h"
#include "platform/types/WinTypes.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class COleClientItem;
class QObject;
class QSocketNotifier;
class QWidget;

// A socket bound (bListen) or connected to a path, even one longer than a socket address holds; -1 on
// failure. Listening sockets are for the owner alone.
int AfxEmbedSocket(const std::string& strPath, BOOL bListen);

class CEmbedLink {
public:
    CEmbedLink() = default;
    // Ends the server: its socket closes, and a server that does not end within a bound is killed.
    ~CEmbedLink();
    CEmbedLink(const CEmbedLink&) = delete;
    CEmbedLink& operator=(const CEmbedLink&) = delete;

    // Starts the command with the embedding switch and waits, within the bound, for it to connect.
    BOOL Start(const std::vector<std::string>& command, std::string& strWhy);
    // Sends the request and waits for the answer of that type; frames beside it are taken on the way.
    BOOL Request(const CEmbedFrame& request, uint16_t nAnswer, CEmbedFrame& answer, std::string& strWhy);
    // From now on frames are read as they come, on the user-interface thread.
    void Watch();
    // Asks the server to close and waits for its end (within bounds). TRUE when it closed as asked.
    BOOL Shut(BOOL bSave);
    bool ServerAlive();

    COleClientItem* m_pItem = nullptr; // not owned; null once the item has let go
    pid_t m_pid = 0;
    std::unique_ptr<CEmbedChannel> m_pChannel;
    QWidget* m_pContainer = nullptr;      // owned by its parent widget, deleted by the item
    QObject* m_pKeyboardReturn = nullptr; // owned; deleted with the container
    HWND m_hWndInPlace = nullptr;
    std::unique_ptr<COleDropTarget>
        m_pDropTarget; // on the in-place window, refusing what the object does not take
    std::string m_strMessage;
    std::vector<BYTE> m_saved;
    BOOL m_bSaved = FALSE;

private:
    BOOL Await(uint16_t nAnswer, CEmbedFrame& answer, std::chrono::steady_clock::time_point deadline,
               std::string& strWhy);
    BOOL OnSideFrame(const CEmbedFrame& frame);
    void OnReadable();
    void Lost(const char* pszWhy, BOOL bReport);
    void DropNotifier();
    void EndServer(std::chrono::milliseconds bound);

    int m_fdListen = -1;
    std::string m_strSocket;
    QSocketNotifier* m_pNotifier = nullptr; // owned
    BOOL m_bActive = FALSE;
    BOOL m_bInSlot = FALSE;
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
