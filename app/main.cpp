#include "app/CommandLine.h"
#include "platform/qt/Application.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Text.h"
#include "ui/main/TfrmMain.h"
#include "ui/shell/TMainShell.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <csignal>

int main(int argc, char** argv)
{
    if (const std::optional<int> status = AnswerInfoOptions(argc, argv))
        return *status;

    // A write past the file-size limit must fail the save, not kill the editor.
    std::signal(SIGXFSZ, SIG_IGN);

    platform::TApplication app(argc, argv);
    QApplication::setApplicationName("Tessera Editor");
    QGuiApplication::setDesktopFileName("tessera-editor");
    platform::ReadDecimalSeparatorFromSystem();
    platform::InstallFormFont(app);
    platform::ApplyFormStyle(app);

    TMainShell shell;
    shell.Form()->RestoreWindowSize();
    shell.show();
    shell.Form()->RestoreMapWindow();
    // tessera-editor FILE: load FILE as the Load command would, once the
    // window is up (its messages need it).
    QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("--"))
        args.removeFirst(); // "--" only ends the options
    if (!args.isEmpty())
        QTimer::singleShot(0, &shell, [&shell, file = args.first()] { shell.Form()->LoadFile(file); });
    return app.exec();
}
