// The outside sound player: started without a shell, one at a time, stopped on request.
#include "platform/sound/Sound.h"

#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Path.h"
#include "platform/kernel/Process.h"

#include <mutex>
#include <signal.h>
#include <string>
#include <sys/stat.h>

namespace {

std::mutex g_soundMutex;
SoundProcessStarter g_fnStarter;
DWORD g_dwPlayer = 0; // pid of the player still running, 0 when none was started

BOOL StartProcess(const std::string& strCommand, DWORD* pdwPid) {
    SoundProcessStarter fn;
    {
        std::lock_guard<std::mutex> lock(g_soundMutex);
        fn = g_fnStarter;
    }
    if (fn)
        return fn(strCommand.c_str(), pdwPid);
    return AfxCreateProcess(strCommand.c_str(), pdwPid);
}

void StopPlayer() {
    DWORD dwPid = 0;
    {
        std::lock_guard<std::mutex> lock(g_soundMutex);
        dwPid = g_dwPlayer;
        g_dwPlayer = 0;
    }
    // The player is our own child; one that already ended makes this fail quietly.
    if (dwPid != 0)
        kill(static_cast<pid_t>(dwPid), SIGTERM);
}

} // namespace

SoundProcessStarter AfxSetSoundProcessStarter(SoundProcessStarter fnStarter) {
    std::lock_guard<std::mutex> lock(g_soundMutex);
    SoundProcessStarter fnOld = std::move(g_fnStarter);
    g_fnStarter = std::move(fnStarter);
    return fnOld;
}

BOOL sndPlaySound(LPCSTR lpszSound, UINT fuSound) {
    (void)fuSound; // always asynchronous; a loop plays once
    StopPlayer();
    if (lpszSound == nullptr || *lpszSound == '\0')
        return FALSE;

    std::string strFile;
    if (!AfxHostPath(lpszSound, strFile))
        return FALSE;
    struct stat st {};
    if (stat(strFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return FALSE;

    const char* const apszPlayers[] = {"paplay", "aplay"};
    for (const char* pszPlayer : apszPlayers) {
        const std::string strCommand = std::string(pszPlayer) + " " + AfxQuoteCommandArgument(strFile);
        DWORD dwPid = 0;
        if (StartProcess(strCommand, &dwPid)) {
            std::lock_guard<std::mutex> lock(g_soundMutex);
            g_dwPlayer = dwPid;
            return TRUE;
        }
    }
    return FALSE;
}
