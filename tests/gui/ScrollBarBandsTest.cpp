// Tall scroll bars drawn a band at a time look exactly as drawn at once, and
// are drawn in bands only where the style covers the whole bar.

#include "platform/qt/ScrollBarBands.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::TScrollBarBands;

// Passes every drawing on to the application's default style, noting the
// height of what each scroll bar was drawn on.
class Noting : public QProxyStyle {
public:
    Noting(std::vector<int>& heights, bool hollow)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
        , heights_(heights)
        , hollow_(hollow)
    {
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        if (control == CC_ScrollBar)
            heights_.push_back(painter->device()->height());
        // A hollow style leaves the groove's pixels as they were.
        if (control == CC_ScrollBar && hollow_) {
            QStyleOptionSlider arrows = *qstyleoption_cast<const QStyleOptionSlider*>(option);
            arrows.subControls = SC_ScrollBarAddLine | SC_ScrollBarSubLine;
            QProxyStyle::drawComplexControl(control, &arrows, painter, widget);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    std::vector<int>& heights_;
    bool hollow_;
};

QImage Drawn(QScrollBar& bar, QStyle* style, qreal ratio)
{
    bar.setStyle(style);
    QImage image(bar.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    bar.render(&image);
    return image;
}

TEST(ScrollBarBandsTest, ATallBarIsDrawnInBandsThatMakeUpTheSameBar)
{
    std::vector<int> heights;
    TScrollBarBands bands(new Noting(heights, false));
    std::vector<int> unused;
    Noting direct(unused, false);

    struct Case {
        int height;
        int value;
        bool down;
        qreal ratio;
    };
    const Case cases[] = {
        {60, 0, false, 1},     {90, 5, false, 1},  {91, 5, false, 1},   {200, 0, false, 1},
        {200, 1000, true, 1},  {333, 417, true, 1}, {104, 999, false, 1}, {120, 500, false, 2},
    };
    {
        // The first tall bar finds out whether the style covers it.
        QScrollBar first(Qt::Vertical);
        first.resize(16, 300);
        (void)Drawn(first, &bands, 1);
        first.setStyle(nullptr);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", value " << c.value << ", ratio " << c.ratio);
        QScrollBar bar(Qt::Vertical);
        bar.resize(16, c.height);
        bar.setRange(0, 1000);
        bar.setPageStep(10);
        bar.setValue(c.value);
        bar.setSliderDown(c.down);
        const QImage once = Drawn(bar, &direct, c.ratio);
        heights.clear();
        const QImage banded = Drawn(bar, &bands, c.ratio);
        EXPECT_EQ(banded, once);
        ASSERT_FALSE(heights.empty());
        for (int h : heights)
            EXPECT_LE(h, TScrollBarBands::kBand + int(c.ratio));
        const int device = int(c.height * c.ratio);
        EXPECT_EQ(heights.size(), size_t((device + TScrollBarBands::kBand - 1) / TScrollBarBands::kBand));
        bar.setStyle(nullptr);
    }
}

TEST(ScrollBarBandsTest, AStyleThatLeavesPixelsIsDrawnAtOnce)
{
    std::vector<int> heights;
    TScrollBarBands bands(new Noting(heights, true));
    QScrollBar bar(Qt::Vertical);
    bar.resize(16, 300);
    bar.setRange(0, 100);
    heights.clear();
    (void)Drawn(bar, &bands, 1);
    ASSERT_FALSE(heights.empty());
    EXPECT_EQ(heights.back(), 300);
    bar.setStyle(nullptr);
}

} // namespace
