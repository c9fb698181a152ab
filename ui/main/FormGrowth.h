#pragma once
// The main form at any size from its designed one up. At the designed size
// every control stands where the form puts it; taller, the four lists share
// the extra height; wider, the group boxes, the lists and the zoom line
// widen and the buttons keep to the right edge. A bar under the form (the
// find bar) makes the window taller by its height while it is shown. The
// window's size (without the bar) is remembered when the user changes it.

#include <QObject>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

class TFormGrowth : public QObject {
public:
    // Takes the designed places of the form's controls as they are now.
    explicit TFormGrowth(QWidget* form);

    void SetBottomBar(QWidget* bar);
    // The bar was shown or hidden: the window grows or shrinks by it.
    void BarShown(bool shown);
    void Layout();

    void SaveSize() const;
    // The remembered size, if any, for the form's window.
    void RestoreSize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TPlaced {
        QWidget* widget;
        QRect designed;
        int box; // the group box it lies in (-1: the form itself), or that it is
    };
    int BarHeight() const;

    QWidget* form_;
    QSize designed_;
    std::vector<TPlaced> placed_;
    std::vector<QRect> lists_; // the designed list of each group box, top to bottom
    QWidget* bar_ = nullptr;
};
