/*
 * Catches C++ exceptions at two levels, around each event delivery and around the whole run, and
 * reports both through one helper. It also installs the style and style sheet for the forms.
 */
#include "platform/qt/Application.h"

#include "platform/qt/Prompts.h"
#include "platform/qt/ScrollBarBands.h"

#include <QStyleFactory>

#include <cstdio>
#include <exception>

namespace platform {

namespace {

void ShowException(const QString& text)
{
    // qApp is also null once the application object is gone, as when unwinding out of the guarded
    // steps has destroyed it.
    if (qApp)
        ShowMessage(text);
    else
        std::fprintf(stderr, "tessera-editor: %s\n", text.toLocal8Bit().constData());
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException("Unknown exception");
    }
    // The sender sees an event whose handler threw as not handled.
    return false;
}

int RunGuarded(const std::function<int()>& steps)
{
    try {
        return steps();
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException("Unknown exception");
    }
    return 0;
}

QString FormStyleSheet()
{
    return "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
           "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
           " left: 7px; padding: 0px 2px; }";
}

void ApplyFormStyle(QApplication& app)
{
    const QString style = app.style()->name();
    // A fresh instance is created by name because setStyle deletes the application style it
    // replaces; an unnamed style gives a null base.
    app.setStyle(new TScrollBarBands(style.isEmpty() ? nullptr : QStyleFactory::create(style)));
    app.setStyleSheet(FormStyleSheet());
}

} // namespace platform
