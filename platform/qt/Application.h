#pragma once
// The application object: an exception escaping an event handler is shown in
// a message box and the event loop goes on.

#include <QApplication>

#include <functional>

namespace platform {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs the program's start-up and its event loop. An exception that escapes
// them is shown in the exception box (on standard error when there is no
// application object yet to show it), and the program then returns 0.
int RunGuarded(const std::function<int()>& steps);

// Group boxes draw their frame through the middle of the caption, so controls
// placed just under the caption stay inside the frame; tall scroll bars are
// drawn a band at a time (see TScrollBarBands).
void ApplyFormStyle(QApplication& app);
QString FormStyleSheet(); // the style sheet it sets

} // namespace platform
