#pragma once
// What the three placement dialogs share: the coordinate edits, the window
// set-up and the modal entry points.

#include "document/MapDocument.h"
#include "platform/TextFormat.h"
#include "platform/qt/Prompts.h"
#include "platform/qt/Text.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>

#include <cstdint>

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
template <class Record>
Record& TargetRecord(TRecordList<Record>& list, bool addMode, int32_t& index)
{
    if (addMode) {
        list.emplace_back();
        index = Count(list) - 1;
    }
    return list.at(static_cast<size_t>(index));
}

// The dialogs live on the stack so they go away even when an exception
// passes through exec().
template <class Dialog>
bool RunEdit(TMapLists& lists, int32_t index, const QString& caption)
{
    Dialog dialog;
    dialog.Lists = &lists;
    dialog.setWindowTitle(caption);
    dialog.AddMode = false;
    dialog.LoadRecord(index);
    return dialog.exec() == QDialog::Accepted;
}

template <class Dialog>
bool RunAdd(TMapLists& lists, int32_t& newIndex, const QString& caption)
{
    Dialog dialog;
    dialog.Lists = &lists;
    dialog.setWindowTitle(caption);
    dialog.AddMode = true;
    const bool result = dialog.exec() == QDialog::Accepted;
    newIndex = dialog.Index;
    return result;
}

} // namespace placement
