// A second editor process for the clipboard test, on a real X server:
//   tessera_clipboard_peer copy MAP.BIN TEMPLATE   copies that template with
//       Edit > Copy template, says "copied" and keeps the clipboard until its
//       standard input closes;
//   tessera_clipboard_peer paste MAP.BIN OUT.BIN    pastes with Edit > Paste
//       and saves what it then holds to OUT.BIN.
// Messages go to standard error; the exit status is 0 when all went well.

#include "platform/qt/CSpinEdit.h"
#include "platform/qt/Prompts.h"
#include "ui/edit/EditCommands.h"
#include "ui/main/TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    QApplication app(argc, argv);
    const QString mode = argv[1], map = argv[2], third = argv[3];
    int messages = 0;
    platform::PromptSeam::SetMessageSink([&](const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        if (text != "Done")
            ++messages;
    });
    TfrmMain window;
    window.show();
    window.LoadFile(map);

    if (mode == "copy") {
        window.findChild<TCSpinEdit*>("sedTemplateNumber")->SetValue(third.toInt());
        window.Commands().CopyTemplateAction()->trigger();
        // Said once the X server tells this process it owns the clipboard.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QGuiApplication::clipboard()->ownsClipboard()) {
                poll.stop();
                std::printf("copied\n");
                std::fflush(stdout);
            }
        });
        poll.start(20);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char c;
            if (::read(STDIN_FILENO, &c, 1) <= 0)
                app.quit();
        });
        app.exec();
        return messages == 0 ? 0 : 1;
    }
    if (mode == "paste") {
        // The clipboard's text as another program sees it, then the paste.
        std::fprintf(stderr, "clipboard formats: %s\n",
                     qPrintable(QGuiApplication::clipboard()->mimeData()->formats().join(' ')));
        window.Commands().PasteAction()->trigger();
        platform::PromptSeam::SetFileAnswer([&](bool, const QString&) { return std::optional<QString>(third); });
        window.btnSaveClick();
        return messages == 0 ? 0 : 1;
    }
    return 2;
}
