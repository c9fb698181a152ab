/*
 * Puts messages and questions to the user, in modal Qt dialogs or through functions set in their
 * place. A prompt looks in its slot for a function set through PromptSeam and opens a dialog when
 * there is none. The slots are shared by the whole process and keep their function until it is
 * replaced or Reset empties them, so a function set once serves each later prompt of its kind.
 * Dismissing a question gives the answer that changes nothing: false, nullopt or Cancel.
 * NumberProblem stands apart, as it only composes a text.
 */
#include "platform/qt/Prompts.h"

#include "platform/TextFormat.h"
#include "platform/qt/Text.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace platform {

namespace {

// This slot and those below are function-local statics, built on first use, so a seam can be set
// even while other static objects are being constructed. An empty std::function tests false, which
// means "open the dialog".
PromptSeam::MessageSink& MessageSinkSlot()
{
    static PromptSeam::MessageSink sink;
    return sink;
}

PromptSeam::FileAnswer& FileAnswerSlot()
{
    static PromptSeam::FileAnswer answer;
    return answer;
}

PromptSeam::SaveChoiceAnswer& SaveChoiceSlot()
{
    static PromptSeam::SaveChoiceAnswer answer;
    return answer;
}

PromptSeam::DetailSink& DetailSinkSlot()
{
    static PromptSeam::DetailSink sink;
    return sink;
}

PromptSeam::CloseAnswer& CloseAnswerSlot()
{
    static PromptSeam::CloseAnswer answer;
    return answer;
}

PromptSeam::QuestionAnswer& QuestionSlot()
{
    static PromptSeam::QuestionAnswer answer;
    return answer;
}

// Every box is titled with the application's name, and wide enough that a
// window manager can show that title instead of cutting it to "...".
void PrepareBox(QMessageBox& box, const QString& text, const QString& informative)
{
    box.setWindowTitle(QApplication::applicationName());
    // Shown exactly as given: never read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    // QMessageBox works out its own size from its grid, so the width is forced from inside: a
    // spacer without height in a new last row, across all columns. With another kind of layout the
    // box keeps its natural width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // A title 60 pixels wide asks for 60 * 2 + 120 = 240 pixels, which leaves room for the
        // frame's buttons.
        const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) * 2 + 120;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
}

std::optional<QString> RunFileDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog without a file counts as cancelled, and first() below needs a list that
    // is not empty.
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

} // namespace

void PromptSeam::SetMessageSink(MessageSink sink)
{
    MessageSinkSlot() = std::move(sink);
}

void PromptSeam::SetFileAnswer(FileAnswer answer)
{
    FileAnswerSlot() = std::move(answer);
}

void PromptSeam::SetSaveChoiceAnswer(SaveChoiceAnswer answer)
{
    SaveChoiceSlot() = std::move(answer);
}

void PromptSeam::SetMessageDetailSink(DetailSink sink)
{
    DetailSinkSlot() = std::move(sink);
}

void PromptSeam::SetCloseAnswer(CloseAnswer answer)
{
    CloseAnswerSlot() = std::move(answer);
}

void PromptSeam::SetQuestionAnswer(QuestionAnswer answer)
{
    QuestionSlot() = std::move(answer);
}

void PromptSeam::Reset()
{
    // Assigning nullptr empties the function, so the prompts open real dialogs again.
    SaveChoiceSlot() = nullptr;
    MessageSinkSlot() = nullptr;
    FileAnswerSlot() = nullptr;
    DetailSinkSlot() = nullptr;
    CloseAnswerSlot() = nullptr;
    QuestionSlot() = nullptr;
}

// The seams are called through copies, so that one may reset itself.

