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
    // Shows the bar with text (cut in the middle if too long for the
    // window); detail, when given, is in its tooltip.
    void Show(const QString& text, const QString& detail = QString());
    QString Text() const;
    QString Detail() const { return detail_; }

private:
    QLabel* text_;
    QPushButton* close_;
    QString detail_;
};
