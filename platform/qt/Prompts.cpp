#include "platform/qt/Prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {

namespace {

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

std::optional<QString> RunFileDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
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

void PromptSeam::Reset()
{
    SaveChoiceSlot() = nullptr;
    MessageSinkSlot() = nullptr;
    FileAnswerSlot() = nullptr;
}

// The seams are called through copies, so that one may reset itself.

void ShowMessage(const QString& text, QWidget* parent)
{
    if (const auto sink = MessageSinkSlot()) {
        sink(text);
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationName());
    box.setIcon(QMessageBox::NoIcon);
    // Shown exactly as given: never read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

TSaveChoice AskSaveChanges(QWidget* parent)
{
    if (const auto answer = SaveChoiceSlot())
        return answer();
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationName());
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("Save changes to the map before closing?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return TSaveChoice::Save;
    case QMessageBox::Discard:
        return TSaveChoice::Discard;
    default:
        return TSaveChoice::Cancel;
    }
}

std::optional<QString> PromptOpenFile(QWidget* parent)
{
    if (const auto answer = FileAnswerSlot())
        return answer(false, QString());
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name is accepted: the loader reports a missing file itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    // File names are case-sensitive here; the map files come as .BIN, .bin
    // or anything between.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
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
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    return RunFileDialog(dialog);
}

} // namespace platform