void ShowMessage(const QString& text, QWidget* parent, const QString& informative)
{
    // Both copies are taken before either is called: if the detail sink resets the seams, the
    // message sink still gets this message.
    const auto detailSink = DetailSinkSlot();
    const auto sink = MessageSinkSlot();
    if (detailSink)
        detailSink(text, informative);
    if (sink)
        sink(text);
    // One sink is enough to keep the box from opening.
    if (detailSink || sink)
        return;
    QMessageBox box(parent);
    box.setIcon(QMessageBox::NoIcon);
    PrepareBox(box, text, informative);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

QString NumberProblem(const QString& field, const QString& text)
{
    // Text of nothing but spaces is reported as empty too.
    if (text.trimmed().isEmpty())
        return QStringLiteral("%1 is empty.").arg(field);
    double wide = 0;
    // Meant for text already refused as a 32-bit float: if it reads as a double, only its size can
    // be the trouble. "1e39" fits a double but exceeds the float limit of about 3.4e38. A plain
    // "7" passed here would be called out of range as well.
    if (TryStrToFloat(NumberText(text), wide))
        return QStringLiteral("%1: \"%2\" is beyond the range of a 32-bit float.").arg(field, text);
    const char separator = DecimalSeparator();
    // The separator the user may have typed by mistake. Where the decimal separator is a comma,
    // "1.5" contains the other one and the message names the comma.
    const QChar other = separator == '.' ? QChar(',') : QChar('.');
    if (text.contains(other))
        return QStringLiteral("%1: \"%2\" is not a number; the decimal separator here is \"%3\".")
            .arg(field, text, QString(QChar(separator)));
    return QStringLiteral("%1: \"%2\" is not a number.").arg(field, text);
}

namespace {

// A question with two buttons; true when the first was pressed.
bool AskTwoWays(QWidget* parent, const QString& text, const QString& informative, const QString& go,
                QMessageBox::ButtonRole goRole, const QString& stop)
{
    // The set function gets the same two texts the box would show, and its result is returned
    // unchanged.
    if (const auto answer = QuestionSlot())
        return answer(text, informative);
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    PrepareBox(box, text, informative);
    QPushButton* goButton = box.addButton(go, goRole);
    QPushButton* stopButton = box.addButton(stop, QMessageBox::RejectRole);
    // Going on replaces a file: Enter must not do it by accident.
    box.setDefaultButton(stopButton);
    // Esc and the close box count as a click on the stop button, so the comparison below gives
    // false for them.
    box.setEscapeButton(stopButton);
    box.exec();
    return box.clickedButton() == goButton;
}

} // namespace

bool AskReplaceFile(QWidget* parent, const QString& path)
{
    return AskTwoWays(parent, QStringLiteral("\"%1\" already exists. Replace it?").arg(path),
                      QStringLiteral("It is another file than the map was loaded from or last saved to; replacing "
                                     "it loses what it holds."),
                      QStringLiteral("&Yes"), QMessageBox::YesRole, QStringLiteral("&No"));
}

bool AskOverwriteChanged(QWidget* parent, const QString& path, const QString& change)
{
    return AskTwoWays(parent,
                      QStringLiteral("The map on disk was changed by another program since it was loaded or last "
                                     "saved. Overwrite it with the map in the window?"),
                      QStringLiteral("%1: %2.").arg(path, change), QStringLiteral("&Overwrite"),
                      QMessageBox::DestructiveRole, QStringLiteral("&Cancel"));
}

TSaveChoice AskSaveChanges(QWidget* parent, bool windowChanged, const QStringList& replaced)
{
    // The texts are made before the seams are looked at, because the close answer receives them
    // too.
    const QString maps = replaced.join(QStringLiteral(", "));
    const bool one = replaced.size() == 1;
    QString text, informative;
    if (windowChanged) {
        text = QStringLiteral("Save changes to the map before closing?");
        if (!replaced.isEmpty())
            informative = QStringLiteral("%1 also %2 changes that were not saved when New or Load replaced %3. Save "
                                         "writes only the map in the window; Cancel, then Edit > Undo, brings %3 "
                                         "back.")
                              .arg(maps, one ? "had" : "have", one ? "it" : "them");
    } else {
        // Expects at least one name in replaced, since the sentence begins with them. For "a.bin"
        // and "b.bin" it reads "a.bin, b.bin had changes", followed by "them" and "they"; for one
        // name, by "it".
        text = QStringLiteral("Close and lose the unsaved changes of a replaced map?");
        informative = QStringLiteral("%1 had changes that were not saved when New or Load replaced %2. Cancel, then "
                                     "Edit > Undo, brings %2 back so that %3 can be saved.")
                          .arg(maps, one ? "it" : "them", one ? "it" : "they");
    }
    // This answer comes first: when both are set, the simpler one below is not called.
    if (const auto answer = CloseAnswerSlot())
        return answer(text, informative, windowChanged);
    if (const auto answer = SaveChoiceSlot())
        return answer();
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    PrepareBox(box, text, informative);
    // Save is offered only when the window's map has changes, as it writes no other map. Without
    // it the default moves to Cancel, so that Enter does not throw away the replaced maps'
    // changes.
    if (windowChanged) {
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Save);
    } else {
        box.setStandardButtons(QMessageBox::Discard | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
    }
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return TSaveChoice::Save;
    case QMessageBox::Discard:
        return TSaveChoice::Discard;
    // Cancel, and with it Esc and the close box, ends here, so closing goes on only after an
    // explicit choice.
    default:
        return TSaveChoice::Cancel;
    }
}

std::optional<QString> PromptOpenFile(QWidget* parent)
{
    // False means opening; there is no proposed name to pass on.
    if (const auto answer = FileAnswerSlot())
        return answer(false, QString());
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name is accepted: the loader reports a missing file itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added when the chosen name has no dot: "town" becomes "town.bin", while "town.old" stays.
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    // File names are case-sensitive here; the map files come as .BIN, .bin
    // or anything between.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // Each bracket pair matches one letter in either case, so "A.Bin" is listed as well.
    dialog.setNameFilter(QStringLiteral("Tessera (*.[Bb][Ii][Nn])"));
    return RunFileDialog(dialog);
}

std::optional<QString> PromptSaveFile(QWidget* parent, const QString& proposed)
{
    if (const auto answer = FileAnswerSlot())
        return answer(true, proposed);
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    // An existing file is returned without a question; AskReplaceFile and AskOverwriteChanged hold
    // the questions for that case.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    return RunFileDialog(dialog);
}

} // namespace platform
