// The form font: its choice, the designed captions it must fit, and its
// drawing at several scale factors.

#include "WidgetDriver.h"

namespace {

// A caption and the room the form leaves for it, in logical pixels.
struct DesignedCaption {
    const char* text;
    int width;
};

// The 101 of the first entry is repeated in FontRenderTest, so the two have to change together.
constexpr DesignedCaption kDesignedCaptions[] = {
    {"Approximation object:", 101}, {"Template number:", 85}, {"Route object:", 64}, {"3D Objects:", 56},
    {"Heading:", 43},               {"Template", 44},         {"Object :", 37},
    // A group box caption: the box is 705 wide, less its frame and indent.
    {"City/Keysite placement", 680},
};

// Measures the advance width with the fonts at hand. A caption exactly as wide as its room still
// fits, and one that is too wide doesn't stop the rest from being measured.
void ExpectCaptionsFit(const QFont& font)
{
    const QFontMetrics metrics(font);
    for (const DesignedCaption& c : kDesignedCaptions) {
        EXPECT_LE(metrics.horizontalAdvance(c.text), c.width)
            << c.text << " in " << QFontInfo(font).family().toStdString() << " " << font.pixelSize() << " px";
    }
}

// Worked out before main runs, so it looks at the files rather than at the font database, which
// needs an application. Both files must be there for the exact families to be expected.
const bool kWineFonts = QFile::exists("/usr/share/wine/fonts/ms_sans_serif.ttf") &&
                        QFile::exists("/usr/share/wine/fonts/tahoma.ttf");

TEST(FontTest, InstalledFormFontFitsTheDesignedCaptions)
{
    const QFont saved = QApplication::font();
    platform::InstallFormFont(*qApp);
    const QFont font = QApplication::font();
    // QFontInfo gives the family really in use, so a silent substitute for the chosen one would
    // show here.
    EXPECT_EQ(QFontInfo(font).family(), platform::FormFontFamily());
    EXPECT_EQ(font.pixelSize(), platform::FormFontPixelSize());
    ExpectCaptionsFit(font);
    // A label shows it unless told otherwise.
    EXPECT_EQ(QLabel().font(), font);
    // The exact choice is known just for this setup; elsewhere the checks above have to do.
    if (kWineFonts && qApp->devicePixelRatio() == 1.0) {
        EXPECT_EQ(platform::FormFontFamily(), "MS Sans Serif");
        EXPECT_EQ(platform::FormFontPixelSize(), 11);
    }
    // The font belongs to the whole application, so later tests would inherit it.
    QApplication::setFont(saved);
}

TEST(FontTest, ChoiceDependsOnTheFontsAtHandAndTheScale)
{
    platform::InstallFormFont(*qApp); // adds the font files, if present
    const QFont saved = QApplication::font();
    struct Case {
        QStringList families;
        qreal ratio;
        QString expected; // empty: whatever the fallback is
    };
    const QStringList wine{"MS Sans Serif", "Tahoma"};
    const Case cases[] = {
        {wine, 1.0, kWineFonts ? "MS Sans Serif" : ""},
        // The bitmap strikes do not scale: Tahoma beyond 100%.
        {wine, 1.25, kWineFonts ? "Tahoma" : ""},
        {wine, 2.0, kWineFonts ? "Tahoma" : ""},
        {{"No Such Family"}, 1.0, ""},
        {{"No Such Family"}, 2.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 at %2").arg(c.families.join(",")).arg(c.ratio).toStdString());
        const QFont font = platform::ChooseFormFont(c.families, c.ratio);
        const QString family = QFontInfo(font).family();
        // An empty name skips this one comparison; the size range and the caption widths are still
        // checked.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(family, c.expected);
        }
        // A family that isn't installed must be replaced by one that is.
        EXPECT_NE(family, "No Such Family");
        EXPECT_GE(font.pixelSize(), 8);
        EXPECT_LE(font.pixelSize(), 11);
        ExpectCaptionsFit(font);
    }
    QApplication::setFont(saved);
}

// The rows of ink a caption leaves, in logical pixels, drawn at ratio.
struct Ink {
    // Right edge of the ink, measured from x = 0; -1 when nothing was drawn.
    qreal right = -1;
    qreal height = 0;
};

// Draws the text black on white, then scans the pixels for the box around the ink. At ratio 2 the
// image is 400 x 60 pixels, but drawing still uses 200 x 30 logical units.
Ink InkOf(const QFont& font, const QString& text, qreal ratio)
{
    QImage image(int(200 * ratio), int(30 * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(0, 20), text);
    }
    // Starts as an empty box, so that the first dark pixel sets every edge; bottom stays -1 if
    // there is none.
    int right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (bottom < 0)
        return {};
    // The edges are inclusive, hence the + 1: at ratio 2, right = 199 gives 100, and rows 20 to 37
    // give a height of 9.
    return {(right + 1) / ratio, (bottom - top + 1) / ratio};
}

// Runs at whatever scale the process has; the test below reruns it scaled.
TEST(FontRenderTest, FormFontDrawsFullSizeWithinTheDesignedWidth)
{
    const QFont saved = QApplication::font();
    platform::InstallFormFont(*qApp);
    const QFont font = QApplication::font();
    const qreal ratio = qApp->devicePixelRatio();
    const QString caption = "Approximation object:";
    const Ink scaled = InkOf(font, caption, ratio);
    const Ink plain = InkOf(font, caption, 1.0);
    // With no ink at all both heights would be 0 and the comparisons below would pass.
    ASSERT_GT(plain.height, 0);
    EXPECT_LE(scaled.right, 101.0) << "at ratio " << ratio;
    // Unscaled bitmap strikes would come out at 1/ratio of the height.
    EXPECT_NEAR(scaled.height, plain.height, 1.5) << platform::FormFontFamily().toStdString() << " at ratio " << ratio;
    QApplication::setFont(saved);
}

// Qt reads the scale factor when the application starts, so each factor needs a process of its
// own.
TEST(FontTest, FormFontFitsAndDrawsFullSizeAtScaleFactors)
{
    for (const char* factor : {"1", "1.5", "2"}) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + factor);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_SCALE_FACTOR", factor);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter picks the FontRenderTest suite. This test is in FontTest, so the child
        // doesn't start children in turn.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FontRenderTest.*"});
        ASSERT_TRUE(child.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // A filter that matches nothing also exits with 0, so the count is checked too. A second
        // test in that suite would change this text.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

} // namespace
