#pragma once
// The application window: a menu bar around the main form, which keeps its
// designed size. The menus hold the form's own actions, so a menu item, its
// key and the form's button always run the same command.

#include <QMainWindow>

#include <memory>

class TEditorGuards;
class TfrmMain;
class QCloseEvent;

class TMainShell : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainShell(QWidget* parent = nullptr);
    ~TMainShell() override;

    TfrmMain* Form() const { return form_; }
    // Recovery copies, the watch on the map's file and the bars.
    TEditorGuards& Guards() const { return *guards_; }

public slots:
    void ShowKeyboardHelp();
    void ShowAbout();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowModified(bool modified);

    TfrmMain* form_;
    std::unique_ptr<TEditorGuards> guards_;
};

// The text of Help > Keyboard shortcuts.
QString KeyboardHelpText();
