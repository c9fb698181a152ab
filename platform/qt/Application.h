#pragma once
// The application object: an exception escaping an event handler is shown in
// a message box and the event loop goes on.

#include <QApplication>

namespace platform {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Group boxes draw their frame through the middle of the caption, so controls
// placed just under the caption stay inside the frame.
void ApplyFormStyle(QApplication& app);

} // namespace platform
