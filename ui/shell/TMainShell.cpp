/*
 * Builds the application window around one main form: the menus borrow the form's actions, and the
 * form's signals drive the status line and the title. The guards are created last, over the
 * finished form, and receive the recovery folder and interval. Closing asks the form first and
 * tells the guards only once the answer is yes. The help and about boxes are modal and run their
 * own event loop until dismissed.
 */
#include "ui/shell/TMainShell.h"

#include "platform/qt/Prompts.h"
#include "ui/edit/EditCommands.h"
#include "ui/guards/TEditorGuards.h"
#include "ui/main/TfrmMain.h"
#include "ui/recovery/TRecoveryKeeper.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

#include <algorithm>

TMainShell::TMainShell(QWidget* parent)
    : QMainWindow(parent)
    , form_(new TfrmMain(this))
{
    setObjectName(QStringLiteral("shell"));
    setWindowTitle(QStringLiteral("Tessera Editor"));
    setCentralWidget(form_);
    // The window grows from the form's designed size (see TFormGrowth); the
    // status line under it takes the form's passing notes.
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    // Each note stays for 15 seconds unless another message replaces it sooner.
    connect(form_, &TfrmMain::StatusMessage, this, [this](const QString& text) { statusBar()->showMessage(text, 15000); });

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
    edit->addSeparator();
    // These actions belong to the form's command object; the menu only shows them, so their
    // enabled state and shortcuts are shared with the form.
    const TEditCommands& c = form_->Commands();
    edit->addActions({c.CutAction(), c.CopyAction(), c.PasteAction(), c.DuplicateAction(), c.DeleteAction()});
    edit->addSeparator();
    edit->addActions({c.CopyTemplateAction(), c.MoveByAction()});
    edit->addSeparator();
    edit->addAction(form_->FindAction());

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("menuView"));
    view->addAction(form_->MapAction());

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    QAction* keys = help->addAction(QStringLiteral("&Keyboard shortcuts"), this, &TMainShell::ShowKeyboardHelp);
    keys->setObjectName(QStringLiteral("actKeyboardHelp"));
    QAction* about = help->addAction(QStringLiteral("&About Tessera Editor"), this, &TMainShell::ShowAbout);
    about->setObjectName(QStringLiteral("actAbout"));
    // On macOS this role lets Qt move the item into the application menu; elsewhere it stays under
    // Help.
    about->setMenuRole(QAction::AboutRole);

    connect(form_, &TfrmMain::ModifiedChanged, this, &TMainShell::ShowModified);
    // Guards() dereferences this pointer, so it may be called only after this point in the
    // constructor. The guards are given references to the form and the window, and both must
    // outlive them.
    guards_ = std::make_unique<TEditorGuards>(*form_, *this, TRecoveryKeeper::DefaultRoot(),
                                              TRecoveryKeeper::IntervalFromEnvironment());
    // The window takes its final size now: a resize after its native
    // window exists but before the window manager has framed it would make
    // Qt place the client area, not the frame, at the position below, and
    // the title bar would open above the screen.
    ensurePolished();
    // Activating the layout now applies the size limits and hints of the menu bar, form and status
    // bar, instead of leaving that to the first show.
    layout()->activate();
    move(32, -1);
}

// Defined here because the header only declares TEditorGuards, and unique_ptr needs the complete
// type to delete it. As a member, guards_ is destroyed before the base class deletes the child
// form, so the form is still there while the guards go.
TMainShell::~TMainShell() = default;

void TMainShell::ShowModified(bool modified)
{
    // The "[*]" is Qt's placeholder, shown as an asterisk while the window is marked modified. The
    // title has to be set first, because Qt warns when a window is marked modified and its title
    // lacks the placeholder.
    setWindowTitle(modified ? QStringLiteral("Tessera Editor[*]") : QStringLiteral("Tessera Editor"));
    // Set both ways: the form marks its window when it is marked, but does
    // not take the mark away again.
    setWindowModified(modified);
}

