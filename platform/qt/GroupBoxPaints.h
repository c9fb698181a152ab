#pragma once
// A group box draws its frame and title and, under most styles, nothing in
// between; yet when a label inside it changes, Qt repaints the box beneath
// the label first, laying out and drawing its title each time. The group
// boxes of a form given to SkipBlankGroupBoxPaints skip a repaint that lies
// wholly where they draw nothing. Where that is, is found by drawing the box
// once onto nothing, after a repaint of a part (not the first paint, so the
// window's start does not wait for it) and again after one that finds its
// size, title, style, font or palette changed; a style that fills the
// inside of its boxes is never skipped.

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QRegion>
#include <QSize>
#include <QString>

#include <unordered_map>

class QGroupBox;
class QStyle;
class QWidget;

namespace platform {

class TGroupBoxPaints : public QObject {
public:
    explicit TGroupBoxPaints(QObject* parent);

    void Watch(QGroupBox* box);
    // The repaints skipped so far, and the boxes drawn onto nothing.
    int Skipped() const { return skipped_; }
    int Findings() const { return findings_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where a box draws, and what it was drawn with.
    struct Ink {
        QSize size;
        QString title;
        const QStyle* style = nullptr;
        QFont font;
        qint64 palette = 0;
        int flags = 0;
        qreal ratio = 0;
        QRegion region;
        bool known = false;   // region was found for what is above
        bool pending = false; // a finding is on its way
        bool painted = false; // the box has been painted once
        bool SameAs(const Ink& other) const;
    };
    static Ink KeyOf(const QGroupBox* box);
    void Find(QGroupBox* box);

    std::unordered_map<const QObject*, Ink> inks_;
    bool drawing_ = false;
    int skipped_ = 0;
    int findings_ = 0;
};

// Watches every group box on form; the returned object belongs to form.
TGroupBoxPaints* SkipBlankGroupBoxPaints(QWidget* form);

} // namespace platform
