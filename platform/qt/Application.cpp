#include "platform/qt/Application.h"

#include "platform/qt/Prompts.h"

#include <exception>

namespace platform {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowMessage("Unknown exception");
    }
    return false;
}

void ApplyFormStyle(QApplication& app)
{
    app.setStyleSheet("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
                      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                      " left: 7px; padding: 0px 2px; }");
}

} // namespace platform
