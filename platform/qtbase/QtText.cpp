// Byte texts to and from Qt: UTF-8 where the bytes are valid UTF-8, Windows-1252 otherwise.
#include "platform/qtbase/QtText.h"

#include <QStringDecoder>

namespace {

// Windows-1252 at 0x80-0x9F; the five unassigned bytes keep their C1 code points.
const char16_t s_cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString AfxToQString(const char* psz) {
    if (!psz || !*psz)
        return QString();
    QByteArrayView bytes(psz);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(s_cp1252High[b - 0x80]) : QChar(b));
    }
    return text;
}

QString AfxToQString(const CString& str) {
    return AfxToQString(str.GetString());
}

CString AfxFromQString(const QString& str) {
    return CString(str.toUtf8().toStdString());
}
