#pragma once
// Integer spin edit. The control owns its text: whatever is typed stays as
// typed, and only the reading, writing, stepping and focus-out rules below
// change it. QAbstractSpinBox supplies the frame, the arrow buttons and their
// auto-repeat; its own value machinery is left unused.

#include <QAbstractSpinBox>
#include <QString>
#include <cstdint>

class TCSpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit TCSpinEdit(QWidget* parent = nullptr);

    // The text as a 32-bit integer. A text that is not one is first replaced
    // by MinValue (firing OnChange); a number outside the bounds is returned
    // as typed.
    int32_t Value();
    // Clamps only while MinValue != MaxValue, then shows v; OnChange fires
    // only if the text changes.
    void SetValue(int32_t v);

    int32_t MinValue() const { return min_; }
    void SetMinValue(int32_t v) { min_ = v; }
    int32_t MaxValue() const { return max_; }
    void SetMaxValue(int32_t v) { max_ = v; }
    int32_t Increment() const { return increment_; }
    void SetIncrement(int32_t v) { increment_ = v; }

    QString Text() const;
    // Replaces the text as typing would, without any check.
    void SetText(const QString& text);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

signals:
    void OnChange();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int32_t Clamped(int32_t v) const;
    void Step(bool up);

    int32_t min_ = 0;
    int32_t max_ = 0;
    int32_t increment_ = 1;
};
