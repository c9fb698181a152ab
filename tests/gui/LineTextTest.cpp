// The list lines drawn from the glyph table are the pixels drawText draws,
// and lines the table cannot draw as the shaper would go to drawText.

#include "platform/qt/LineText.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using platform::TLineTextPath;

// Renders one line on a fresh white image, through DrawLineText when table is true and through
// QPainter::drawText otherwise. Everything else is set up alike, so comparing two results with ==
// compares the two ways pixel by pixel.
QImage Drawn(const QFont& font, const QRect& rect, const QString& text, bool table)
{
    QImage image(320, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Both ways get the same clip, so a line wider than its rect is compared only inside it.
    painter.setClipRect(rect);
    if (table)
        platform::DrawLineText(painter, rect, text);
    else
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    return image;
}

// A pixel size, a point size, two families and the application's own font, so that agreement does
// not rest on one set of glyph shapes.
std::vector<QFont> Fonts()
{
    std::vector<QFont> fonts {QApplication::font()};
    for (int px : {8, 11}) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(px);
        fonts.push_back(f);
    }
    QFont points(QStringLiteral("DejaVu Serif"), 9);
    fonts.push_back(points);
    return fonts;
}

TEST(LineText, SamePixelsAsDrawTextAndTheTableOnlyWhereItAgrees)
{
    struct Case {
        QString text;
        bool fromTable; // once its pairs are known
    };
    const Case cases[] = {
        {QStringLiteral("12: X=-1234.5 Z=0.000125"), true},
        {QStringLiteral("T=17 X=3 Z=4   "), true},
        {QStringLiteral("X=1.5 Z=2 H=45 Nm=AVAT To Ty Wa LT"), true}, // pairs most fonts kern
        {QStringLiteral("Nm=fifl office"), false},                     // pairs some fonts join
        {QStringLiteral("Nm=Zoë Ölstad"), false},                       // not ASCII
        {QStringLiteral("Nm=\u65e5\u672c"), false},
        {QStringLiteral("x"), true},
        {QString(), true},
    };
    // All three fit the 320 by 60 image: the furthest right edge is 2 + 300 and the lowest bottom
    // 26 + 13. The last is only 40 wide, so longer lines are cut off in it.
    const QRect rects[] = {QRect(2, 0, 300, 13), QRect(3, 26, 280, 13), QRect(1, 7, 40, 13)};
    for (const QFont& font : Fonts()) {
        for (const Case& c : cases) {
            for (const QRect& rect : rects) {
                SCOPED_TRACE(::testing::Message() << font.key().toStdString() << " \"" << c.text.toStdString()
                                                  << "\" at " << rect.y());
                // Twice: the first draw checks the pairs it has not met.
                for (int round = 0; round < 2; ++round)
                    EXPECT_EQ(Drawn(font, rect, c.text, true), Drawn(font, rect, c.text, false));
                // A false entry claims nothing about the path, since that may depend on the font;
                // its pixels have been compared all the same.
                if (c.fromTable) {
                    (void)Drawn(font, rect, c.text, true);
                    EXPECT_EQ(platform::LastLineTextPath(), TLineTextPath::FromTable);
                }
            }
        }
    }
}

// Names of every letter pair: what the table learns from one line must draw
// the others as the shaper would.
TEST(LineText, LearntStepsDrawOtherLinesAsTheShaperWould)
{
    // The fixed seed, with a plain modulo below instead of a library distribution, gives the same
    // lines on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-=: ");
    std::vector<QString> lines;
    for (int i = 0; i < 300; ++i) {
        // For i = 3 this gives "3: X=4.11 Nm=", and twelve random letters follow.
        QString line = QStringLiteral("%1: X=%2 Nm=").arg(i).arg(i * 1.37);
        for (int k = 0; k < 12; ++k)
            line += letters[qsizetype(random() % uint32_t(letters.size()))];
        lines.push_back(line);
    }
    const QRect rect(2, 13, 300, 13);
    for (const QFont& font : Fonts()) {
        // The first round meets pairs the table has not checked yet; the second draws the same
        // lines again with all of them met.
        for (int round = 0; round < 2; ++round) {
            int fromTable = 0;
            for (const QString& line : lines) {
                SCOPED_TRACE(::testing::Message() << font.key().toStdString() << " \"" << line.toStdString() << "\"");
                EXPECT_EQ(Drawn(font, rect, line, true), Drawn(font, rect, line, false));
                // Reads the path of the table drawing just compared. The drawText rendering never
                // calls DrawLineText, so it does not matter which argument of EXPECT_EQ was
                // evaluated first.
                fromTable += platform::LastLineTextPath() == TLineTextPath::FromTable;
            }
            if (round == 1) {
                // 150 is half of the 300 lines, which leaves room for lines that still go to the
                // shaper.
                EXPECT_GT(fromTable, 150) << "most lines are drawn from the table once their pairs are known";
            }
        }
    }
}

TEST(LineText, NotFromTheTableUnderAScaleOrWithLettersOutsideIt)
{
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setFont(QApplication::font());
    for (int round = 0; round < 2; ++round) // the first learns the pairs
        platform::DrawLineText(painter, QRect(0, 0, 200, 13), QStringLiteral("1: X=2 Z=3"));
    // Without this the checks below would prove nothing: the same text must come from the table
    // before the scale can be what sends it to the shaper.
    ASSERT_EQ(platform::LastLineTextPath(), TLineTextPath::FromTable);
    painter.scale(2, 2);
    platform::DrawLineText(painter, QRect(0, 0, 100, 13), QStringLiteral("1: X=2 Z=3"));
    EXPECT_EQ(platform::LastLineTextPath(), TLineTextPath::Shaped);
    // Back to no scale, so that the tab is the only thing left that can keep the next line from
    // the table.
    painter.resetTransform();
    platform::DrawLineText(painter, QRect(0, 0, 200, 13), QStringLiteral("1:\tX=2"));
    EXPECT_EQ(platform::LastLineTextPath(), TLineTextPath::Shaped);
}

} // namespace
