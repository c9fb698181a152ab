#include "app/CommandLine.h"
#include "app/TerminationSignals.h"
#include "platform/qt/Application.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Text.h"
#include "ui/guards/TEditorGuards.h"
#include "ui/main/TfrmMain.h"
#include "ui/shell/TMainShell.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <memory>

int main(int argc, char** argv)
{
    if (const std::optional<int> status = AnswerInfoOptions(argc, argv))
        return *status;

    // A write past the file-size limit must fail the save, not kill the editor.
    std::signal(SIGXFSZ, SIG_IGN);

    // Declared out here so that the exception box still has its application.
    std::unique_ptr<platform::TApplication> app;
    std::unique_ptr<TMainShell> shell;
    std::unique_ptr<TTerminationSignals> terminations;
    return platform::RunGuarded([&] {
        app = std::make_unique<platform::TApplication>(argc, argv);
        QApplication::setApplicationName("Tessera Editor");
        // Settings and recovery copies go to folders named after the editor.
        QApplication::setOrganizationName("tessera-editor");
        QGuiApplication::setDesktopFileName("tessera-editor");
        platform::ReadDecimalSeparatorFromSystem();
        platform::InstallFormFont(*app);
        platform::ApplyFormStyle(*app);

        shell = std::make_unique<TMainShell>();
        shell->Form()->RestoreWindowSize();
        shell->show();
        shell->Form()->RestoreMapWindow();
        // Ended by the session or by kill: a fresh copy of unsaved work
        // stays for the next start, and no question is asked.
        terminations = std::make_unique<TTerminationSignals>([&shell](int signal) {
            shell->Guards().WriteCopiesNow();
            QCoreApplication::exit(128 + signal);
        });

        // tessera-editor FILE: copies that an editor left behind are offered
        // first; then FILE is loaded as the Load command would (its messages
        // need the window).
        QStringList args = QCoreApplication::arguments().mid(1);
        if (!args.isEmpty() && args.first() == QLatin1String("--"))
            args.removeFirst(); // "--" only ends the options
        const QString file = args.isEmpty() ? QString() : args.first();
        QTimer::singleShot(0, shell.get(), [&shell, file] { shell->Guards().Start(file); });
        return app->exec();
    });
}
