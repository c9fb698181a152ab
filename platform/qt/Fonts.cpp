/*
 * Picks the form font by measuring a fixed set of captions against their designed widths.
 * InstallFormFont registers the font files, asks ChooseFormFont for a font, applies it to the
 * application and stores its family and pixel size in two globals that the getters read.
 * ChooseFormFont tries sizes within a family before moving on, so an earlier family at 8 px wins
 * over a later one at 11 px.
 */
#include "platform/qt/Fonts.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>

#include <algorithm>

namespace platform {

namespace {

const QString kFontDir = QStringLiteral("/usr/share/wine/fonts/");
constexpr int kDesignPixelSize = 11;
constexpr int kSmallestPixelSize = 8;

struct Caption {
    const char* text;
    int width;
};

// The tightest captions of the forms with their designed label widths.
constexpr Caption kCaptions[] = {
    {"Approximation object:", 101}, {"Template number:", 85}, {"Base object:", 59},
    {"Route object:", 64},          {"3D Objects:", 56},      {"Objects", 36},
    {"Heading:", 43},               {"Template", 44},         {"Object :", 37},
    {"Count:", 31},                 {"Type:", 27},            {"Name:", 31},
    {"X:", 10},                     {"Z:", 10},
};

QString g_family;
int g_pixelSize = 0;

// A single caption that is too wide rejects the size; one exactly as wide as its label still fits.
bool Fits(const QFont& font)
{
    const QFontMetrics metrics(font);
    return std::all_of(std::begin(kCaptions), std::end(kCaptions), [&](const Caption& c) {
        return metrics.horizontalAdvance(QString::fromLatin1(c.text)) <= c.width;
    });
}

// The requested family itself, not whatever fontconfig substitutes for it.
bool Resolves(const QFont& font, const QString& family)
{
    return QFontInfo(font).family().compare(family, Qt::CaseInsensitive) == 0;
}

// With screens at 1.0 and 1.5 this gives 1.5, so one scaled screen is enough to rule out
// bitmap-only families.
qreal LargestDevicePixelRatio()
{
    qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    for (const QScreen* screen : QGuiApplication::screens())
        ratio = std::max(ratio, screen->devicePixelRatio());
    return ratio;
}

// Only successful loads are remembered, so a file that is absent or fails to load is tried again
// on the next call.
void AddFontFile(const QString& name)
{
    static QStringList added;
    const QString path = kFontDir + name;
    if (added.contains(path) || !QFile::exists(path))
        return;
    if (QFontDatabase::addApplicationFont(path) >= 0)
        added.append(path);
}

} // namespace

QFont ChooseFormFont(const QStringList& families, qreal devicePixelRatio)
{
    for (const QString& family : families) {
        if (!QFontDatabase::isScalable(family) && devicePixelRatio != 1.0)
            continue;
        for (int px = kDesignPixelSize; px >= kSmallestPixelSize; --px) {
            QFont font(family);
            font.setPixelSize(px);
            // A substituted family ends the search through its sizes, and the next family is
            // tried.
            if (!Resolves(font, family))
                break;
            if (Fits(font))
                return font;
        }
    }
    QFont fallback(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    fallback.setStyleHint(QFont::SansSerif);
    // If no size fits, the loop runs out and the fallback stays at 8 px.
    for (int px = kDesignPixelSize; px >= kSmallestPixelSize; --px) {
        fallback.setPixelSize(px);
        if (Fits(fallback))
            break;
    }
    return fallback;
}

void InstallFormFont(QApplication& app)
{
    // Registration comes before the choice, which can only match families the font database
    // already knows.
    AddFontFile(QStringLiteral("ms_sans_serif.ttf"));
    AddFontFile(QStringLiteral("tahoma.ttf"));
    const QFont font = ChooseFormFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma")},
                                      LargestDevicePixelRatio());
    app.setFont(font);
    g_family = QFontInfo(font).family();
    g_pixelSize = font.pixelSize();
}

QString FormFontFamily()
{
    return g_family;
}

int FormFontPixelSize()
{
    return g_pixelSize;
}

} // namespace platform
