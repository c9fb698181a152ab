#include "platform/qt/Application.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/Text.h"
#include "ui/main/TfrmMain.h"
#include "ui/shell/TMainShell.h"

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

    TMainShell shell;
    shell.show();
    shell.Form()->RestoreMapWindow();
    return app.exec();
}
