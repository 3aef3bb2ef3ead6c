// clipboard_reader: another program of the desktop that reads the clipboard's text through Qt and writes
// it, byte for byte, into the file named by its first argument (renamed into place when complete). It
// waits at most ten seconds for a text to be there that differs from its second argument (empty when not
// given); without one it writes nothing and ends with 1.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    QApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    const QString old = argc > 2 ? QString::fromUtf8(argv[2]) : QString();
    QString text;
    const auto Waiting = [&] { return text.isEmpty() || text == old; };
    while (Waiting() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        text = QGuiApplication::clipboard()->text();
        if (Waiting())
            QThread::msleep(20);
    }
    if (Waiting())
        return 1;
    const QByteArray bytes = text.toUtf8();
    const std::string strTemp = std::string(argv[1]) + ".part";
    FILE* pFile = std::fopen(strTemp.c_str(), "wb");
    if (!pFile)
        return 3;
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), pFile);
    if (std::fclose(pFile) != 0)
        return 4;
    return std::rename(strTemp.c_str(), argv[1]) == 0 ? 0 : 5;
}
