#pragma once
// The application window: a menu bar around the main form, which keeps its
// designed size. The menus hold the form's own actions, so a menu item, its
// key and the form's button always run the same command.

#include <QMainWindow>

class TfrmMain;
class QCloseEvent;

class TMainShell : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainShell(QWidget* parent = nullptr);

    TfrmMain* Form() const { return form_; }

public slots:
    void ShowKeyboardHelp();
    void ShowAbout();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowModified(bool modified);

    TfrmMain* form_;
};

// The text of Help > Keyboard shortcuts.
QString KeyboardHelpText();
