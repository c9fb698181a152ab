// The command walk's commands in the main window: its buttons, the template
// spinner and clicks on list lines.

#include "CommandWalk.h"

namespace cmdwalk {

// A click on a main window button that opens no dialog of ours.
void CommandWalk::Press(const char* button)
{
    // The click takes the focus, so the model leaves its old place first; leaving the spinner may
    // show another template.
    m_.FocusTo(Focus::Other);
    NoModal([&] { Click(Button(button)); });
}

void CommandWalk::LoadFile(const SavedFile& f)
{
    Note("Load " + f.path);
    // Answers the file dialog, so it must be set before the button is pressed.
    nextFile_ = f.path;
    Press("btnLoad");
    m_.Load(f.path, f.doc, f.variant);
    view_ = {walk::StepView::Area::Document};
    forceStep_ = markClean_ = true;
}

void CommandWalk::Load()
{
    // Values 0 to 6 load a known file, 7 and 8 a missing one, and 9 cancels.
    const int kind = rng_.Pick(10);
    if (kind < 7) {
        LoadFile(files_[size_t(rng_.Pick(int(files_.size())))]);
    } else if (kind < 9) {
        const QString path = Path("missing.bin");
        Note("Load of a missing file");
        nextFile_ = path;
        Press("btnLoad");
        expected_ << kMsgFileMissing;
        // The model is told of a failed load too: it gets the path, but no document.
        m_.Load(path, std::nullopt, 0);
    } else {
        Note("Load, cancelled");
        // An empty nextFile_ stands for a cancelled dialog; the model is left alone and no message
        // is expected.
        nextFile_.reset();
        Press("btnLoad");
    }
}

// Saves, moves the model to the new path, then loads the file in a second window to compare its
// content. The result joins files_, from which Load picks.
void CommandWalk::Save()
{
    const int kind = rng_.Pick(10);
    if (kind == 0) {
        Note("Save, cancelled");
        nextFile_.reset();
        Press("btnSave");
        EXPECT_EQ(proposals_.last(), "save:" + m_.fileName);
        return;
    }
    // Values 1 to 3 write over the current file if it has a usable name. Otherwise the name comes
    // from the number of files: with 4 known it is saved4.bin.
    const QString path = kind < 4 && !m_.fileName.isEmpty() && !m_.fileName.endsWith("missing.bin")
                             ? m_.fileName
                             : Path(QString("saved%1.bin").arg(files_.size()));
    Note("Save to " + path);
    nextFile_ = path;
    Press("btnSave");
    // Has to be compared before m_.fileName takes the new path below.
    EXPECT_EQ(proposals_.last(), "save:" + m_.fileName) << "the save dialog proposes the last file";
    expected_ << "Done";
    m_.fileName = path;
    m_.origin = path;
    m_.FileRewritten(path);
    markClean_ = true;

    // The expected content is the model's document as it comes back from the file, not as it
    // stands in memory, because the format takes part in the result.
    SavedFile saved {path, walk::Reloaded(m_.doc, m_.routeFormat), walk::ReadBackVariant(m_.doc, m_.routeFormat)};
    // A second window reads the file back.
    TfrmMain second;
    // Reading back must add no message, so the count is taken just before the load.
    const int before = int(messages_.size());
    nextFile_ = path;
    Child<QPushButton>(&second, "btnLoad")->click();
    EXPECT_EQ(messages_.size(), before) << "reading back " << path.toStdString();
    EXPECT_TRUE(SameDocument(second.Lists, saved.doc)) << "the file read back differs: " << path.toStdString();
    EXPECT_EQ(second.RouteFormat, saved.variant);
    // The old entry goes first, so that a path written again stands once, with its latest content.
    std::erase_if(files_, [&](const SavedFile& f) { return f.path == path; });
    files_.push_back(std::move(saved));
}

void CommandWalk::New()
{
    Note("New");
    Press("btnNew");
    m_.New();
    view_ = {walk::StepView::Area::Document, -1, walk::StepView::Op::Edit, true};
    markClean_ = true;
}

void CommandWalk::ChangeMode()
{
    Note("Change variant");
    Press("btnChangeMode");
    m_.routeFormat = m_.routeFormat == 0 ? 1 : 0;
    view_ = {walk::StepView::Area::Variant};
}

// Undoes or redoes one step, by key or by action, also when there is nothing to turn back to.
void CommandWalk::TurnBack(bool redo, bool byKey)
{
    turnedBack_ = true;
    QAction* action = redo ? window_.RedoAction() : window_.UndoAction();
    EXPECT_EQ(action->isEnabled(), redo ? m_.CanRedo() : m_.CanUndo());
    // The spinner's text has a Ctrl+Z of its own.
    byKey = byKey && m_.focus != Focus::Spinner;
    // Redo has two shortcuts, and either may be drawn.
    const QKeySequence key = !redo ? QKeySequence("Ctrl+Z")
                                   : (rng_.Chance(50) ? QKeySequence("Ctrl+Y") : QKeySequence("Ctrl+Shift+Z"));
    Note(action->text().remove('&') + (byKey ? " by " + key.toString() : QString(" by its action")));
    NoModal([&] {
        if (byKey)
            QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : &window_, key);
        else
            action->trigger();
    });
    // A disabled action ignores both its key and trigger(), so the model moves only if it has a
    // step to take.
    if (redo ? m_.CanRedo() : m_.CanUndo())
        redo ? m_.Redo() : m_.Undo();
}

