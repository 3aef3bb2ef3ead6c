// CMimeBridge: delayed formats of a data source rendered on the user-interface thread when a program of
// the desktop asks, and CF_HDROP turned into the desktop's list of file URLs.
#include "platform/ole/MimeBridge_p.h"

#include "platform/kernel/Path.h"
#include "platform/kernel/UiThread.h"
#include "platform/qtbase/QtText.h"

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

#include <cstring>

namespace orvole {

namespace {

const char kText[] = "text/plain";
const char kUriList[] = "text/uri-list";

} // namespace

CMimeBridge::CMimeBridge(std::shared_ptr<COleDataSource> pSource, bool bDrag)
    : m_pSource(std::move(pSource)), m_bDrag(bDrag) {}

QStringList CMimeBridge::formats() const {
    QStringList list;
    if (!m_pSource)
        return list;
    if (m_pSource->HasFormat(CF_TEXT))
        list << kText;
    if (m_pSource->HasFormat(CF_HDROP))
        list << kUriList;
    return list;
}

BOOL CMimeBridge::Render(COleDataSource& source, CLIPFORMAT cfFormat, std::string& strBytes) const {
    if (source.GetFormatBytes(cfFormat, strBytes))
        return TRUE;
    // The desktops here ask once for the files of a drop, where the shell of the system these programs
    // come from asks a second time after a refused first request; a source that refuses the first is
    // asked once more, as it would be there, unless the button is still down.
    if (!m_bDrag || cfFormat != CF_HDROP || m_bAskedAgain ||
        (QGuiApplication::mouseButtons() & Qt::LeftButton))
        return FALSE;
    m_bAskedAgain = true;
    strBytes.clear();
    return source.GetFormatBytes(cfFormat, strBytes);
}

QVariant CMimeBridge::retrieveData(const QString& strMimeType, QMetaType type) const {
    if (!AfxAssertUIThread("COleDataSource rendering"))
        return QVariant();
    const CLIPFORMAT cfFormat = strMimeType == kText ? CF_TEXT : strMimeType == kUriList ? CF_HDROP : 0;
    // A request that comes while a rendering waits for its data gets nothing: the source is not
    // reentrant.
    if (cfFormat == 0 || !m_pSource || m_bRendering)
        return QVariant();
    // The clipboard may drop this object while the rendering pumps messages; the source stays alive
    // through its own reference until the rendering returns.
    std::shared_ptr<COleDataSource> pSource = m_pSource;
    QPointer<const CMimeBridge> self(this);
    m_bRendering = true;
    std::string strBytes;
    const BOOL bRendered = Render(*pSource, cfFormat, strBytes);
    if (!self)
        return QVariant();
    m_bRendering = false;
    // A refusal is empty data of that format: an invalid answer would have Qt try another format in its
    // place (the file list for text), which is a second rendering nobody asked for.
    if (!bRendered)
        return type.id() == QMetaType::QString ? QVariant(QString()) : QVariant(QByteArray());
    if (cfFormat == CF_HDROP)
        return UriListOfDropFiles(strBytes);
    strBytes.resize(strnlen(strBytes.data(), strBytes.size()));
    if (type.id() == QMetaType::QString)
        return AfxToQString(strBytes.c_str());
    return QByteArray(strBytes.data(), static_cast<qsizetype>(strBytes.size()));
}

QByteArray UriListOfDropFiles(const std::string& strBlock) {
    QByteArray list;
    DROPFILES head;
    if (strBlock.size() < sizeof head)
        return list;
    std::memcpy(&head, strBlock.data(), sizeof head);
    if (head.pFiles < sizeof head || head.pFiles >= strBlock.size())
        return list;
    size_t nAt = head.pFiles;
    while (nAt < strBlock.size()) {
        std::string strName;
        if (head.fWide) {
            std::u16string strWide;
            while (nAt + 1 < strBlock.size()) {
                const char16_t ch = static_cast<char16_t>(static_cast<unsigned char>(strBlock[nAt]) |
                                                          static_cast<unsigned char>(strBlock[nAt + 1]) << 8);
                nAt += 2;
                if (ch == 0)
                    break;
                strWide += ch;
            }
            strName = QString::fromStdU16String(strWide).toUtf8().toStdString();
        } else {
            const size_t nEnd = strBlock.find('\0', nAt);
            strName = strBlock.substr(nAt, nEnd == std::string::npos ? std::string::npos : nEnd - nAt);
            nAt = nEnd == std::string::npos ? strBlock.size() : nEnd + 1;
        }
        if (strName.empty())
            break;
        std::string strHost;
        if (!AfxHostPath(strName.c_str(), strHost) || strHost.empty() || strHost[0] != '/')
            continue;
        list += QUrl::fromLocalFile(QFile::decodeName(strHost.c_str())).toEncoded() + "\r\n";
    }
    return list;
}

} // namespace orvole
