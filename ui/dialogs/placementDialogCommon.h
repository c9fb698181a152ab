#pragma once
// What the three placement dialogs share: the coordinate edits, the window
// set-up and the modal entry points.

#include "document/MapDocument.h"
#include "platform/TextFormat.h"
#include "platform/qt/Prompts.h"
#include "platform/qt/Text.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace placement {

// The forms were laid out for an outer window size; Qt sizes the client
// area, which lacks the frame (4 px each side) and the caption (23 px).
inline void PlaceWindow(QDialog& dialog, int left, int top, int outerWidth, int outerHeight)
{
    dialog.setFixedSize(outerWidth - 8, outerHeight - 27);
    dialog.move(left, top);
}

inline void ShowCoordinates(QLineEdit& edX, QLineEdit& edZ, float x, float z)
{
    edX.setText(QString::fromStdString(platform::FloatToStr(x)));
    edZ.setText(QString::fromStdString(platform::FloatToStr(z)));
}

// Both edits are read before anything is written, so a bad Z leaves the
// record untouched; the user keeps what was typed and can correct it.
inline bool ReadCoordinates(QDialog& owner, const QLineEdit& edX, const QLineEdit& edZ,
                            float& x, float& z)
{
    const bool xRead = platform::TryStrToFloat32(platform::NumberText(edX.text()), x);
    if (xRead && platform::TryStrToFloat32(platform::NumberText(edZ.text()), z))
        return true;
    platform::ShowMessage(QStringLiteral("Bad parameter"), &owner,
                          xRead ? platform::NumberProblem("Z", edZ.text()) : platform::NumberProblem("X", edX.text()));
    return false;
}

// The record being edited, or a new one at the end of the list when adding.
template <class List>
typename List::value_type& TargetRecord(List& list, bool addMode, int32_t& index)
{
    if (addMode) {
        list.emplace_back();
        index = Count(list) - 1;
    }
    return list.at(static_cast<size_t>(index));
}

// The fields of a dialog as a new one has them. setText, unlike clear,
// also forgets the edit's undo history, so Ctrl+Z cannot bring back what
// the last record showed.
template <class Dialog>
void StartAnew(Dialog& dialog, std::initializer_list<QLineEdit*> edits)
{
    for (QLineEdit* edit : edits)
        edit->setText(QString());
    dialog.Lists = nullptr;
    dialog.Index = 0;
    dialog.AddMode = false;
}

// Making a dialog's window and controls is most of what opening it costs,
// so each placement dialog is made once and shown again, started anew each
// time. A dialog still open (a command run from inside another) lends a
// new one instead. The kept one goes when the event loop ends.
template <class Dialog>
class TDialogLease {
public:
    TDialogLease()
    {
        static QPointer<Dialog> kept;
        if (!kept) {
            kept = new Dialog;
            if (QCoreApplication* app = QCoreApplication::instance())
                QObject::connect(app, &QCoreApplication::aboutToQuit, kept.data(), &QObject::deleteLater);
        }
        if (kept->isVisible()) {
            own_ = std::make_unique<Dialog>();
            dialog_ = own_.get();
        } else {
            dialog_ = kept.data();
            dialog_->StartAnew();
        }
    }
    // An exception through exec() must not leave the kept one on screen.
    ~TDialogLease()
    {
        if (!own_ && dialog_->isVisible())
            dialog_->hide();
    }
    TDialogLease(const TDialogLease&) = delete;
    TDialogLease& operator=(const TDialogLease&) = delete;

    Dialog& operator*() const { return *dialog_; }

private:
    std::unique_ptr<Dialog> own_;
    Dialog* dialog_ = nullptr;
};

template <class Dialog>
bool RunEdit(TMapLists& lists, int32_t index, const QString& caption)
{
    TDialogLease<Dialog> lease;
    Dialog& dialog = *lease;
    dialog.Lists = &lists;
    dialog.setWindowTitle(caption);
    dialog.AddMode = false;
    dialog.LoadRecord(index);
    return dialog.exec() == QDialog::Accepted;
}

template <class Dialog>
bool RunAdd(TMapLists& lists, int32_t& newIndex, const QString& caption)
{
    TDialogLease<Dialog> lease;
    Dialog& dialog = *lease;
    dialog.Lists = &lists;
    dialog.setWindowTitle(caption);
    dialog.AddMode = true;
    const bool result = dialog.exec() == QDialog::Accepted;
    newIndex = dialog.Index;
    return result;
}

} // namespace placement
