/*
 * Draws tall scroll bars slice by slice through a small image and leaves the rest to the base
 * style. Slicing depends on a probe, run once and remembered, that draws a sample bar onto a
 * transparent image and looks for pixels left see-through. For each slice the style draws the
 * whole bar, shifted, and the image's edges cut out the part to copy.
 */
#include "platform/qt/ScrollBarBands.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionSlider>

#include <cmath>

namespace platform {

bool AllPixelsOpaque(const QImage& image)
{
    // One known layout of four bytes per pixel makes the QRgb reads below valid. An image without
    // pixels counts as opaque.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

TScrollBarBands::TScrollBarBands(QStyle* base)
    : QProxyStyle(base)
{
}

// Whether the base style paints every pixel of a vertical scroll bar: a bar
// drawn onto nothing leaves no pixel transparent.
bool TScrollBarBands::CoversBars() const
{
    if (covers_ < 0) {
        QStyleOptionSlider bar;
        bar.orientation = Qt::Vertical;
        bar.state = QStyle::State_Enabled;
        bar.subControls = QStyle::SC_All;
        bar.minimum = 0;
        bar.maximum = 100;
        bar.pageStep = 20;
        bar.singleStep = 1;
        bar.sliderPosition = bar.sliderValue = 40;
        // At least 1 wide, as a style reporting an extent of 0 would give a null image that cannot
        // be painted on.
        bar.rect = QRect(0, 0, std::max(1, baseStyle()->pixelMetric(PM_ScrollBarExtent)), 120);
        QImage image(bar.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            baseStyle()->drawComplexControl(CC_ScrollBar, &bar, &painter, nullptr);
        }
        covers_ = AllPixelsOpaque(image) ? 1 : 0;
    }
    return covers_ == 1;
}

void TScrollBarBands::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const
{
    // What is painted on, which a widget drawn into an image is redirected to.
    const QPaintDevice* target = painter->paintEngine() ? painter->paintEngine()->paintDevice() : painter->device();
    const qreal ratio = target ? target->devicePixelRatioF() : 1.0;
    const QRect bar = option->rect;
    const int deviceHeight = int(std::ceil(bar.height() * ratio));
    // A scaled or rotated painter would resample the copied image, so it gets the plain drawing.
    // CoversBars stands last so that the probe runs only for a bar that passes the other tests.
    if (control != CC_ScrollBar || deviceHeight <= kBand || bar.width() <= 0
        || painter->transform().type() > QTransform::TxTranslate || !CoversBars()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Bands of even height, in whole logical pixels.
    const int bands = (deviceHeight + kBand - 1) / kBand;
    // A bar of 400 pixels at ratio 1.5 is 600 device pixels: 7 bands of 58 logical pixels, each 87
    // device pixels high.
    const int band = (bar.height() + bands - 1) / bands;
    QImage image(QSize(bar.width(), band) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    for (int top = 0; top < bar.height(); top += band) {
        // The image is reused, so the previous band must be wiped first.
        image.fill(Qt::transparent);
        {
            QPainter part(&image);
            part.setRenderHints(painter->renderHints());
            part.setFont(painter->font());
            part.setPen(painter->pen());
            part.setBrush(painter->brush());
            // Brings row top of the bar to the image's first row.
            part.translate(-bar.x(), -bar.y() - top);
            QProxyStyle::drawComplexControl(control, option, &part, widget);
        }
        // The last band may be shorter: 401 pixels in bands of 81 leave 77. The source rectangle
        // counts device pixels, hence the ratio.
        const QSize part(bar.width(), std::min(band, bar.height() - top));
        painter->drawImage(QPoint(bar.x(), bar.y() + top), image, QRect(QPoint(0, 0), part * ratio));
    }
}

} // namespace platform
