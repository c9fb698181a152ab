#include "platform/qt/GroupBoxPaints.h"

#include <QBitmap>
#include <QEvent>
#include <QGroupBox>
#include <QImage>
#include <QPaintEvent>
#include <QPointer>

#include <cmath>

namespace platform {

TGroupBoxPaints::TGroupBoxPaints(QObject* parent)
    : QObject(parent)
{
}

void TGroupBoxPaints::Watch(QGroupBox* box)
{
    box->installEventFilter(this);
    connect(box, &QObject::destroyed, this, [this](QObject* gone) { inks_.erase(gone); });
}

TGroupBoxPaints::Ink TGroupBoxPaints::KeyOf(const QGroupBox* box)
{
    Ink key;
    key.size = box->size();
    key.title = box->title();
    key.style = box->style();
    key.font = box->font();
    key.palette = box->palette().cacheKey();
    key.flags = int(box->isEnabled()) | int(box->isCheckable()) << 1 | int(box->isChecked()) << 2
        | int(box->isFlat()) << 3 | int(box->alignment()) << 4;
    key.ratio = box->devicePixelRatioF();
    return key;
}

bool TGroupBoxPaints::Ink::SameAs(const Ink& o) const
{
    return size == o.size && title == o.title && style == o.style && font == o.font && palette == o.palette
        && flags == o.flags && ratio == o.ratio;
}

void TGroupBoxPaints::Find(QGroupBox* box)
{
    ++findings_;
    Ink ink = KeyOf(box);
    // The box alone, without what lies beneath it or inside it.
    QImage image(box->size() * ink.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ink.ratio);
    image.fill(Qt::transparent);
    drawing_ = true;
    box->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    drawing_ = false;
    // Every pixel drawn at all is ink, however faint (an alpha mask would
    // leave out those below half).
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qAlpha(line[x]) ? 0xff000000u : 0u;
    }
    const QRegion device(QBitmap::fromImage(image.createAlphaMask()));
    if (ink.ratio == 1) {
        ink.region = device;
    } else {
        for (const QRect& r : device) {
            const int left = int(std::floor(r.left() / ink.ratio)), top = int(std::floor(r.top() / ink.ratio));
            const int right = int(std::ceil((r.right() + 1) / ink.ratio));
            const int bottom = int(std::ceil((r.bottom() + 1) / ink.ratio));
            ink.region += QRect(left, top, right - left, bottom - top);
        }
    }
    ink.known = true;
    ink.painted = true;
    inks_[box] = std::move(ink);
}

bool TGroupBoxPaints::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || drawing_)
        return false;
    auto* box = static_cast<QGroupBox*>(watched);
    const QRegion& area = static_cast<QPaintEvent*>(event)->region();
    // A whole repaint draws the box anyway.
    if ((QRegion(box->rect()) - area).isEmpty())
        return false;
    Ink& ink = inks_[box];
    // The first paint of a box, as its window is shown, is never skipped,
    // nor does it start a finding: start-up does not wait for one.
    if (!ink.painted) {
        ink.painted = true;
        return false;
    }
    if (!ink.known || !ink.SameAs(KeyOf(box))) {
        // Found after this repaint, not inside it.
        if (!ink.pending) {
            ink.pending = true;
            QMetaObject::invokeMethod(
                this,
                [this, guard = QPointer<QGroupBox>(box)] {
                    if (guard)
                        Find(guard);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    if (area.intersects(ink.region))
        return false;
    ++skipped_;
    return true;
}

TGroupBoxPaints* SkipBlankGroupBoxPaints(QWidget* form)
{
    auto* paints = new TGroupBoxPaints(form);
    for (QGroupBox* box : form->findChildren<QGroupBox*>())
        paints->Watch(box);
    return paints;
}

} // namespace platform
