// The bridge from a COleDataSource to the desktop's data transfer (internal to platform/ole): the
// formats it offers under their desktop names, each rendered only when a program asks for it.
#pragma once

#include "platform/ole/OleDataSource.h"

#include <QMimeData>

#include <memory>
#include <string>

namespace orvole {

// CF_TEXT is "text/plain" (the bytes up to the terminating zero); CF_HDROP is "text/uri-list", a
// "file://" URL of each listed file in its host form.
class CMimeBridge : public QMimeData {
public:
    // bDrag: the data of a drag, whose source lives only while the drag runs (see Detach).
    CMimeBridge(std::shared_ptr<COleDataSource> pSource, bool bDrag);

    // The source goes: later requests get nothing.
    void Detach() { m_pSource.reset(); }

    QStringList formats() const override;
    bool hasFormat(const QString& strMimeType) const override { return formats().contains(strMimeType); }

protected:
    QVariant retrieveData(const QString& strMimeType, QMetaType type) const override;

private:
    BOOL Render(COleDataSource& source, CLIPFORMAT cfFormat, std::string& strBytes) const;

    std::shared_ptr<COleDataSource> m_pSource;
    bool m_bDrag;
    mutable bool m_bRendering = false;
    mutable bool m_bAskedAgain = false;
};

// The "text/uri-list" of a CF_HDROP block: one URL and CR LF for each file; empty for a block that is
// not one.
QByteArray UriListOfDropFiles(const std::string& strBlock);

} // namespace orvole
