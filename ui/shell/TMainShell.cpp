#include "ui/shell/TMainShell.h"

#include "platform/qt/Prompts.h"
#include "ui/guards/TEditorGuards.h"
#include "ui/main/TfrmMain.h"
#include "ui/recovery/TRecoveryKeeper.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

TMainShell::TMainShell(QWidget* parent)
    : QMainWindow(parent)
    , form_(new TfrmMain(this))
{
    setObjectName(QStringLiteral("shell"));
    setWindowTitle(QStringLiteral("Tessera Editor"));
    setCentralWidget(form_);
    // The form has a fixed size; the window follows it and the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    file->addAction(form_->NewAction());
    file->addAction(form_->LoadAction());
    file->addAction(form_->SaveAction());
    file->addSeparator();
    file->addAction(form_->QuitAction());

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    edit->addAction(form_->UndoAction());
    edit->addAction(form_->RedoAction());

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("menuView"));
    view->addAction(form_->MapAction());

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    QAction* keys = help->addAction(QStringLiteral("&Keyboard shortcuts"), this, &TMainShell::ShowKeyboardHelp);
    keys->setObjectName(QStringLiteral("actKeyboardHelp"));
    QAction* about = help->addAction(QStringLiteral("&About Tessera Editor"), this, &TMainShell::ShowAbout);
    about->setObjectName(QStringLiteral("actAbout"));
    about->setMenuRole(QAction::AboutRole);

    connect(form_, &TfrmMain::ModifiedChanged, this, &TMainShell::ShowModified);
    guards_ = std::make_unique<TEditorGuards>(*form_, *this, TRecoveryKeeper::DefaultRoot(),
                                              TRecoveryKeeper::IntervalFromEnvironment());
    // The window takes its final size now: a resize after its native
    // window exists but before the window manager has framed it would make
    // Qt place the client area, not the frame, at the position below, and
    // the title bar would open above the screen.
    ensurePolished();
    layout()->activate();
    move(32, -1);
}

TMainShell::~TMainShell() = default;

void TMainShell::ShowModified(bool modified)
{
    setWindowTitle(modified ? QStringLiteral("Tessera Editor[*]") : QStringLiteral("Tessera Editor"));
    // Set both ways: the form marks its window when it is marked, but does
    // not take the mark away again.
    setWindowModified(modified);
}

void TMainShell::closeEvent(QCloseEvent* event)
{
    if (form_->ConfirmClose()) {
        event->accept();
        guards_->Closed();
    } else {
        event->ignore();
    }
}

QString KeyboardHelpText()
{
    return QStringLiteral(
        "Ctrl+N\tNew (an empty map)\n"
        "Ctrl+O\tLoad a map\n"
        "Ctrl+S\tSave the map\n"
        "Ctrl+Z\tUndo\n"
        "Ctrl+Shift+Z, Ctrl+Y\tRedo\n"
        "Ctrl+Q\tQuit\n"
        "Ctrl+M\tShow or hide the map\n"
        "\n"
        "On the map: Home fits every placement, F zooms to the selected one,\n"
        "+ and - zoom, the arrow keys pan (Shift: further), Esc cancels a drag.\n"
        "\n"
        "In a text field, Ctrl+Z and Ctrl+Y undo and redo the typing there.\n"
        "Enter or Space on a focused button presses it.\n"
        "In a dialog, Enter elsewhere presses OK (Apply when adding a template) and Esc cancels.");
}

void TMainShell::ShowKeyboardHelp()
{
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    box.setTextFormat(Qt::PlainText);
    box.setText(KeyboardHelpText());
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void TMainShell::ShowAbout()
{
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("About Tessera Editor"));
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("Tessera Editor " TESSERA_VERSION "\n\n"
                               "An editor for the binary placement files (*.BIN) of a flight simulation map.\n\n"
                               "Released under the MIT licence."));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
