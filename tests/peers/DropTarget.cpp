// drop_target: another program of the desktop with a window, titled "drop target", that takes text dropped
// on it and writes it, byte for byte, into the file named by its argument, then ends. Without a drop it
// ends after thirty seconds with 1. With "uri-list" as its second argument it takes dropped files
// instead, as a folder would, and writes the drop's text/uri-list as it came. Once a drag it would take
// is over it, the file named by the argument and ".over" exists: a person lets go only then, and a drop
// released before the target has answered the drag's first moves over it is no drop at all.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

namespace {

class CTarget : public QWidget {
public:
    CTarget(std::string strFile, bool bUriList) : m_strFile(std::move(strFile)), m_bUriList(bUriList) {
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override {
        if (m_bUriList ? pEvent->mimeData()->hasUrls() : pEvent->mimeData()->hasText())
            pEvent->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* pEvent) override {
        pEvent->acceptProposedAction();
        if (!m_bOverSaid) {
            m_bOverSaid = true;
            // Said once the answer to this move has gone back to the source, after this handler.
            const std::string strOver = m_strFile + ".over";
            QTimer::singleShot(0, this, [strOver] {
                if (FILE* pFile = std::fopen(strOver.c_str(), "wb"))
                    std::fclose(pFile);
            });
        }
    }
    void dropEvent(QDropEvent* pEvent) override {
        // One request for the data, as a file manager makes at the drop.
        const QByteArray bytes =
            m_bUriList ? pEvent->mimeData()->data("text/uri-list") : pEvent->mimeData()->text().toUtf8();
        pEvent->acceptProposedAction();
        const std::string strTemp = m_strFile + ".part";
        if (FILE* pFile = std::fopen(strTemp.c_str(), "wb")) {
            std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), pFile);
            if (std::fclose(pFile) == 0)
                std::rename(strTemp.c_str(), m_strFile.c_str());
        }
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }

private:
    std::string m_strFile;
    bool m_bUriList;
    bool m_bOverSaid = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    QApplication app(argc, argv);
    CTarget target(argv[1], argc > 2 && std::string(argv[2]) == "uri-list");
    target.setWindowTitle("drop target");
    target.setGeometry(700, 60, 240, 200);
    target.show();
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(1); });
    return app.exec();
}
