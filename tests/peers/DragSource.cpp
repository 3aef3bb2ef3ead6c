// drag_source: another program of the desktop with a window, titled "drag source", that starts a drag of
// a text and a file when the left button is pressed on it, and writes what the drop did ("copy", "move",
// "link" or "ignore") into the file named by its first argument, then ends. The second argument is the
// file offered. Without a press it ends after thirty seconds with 1.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <string>

namespace {

class CSource : public QWidget {
public:
    CSource(std::string strResult, QString strFile) : m_strResult(std::move(strResult)), m_strFile(strFile) {}

protected:
    void mousePressEvent(QMouseEvent* pEvent) override {
        if (pEvent->button() != Qt::LeftButton)
            return;
        auto* pDrag = new QDrag(this);
        auto* pMime = new QMimeData;
        pMime->setText("gopher://dropped.example/");
        pMime->setUrls({QUrl::fromLocalFile(m_strFile)});
        pDrag->setMimeData(pMime);
        const Qt::DropAction action =
            pDrag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        const char* pszAction = action == Qt::CopyAction   ? "copy"
                                : action == Qt::MoveAction ? "move"
                                : action == Qt::LinkAction ? "link"
                                                           : "ignore";
        const std::string strTemp = m_strResult + ".part";
        if (FILE* pFile = std::fopen(strTemp.c_str(), "wb")) {
            std::fputs(pszAction, pFile);
            if (std::fclose(pFile) == 0)
                std::rename(strTemp.c_str(), m_strResult.c_str());
        }
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }

private:
    std::string m_strResult;
    QString m_strFile;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    QApplication app(argc, argv);
    CSource source(argv[1], QString::fromLocal8Bit(argv[2]));
    source.setWindowTitle("drag source");
    source.setGeometry(700, 60, 240, 200);
    source.show();
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(1); });
    return app.exec();
}