void TMainShell::closeEvent(QCloseEvent* event)
{
    if (form_->ConfirmClose()) {
        event->accept();
        // Reached only after the form has agreed to close. A refused close leaves the guards
        // running as before.
        guards_->Closed();
    } else {
        event->ignore();
    }
}

QString KeyboardHelpText()
{
    // Key and meaning in two columns, for a fixed-pitch font.
    const char* const rows[][2] = {
        {"Ctrl+N", "New (an empty map)"},
        {"Ctrl+O", "Load a map"},
        {"Ctrl+S", "Save the map"},
        {"Ctrl+Z", "Undo"},
        {"Ctrl+Shift+Z, Ctrl+Y", "Redo"},
        {"Ctrl+X, Ctrl+C, Ctrl+V", "Cut, copy, paste (the map's selection or the focused line)"},
        {"Ctrl+D", "Duplicate in place"},
        {"Delete", "Delete the selected line, or every placement selected on the map"},
        {"Enter", "On a keysite, airbase or SAM line: Edit"},
        {"Ctrl+F", "Find; then Enter or F3 next, Shift+Enter or Shift+F3 previous, Esc closes"},
        {"Ctrl+M", "Show or hide the map"},
        {"Ctrl+Q", "Quit"},
        {"", ""},
        {"On the map:", ""},
        {"Click", "Select one placement"},
        {"Ctrl+click", "Add or remove one"},
        {"Shift+drag", "Select by rectangle"},
        {"Ctrl+A", "Select every placement of a shown kind"},
        {"Drag a selected mark", "Move the selection (any other drag pans)"},
        {"Esc", "Cancel a drag, then clear the selection"},
        {"Home, F", "Fit every placement, zoom to the selection"},
        {"+, -, arrow keys", "Zoom, pan (Shift: further)"},
        {"", ""},
        {"In a text field", "Ctrl+Z, Ctrl+Y, Ctrl+C, Ctrl+V and Delete act on the text"},
        {"Enter, Space", "On a focused button: press it"},
        {"In a dialog", "Enter elsewhere presses OK (Apply when adding a template), Esc cancels"},
        {"", "In the template dialog, Enter or a double-click on an object line: Edit object"},
    };
    // The longest key text sets the column: "Ctrl+X, Ctrl+C, Ctrl+V" has 22 characters, so each
    // meaning starts after 24. "Ctrl+N" is therefore followed by 18 spaces.
    int width = 0;
    for (const auto& row : rows)
        width = std::max(width, int(qstrlen(row[0])));
    QString text;
    for (const auto& row : rows) {
        QString line = QString::fromLatin1(row[0]);
        // Rows without a meaning, such as "On the map:" and the blank separators, get no padding.
        // A row with only a meaning is padded from an empty key, which lines it up as a
        // continuation of the row above.
        if (*row[1])
            line = line.leftJustified(width + 2) + QString::fromLatin1(row[1]);
        text += line + '\n';
    }
    // Drops the newline after the last row. The first row begins with a key, so no column padding
    // is lost at the front.
    return text.trimmed();
}

void TMainShell::ShowKeyboardHelp()
{
    // While this box is open it is the active modal widget, so a recovery copy that falls due is
    // encoded in a single turn by TRecoveryKeeper::Slice.
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("Keyboard shortcuts"));
    // Plain text keeps the runs of spaces that form the columns; rich text would collapse them.
    box.setTextFormat(Qt::PlainText);
    box.setText(KeyboardHelpText());
    // The columns are padded by character count, so they line up only in a fixed-pitch font.
    box.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void TMainShell::ShowAbout()
{
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("About Tessera Editor"));
    box.setTextFormat(Qt::PlainText);
    // TESSERA_VERSION must expand to a plain string literal, since it is joined to its neighbours
    // at compile time.
    box.setText(QStringLiteral("Tessera Editor " TESSERA_VERSION "\n\n"
                               "An editor for the binary placement files (*.BIN) of a flight simulation map.\n\n"
                               "Released under the MIT licence."));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
