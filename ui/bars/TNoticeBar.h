#pragma once
// A bar across the top of the window that tells something without asking:
// a line of text, a few buttons, and a close button. It takes no focus of
// its own and never blocks the window.

#include <QString>
#include <QToolBar>

class QLabel;
class QPushButton;

class TNoticeBar : public QToolBar {
    Q_OBJECT

public:
    explicit TNoticeBar(const QString& objectName, QWidget* parent = nullptr);

    // A button before the close button; its click does not hide the bar.
    QPushButton* AddButton(const QString& objectName, const QString& text, const QString& toolTip);
    // Shows the bar with text (a path in it is cut in the middle if long).
    void Show(const QString& text);
    QString Text() const;

private:
    QLabel* text_;
    QPushButton* close_;
};
