// COleDataSource over the Qt clipboard: CF_TEXT is NUL-terminated bytes, shown through the one text
// conversion of the platform.
#include "platform/ole/OleDataSource.h"

#include "platform/kernel/GlobalMemory.h"
#include "platform/kernel/UiThread.h"
#include "platform/qtbase/QtText.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>
#include <string>

COleDataSource::~COleDataSource() {
    for (auto& [nFormat, hGlobal] : m_data)
        GlobalFree(hGlobal);
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal) {
    auto it = m_data.find(cfFormat);
    if (it != m_data.end())
        GlobalFree(it->second);
    m_data[cfFormat] = hGlobal;
}

void COleDataSource::SetClipboard() {
    if (!AfxAssertUIThread("COleDataSource::SetClipboard")) {
        delete this;
        return;
    }
    auto it = m_data.find(CF_TEXT);
    if (it != m_data.end() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const auto* p = static_cast<const char*>(GlobalLock(it->second));
        const std::string strText(p, strnlen(p, GlobalSize(it->second)));
        GlobalUnlock(it->second);
        QGuiApplication::clipboard()->setText(AfxToQString(strText.c_str()));
    }
    delete this;
}
