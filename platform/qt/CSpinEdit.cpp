#include "platform/qt/CSpinEdit.h"

#include "platform/TextFormat.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

TCSpinEdit::TCSpinEdit(QWidget* parent)
    : QAbstractSpinBox(parent)
{
    lineEdit()->setText(QStringLiteral("0"));
    // Every change of the text, typed or written, is one OnChange; QLineEdit
    // reports no change when the same text is set again.
    connect(lineEdit(), &QLineEdit::textChanged, this, &TCSpinEdit::OnChange);
}

int32_t TCSpinEdit::Value()
{
    int32_t v = 0;
    if (platform::TryStrToInt(Text().toStdString(), v))
        return v;
    // The reset is a text change of its own: OnChange runs (and may read
    // Value again) before this read returns.
    SetText(QString::number(min_));
    return min_;
}

int32_t TCSpinEdit::Clamped(int32_t v) const
{
    if (min_ == max_)
        return v;
    if (v < min_)
        return min_;
    if (v > max_)
        return max_;
    return v;
}

void TCSpinEdit::SetValue(int32_t v)
{
    SetText(QString::number(Clamped(v)));
}

QString TCSpinEdit::Text() const
{
    return lineEdit()->text();
}

void TCSpinEdit::SetText(const QString& text)
{
    lineEdit()->setText(text);
}

QValidator::State TCSpinEdit::validate(QString&, int&) const
{
    return QValidator::Acceptable;
}

void TCSpinEdit::fixup(QString&) const
{
}

void TCSpinEdit::Step(bool up)
{
    // Wrapping 32-bit arithmetic: a step past INT32_MAX comes round to
    // INT32_MIN (and is then clamped like any other write).
    const auto base = static_cast<uint32_t>(Value());
    const auto inc = static_cast<uint32_t>(increment_);
    SetValue(static_cast<int32_t>(up ? base + inc : base - inc));
}

void TCSpinEdit::stepBy(int steps)
{
    // One Increment per button press or repeat, whatever modifier Qt scaled
    // the step count by.
    if (steps != 0)
        Step(steps > 0);
}

QAbstractSpinBox::StepEnabled TCSpinEdit::stepEnabled() const
{
    // Bounds are only applied by the write, so both arrows always work.
    return StepUpEnabled | StepDownEnabled;
}

void TCSpinEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        Step(event->key() == Qt::Key_Up);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->accept();
        return;
    default:
        // Enter/Return: the base class ignores the event after its (here
        // empty) interpretation, so the dialog's default button still gets it.
        QAbstractSpinBox::keyPressEvent(event);
    }
}

void TCSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusOutEvent(event);
    // A context menu or another window taking over is not leaving the
    // control.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    const int32_t v = Value();
    if (Clamped(v) != v)
        SetValue(v);
}

void TCSpinEdit::wheelEvent(QWheelEvent* event)
{
    // Only the buttons and the arrow keys step.
    event->ignore();
}
