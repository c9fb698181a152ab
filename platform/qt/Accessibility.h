#pragma once
// Gives each input control the caption of the label (or group box) that names
// it on the form as its accessible name, so a screen reader announces it.

#include <QString>
#include <QWidget>
#include <initializer_list>
#include <utility>

namespace platform {

// "Approximation object:" and "X :" are announced as "Approximation object"
// and "X".
QString AccessibleCaption(const QString& caption);

// Each pair names a control and the label or group box whose caption names it.
void NameControlsByLabels(QWidget* form, std::initializer_list<std::pair<const char*, const char*>> pairs);

} // namespace platform
