// A stand-in suite process on the broadcast bus: one top-level window that records the registered
// messages it is told to, so tests see what reached another process.
//
//   broadcast_listener <log> [--record NAME]... [--hang NAME] [--relay IN OUT] [--quit NAME]
//
// The log gets "ready <pid>" once the window exists (and so the process listens), then one line
// "<NAME> <wParam> <lParam>" per recorded message, each written whole. --hang NAME blocks the window's
// thread for good when NAME arrives; --relay IN OUT broadcasts OUT with the wParam received and this
// process's id as lParam when IN arrives, and records "relayed <OUT>" once that broadcast returned;
// --quit NAME ends the program when NAME arrives.
#include "platform/user/WinUser.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

enum class EAction { Record, Hang, Relay, Quit };

struct CHandling {
    std::string strName;
    EAction action = EAction::Record;
    UINT nRelayMsg = 0;
    std::string strRelayName;
};

std::map<UINT, CHandling> g_handling;
int g_fdLog = -1;

void WriteLine(const std::string& strLine) {
    const std::string strWhole = strLine + "\n";
    if (write(g_fdLog, strWhole.data(), strWhole.size()) != static_cast<ssize_t>(strWhole.size()))
        _exit(9);
}

LRESULT ListenerProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    auto it = g_handling.find(nMsg);
    if (it == g_handling.end())
        return DefWindowProc(hWnd, nMsg, wParam, lParam);
    const CHandling& handling = it->second;
    switch (handling.action) {
    case EAction::Record:
        WriteLine(handling.strName + " " + std::to_string(static_cast<unsigned long long>(wParam)) + " " +
                  std::to_string(static_cast<long long>(lParam)));
        break;
    case EAction::Hang:
        WriteLine("hanging");
        for (;;)
            pause();
    case EAction::Relay:
        SendMessage(HWND_BROADCAST, handling.nRelayMsg, wParam, static_cast<LPARAM>(getpid()));
        WriteLine("relayed " + handling.strRelayName);
        break;
    case EAction::Quit:
        PostQuitMessage(0);
        break;
    }
    return 0;
}

bool Add(const char* pszName, EAction action, const char* pszRelay = nullptr) {
    const UINT nMsg = RegisterWindowMessage(pszName);
    if (nMsg == 0)
        return false;
    CHandling handling{pszName, action, 0, std::string()};
    if (pszRelay) {
        handling.nRelayMsg = RegisterWindowMessage(pszRelay);
        handling.strRelayName = pszRelay;
        if (handling.nRelayMsg == 0)
            return false;
    }
    g_handling[nMsg] = handling;
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2)
        return 2;
    g_fdLog = open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (g_fdLog < 0)
        return 3;
    for (int i = 2; i < argc; ++i) {
        const std::string strOption = argv[i];
        bool bOk = false;
        if (strOption == "--record" && i + 1 < argc)
            bOk = Add(argv[++i], EAction::Record);
        else if (strOption == "--hang" && i + 1 < argc)
            bOk = Add(argv[++i], EAction::Hang);
        else if (strOption == "--quit" && i + 1 < argc)
            bOk = Add(argv[++i], EAction::Quit);
        else if (strOption == "--relay" && i + 2 < argc) {
            bOk = Add(argv[i + 1], EAction::Relay, argv[i + 2]);
            i += 2;
        }
        if (!bOk)
            return 4;
    }
    WNDCLASS wc{};
    wc.lpfnWndProc = &ListenerProc;
    wc.lpszClassName = "BroadcastListener";
    if (!RegisterClass(&wc))
        return 5;
    HWND hWnd = CreateWindowEx(0, "BroadcastListener", "Listener", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
    if (!hWnd)
        return 6;
    WriteLine("ready " + std::to_string(getpid()));
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0)
        DispatchMessage(&msg);
    DestroyWindow(hWnd);
    return 0;
}
