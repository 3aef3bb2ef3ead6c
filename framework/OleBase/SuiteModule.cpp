// The string module handle and the suite words, fetched on first use once the module is loaded.
#include "framework/OleBase/SuiteModule.h"

#include "framework/OleBase/RegistryKey.h"

#include <mutex>

HINSTANCE g_hResourceModule = nullptr;

namespace {

// Fetched lazily rather than at static initialisation: global constructors run in no fixed order
// across files, and the module may not be loaded yet. An empty fetch is not kept.
struct CSuiteWords {
    std::mutex mutex;
    bool bLoaded = false;
    CString strMaker;
    CString strSuite;
};

CSuiteWords& SuiteWords() {
    static CSuiteWords s_words;
    std::lock_guard<std::mutex> lock(s_words.mutex);
    if (!s_words.bLoaded && g_hResourceModule) {
        s_words.strMaker = LoadSuiteString(g_hResourceModule, 1);
        s_words.strSuite = LoadSuiteString(g_hResourceModule, 2);
        s_words.bLoaded = true;
    }
    return s_words;
}

} // namespace

const CString& GetSuiteMaker() {
    return SuiteWords().strMaker;
}

const CString& GetSuiteName() {
    return SuiteWords().strSuite;
}

CString GetSuiteKeyPath() {
    CSuiteWords& words = SuiteWords();
    return "SOFTWARE\\" + words.strMaker + "\\" + words.strSuite + "\\CurrentVersion\\";
}
