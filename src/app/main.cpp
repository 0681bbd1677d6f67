// The program's entry point: creates the application, fixes the number and date
// formats, shows the main window and runs the message loop.
#include "platform/Locale.h"
#include "platform/ModalPresenter.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <cstdio>

namespace {

void reportError(const QString &caption, const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(message));
    QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok);
    ShowModal(&box);
}

// Exceptions that escape an event handler are shown and the program goes on,
// as every handler is meant to recover by itself.
class TQVApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            reportError(QStringLiteral("Quorvalen"), QString::fromUtf8(e.what()));
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    TQVApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvalen"));
    ForceUsEnglishFormatting();
    try {
        QMainWindow mainWindow;
        mainWindow.setObjectName(QStringLiteral("QVMain"));
        mainWindow.setWindowTitle(QStringLiteral("Quorvalen"));
        mainWindow.resize(800, 600);
        mainWindow.show();
        return QApplication::exec();
    } catch (const std::exception &e) {
        reportError(QStringLiteral("Error running Quorvalen"), QString::fromUtf8(e.what()));
        return 1;
    }
}
