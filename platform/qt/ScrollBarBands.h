#pragma once
// The application's style, drawing tall vertical scroll bars a band at a
// time. Qt's raster engine hands a fill of more than about 96 rows to its
// thread pool and waits for it; for a bar 14 pixels wide the hand-over costs
// several times the drawing. Each band is drawn into an image of its own
// (the style may set its own clip, so a clip on the window's painter would
// not hold it) and copied onto the bar. Only styles that cover every pixel
// of a bar are drawn this way, so the copy looks exactly like the bar drawn
// at once.

#include <QProxyStyle>

class QImage;

namespace platform {

// Whether every pixel of image is opaque: a scroll bar drawn onto nothing
// that leaves none transparent covers what lies beneath it.
bool AllPixelsOpaque(const QImage& image);

class TScrollBarBands : public QProxyStyle {
public:
    // The bands are never taller than this, in device pixels.
    static constexpr int kBand = 90;

    explicit TScrollBarBands(QStyle* base = nullptr);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    bool CoversBars() const;

    mutable int covers_ = -1; // unknown until the first tall bar
};

} // namespace platform