// The spinner takes keys only while it is enabled; a user would not try.
void CommandWalk::FocusSpinner()
{
    m_.FocusTo(Focus::Spinner);
    Click(SpinText(Spinner()));
}

void CommandWalk::SpinnerSteps()
{
    // A disabled spinner takes no keys, so the walk adds a template instead.
    if (!m_.spin.enabled)
        return TemplateAdd();
    const bool up = rng_.Chance(50);
    const int n = 1 + rng_.Pick(3);
    Note(QString("Spinner: %1 x %2").arg(up ? "Up" : "Down").arg(n));
    FocusSpinner();
    // The model steps once per key, so it meets a bound at the same key as the window.
    for (int i = 0; i < n; ++i) {
        QTest::keyClick(Spinner(), up ? Qt::Key_Up : Qt::Key_Down);
        m_.spin.Step(up);
    }
}

// Types key by key: every keystroke is a change the window answers.
void CommandWalk::TypeKeys(const QString& keys)
{
    // Appends each character to the model's text, which is right only with the caret at the end
    // and nothing selected.
    for (QChar c : keys) {
        QTest::keyClick(Spinner(), c.toLatin1());
        m_.spin.Typed(m_.spin.text + c);
    }
}

void CommandWalk::SpinnerTyping()
{
    if (!m_.spin.enabled)
        return TemplateEdit();
    FocusSpinner();
    // Selects the whole text, so the first key of each case replaces it. That is why the model's
    // new text starts from that key alone.
    QTest::keyClick(Spinner(), Qt::Key_A, Qt::ControlModifier);
    const int n = m_.Templates();
    switch (rng_.Pick(6)) {
    case 0: { // delete the whole text
        Note("Spinner: delete the text");
        QTest::keyClick(Spinner(), Qt::Key_Delete);
        m_.spin.Typed(QString());
        break;
    }
    case 1: { // not a number
        const QString text = rng_.Chance(50) ? "x" : "-";
        Note("Spinner: type " + text);
        QTest::keyClicks(Spinner(), text);
        m_.spin.Typed(text);
        break;
    }
    case 2: { // a negative number: digits first, then a minus in front
        // A single digit means a single change. Home then puts the caret in front, so "5" becomes
        // "-5" and the model sees both texts.
        const QString digits = QString::number(1 + rng_.Pick(9));
        Note("Spinner: type -" + digits + " (minus put in front)");
        QTest::keyClicks(Spinner(), digits);
        m_.spin.Typed(digits);
        QTest::keyClick(Spinner(), Qt::Key_Home);
        QTest::keyClicks(Spinner(), "-");
        m_.spin.Typed("-" + digits);
        break;
    }
    default: { // a number, maybe past the last template
        // Gives 0 to n + 2. With 4 templates the last is 3, so 4, 5 and 6 lie past the end.
        const QString text = QString::number(rng_.Pick(n + 3));
        Note("Spinner: type " + text);
        // The first digit replaces the selected text and the others are appended: 12 is seen as
        // "1", then "12".
        QTest::keyClicks(Spinner(), text.left(1));
        m_.spin.Typed(text.left(1));
        TypeKeys(text.mid(1));
        break;
    }
    }
}

void CommandWalk::ClickObject()
{
    // An empty list has no line to click; the walk tries a keysite, and from there a new
    // placement.
    const int lines = int(m_.objectLines.size());
    if (lines == 0)
        return ClickKeysite();
    if (m_.focus == Focus::Spinner) {
        // Tab to the list first, so that the spinner's leaving (which may
        // show another template) happens before the line is picked.
        Note("Tab from the spinner");
        QTest::keyClick(Spinner(), Qt::Key_Tab);
        m_.FocusTo(Focus::Objects);
        // The template shown after Tab may have no objects, and the row below must be drawn from
        // the new list, not from the count taken above.
        if (m_.objectLines.isEmpty())
            return;
    }
    const int row = rng_.Pick(int(m_.objectLines.size()));
    Note(QString("Click 3D object line %1").arg(row));
    m_.ClickObjectLine(row);
    NoModal([&] { ClickLine(Box("lb3DObjects"), row); });
}

void CommandWalk::ClickKeysite()
{
    const int lines = Count(m_.doc.listKeysites);
    if (lines == 0)
        return PlacementAdd();
    const int row = rng_.Pick(lines);
    Note(QString("Click keysite line %1").arg(row));
    m_.ClickKeysiteLine(row);
    NoModal([&] { ClickLine(Box("lbKeysite"), row); });
}

void CommandWalk::ClickOtherLine()
{
    const bool airbase = rng_.Chance(50);
    const int lines = airbase ? Count(m_.doc.listAirbases) : Count(m_.doc.listSAMs);
    if (lines == 0)
        return PlacementAdd();
    const int row = rng_.Pick(lines);
    Note(QString("Click %1 line %2").arg(airbase ? "airbase" : "SAM").arg(row));
    // Choosing an airbase or a SAM changes only its own selection; unlike a keysite, it has no
    // template to show.
    m_.FocusTo(Focus::Other);
    (airbase ? m_.airSel : m_.samSel) = row;
    NoModal([&] { ClickLine(Box(airbase ? "lbAirbase" : "lbSAM"), row); });
}

} // namespace cmdwalk
