#include "platform/qt/Application.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Text.h"
#include "ui/main/TfrmMain.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <csignal>

int main(int argc, char** argv)
{
    // A write past the file-size limit must fail the save, not kill the editor.
    std::signal(SIGXFSZ, SIG_IGN);

    platform::TApplication app(argc, argv);
    QApplication::setApplicationName("Tessera Editor");
    QGuiApplication::setDesktopFileName("tessera-editor");
    platform::ReadDecimalSeparatorFromSystem();
    platform::InstallFormFont(app);
    platform::ApplyFormStyle(app);

    TfrmMain frmMain;
    frmMain.show();
    // tessera-editor FILE: load FILE as the Load command would, once the
    // window is up (its messages need it).
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1)
        QTimer::singleShot(0, &frmMain, [&frmMain, file = args.at(1)] { frmMain.LoadFile(file); });
    return app.exec();
}
