// COleDataSource over the Qt clipboard: CF_TEXT is NUL-terminated bytes, shown through the one text
// conversion of the platform; a source with delayed formats goes to the clipboard through the bridge,
// which renders when a program pastes.
#include "platform/ole/OleDataSource.h"

#include "platform/classlib/MemFile.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/UiThread.h"
#include "platform/ole/MimeBridge_p.h"
#include "platform/qtbase/QtText.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>
#include <string>

COleDataSource::COleDataSource() = default;

COleDataSource::~COleDataSource() {
    for (auto& [nFormat, hGlobal] : m_data)
        GlobalFree(hGlobal);
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal) {
    auto it = m_data.find(cfFormat);
    if (it != m_data.end())
        GlobalFree(it->second);
    m_data[cfFormat] = hGlobal;
    // A format sits in one map at a time: caching drops the delayed entry, and DelayRenderFileData
    // drops the cached block.
    m_delayed.erase(cfFormat);
}

void COleDataSource::DelayRenderFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc) {
    FORMATETC format = {cfFormat, nullptr, 1 /* the content */, -1,
                        TYMED_HGLOBAL | TYMED_FILE | TYMED_ISTREAM};
    if (lpFormatEtc) {
        format = *lpFormatEtc;
        // The map key wins over whatever format the caller's structure named, so OnRenderFileData
        // is asked for the format the entry is filed under.
        format.cfFormat = cfFormat;
    }
    if (auto it = m_data.find(cfFormat); it != m_data.end()) {
        GlobalFree(it->second);
        m_data.erase(it);
    }
    m_delayed[cfFormat] = format;
}

BOOL COleDataSource::OnRenderFileData(LPFORMATETC, CFile*) {
    return FALSE;
}

BOOL COleDataSource::GetFormatBytes(CLIPFORMAT cfFormat, std::string& strBytes) {
    strBytes.clear();
    if (auto it = m_data.find(cfFormat); it != m_data.end()) {
        const auto* p = static_cast<const char*>(GlobalLock(it->second));
        // Takes the whole block, so text keeps its terminating NUL here, while SetClipboard stops
        // before it.
        if (p)
            strBytes.assign(p, GlobalSize(it->second));
        GlobalUnlock(it->second);
        return p != nullptr;
    }
    auto it = m_delayed.find(cfFormat);
    if (it == m_delayed.end())
        return FALSE;
    // The renderer gets a copy, so changes it makes to the request don't reach the stored entry.
    // The result isn't cached either: each call renders again.
    FORMATETC format = it->second;
    CMemFile file;
    if (!OnRenderFileData(&format, &file))
        return FALSE;
    strBytes.assign(reinterpret_cast<const char*>(file.GetData()), file.GetLength());
    return TRUE;
}

void COleDataSource::SetClipboard() {
    // Every path gives up the caller's ownership, even the failing ones, so the source must come
    // from new and must not be touched after this call.
    if (!AfxAssertUIThread("COleDataSource::SetClipboard")) {
        delete this;
        return;
    }
    // The cast gives null both without an application object and with a console-only one; neither
    // has a clipboard to fill.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        delete this;
        return;
    }
    // One delayed format sends the whole source through the bridge; otherwise only CF_TEXT is
    // copied and other cached formats are discarded.
    if (!m_delayed.empty()) {
        // The clipboard's data owns this source from here and deletes it when the clipboard changes.
        auto* pBridge = new orvole::CMimeBridge(std::shared_ptr<COleDataSource>(this), false);
        QGuiApplication::clipboard()->setMimeData(pBridge);
        return;
    }
    auto it = m_data.find(CF_TEXT);
    if (it != m_data.end()) {
        const auto* p = static_cast<const char*>(GlobalLock(it->second));
        // The block size bounds the search for the NUL: 16 bytes starting "abc" and a NUL give 3
        // characters, 16 without a NUL give 16.
        const std::string strText(p, strnlen(p, GlobalSize(it->second)));
        GlobalUnlock(it->second);
        QGuiApplication::clipboard()->setText(AfxToQString(strText.c_str()));
    }
    delete this;
}
