#include "platform/qt/LineText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace platform {

namespace {

constexpr char16_t kFirst = 32, kLast = 126; // printable ASCII
constexpr int kSpan = kLast - kFirst + 1;

struct TFontTable {
    QFont font; // resolved for the device
    QRawFont raw;
    std::array<quint32, kSpan> glyph {}; // 0: the font lacks it
    // How far the shaper moves from a letter to the next one (its advance,
    // kerned); NaN until a line has shown it.
    std::array<float, kSpan * kSpan> steps;
    qreal ascent = 0;
    qreal height = 0;

    TFontTable() { steps.fill(std::numeric_limits<float>::quiet_NaN()); }
    float& Step(char16_t a, char16_t b) { return steps[size_t((a - kFirst) * kSpan + (b - kFirst))]; }
};

TLineTextPath g_lastPath = TLineTextPath::Shaped;

TFontTable& TableFor(const QFont& font, const QPaintDevice* device)
{
    // The lines of a list come one after another in one font: the last
    // table is tried before the font's key is made.
    // Fonts and glyphs must not be freed after the application object is
    // gone, so the tables stay for the life of the process.
    static auto* lastFont = new QFont;
    static int lastDpi = -1;
    static TFontTable* last = nullptr;
    const int dpi = device ? device->logicalDpiY() : 0;
    if (last && dpi == lastDpi && font == *lastFont)
        return *last;
    static auto* tables = new QHash<QString, std::shared_ptr<TFontTable>>;
    const QString key = font.key() + QLatin1Char('@') + QString::number(dpi);
    std::shared_ptr<TFontTable>& table = (*tables)[key];
    if (!table) {
        table = std::make_shared<TFontTable>();
        table->font = device ? QFont(font, device) : font;
        table->raw = QRawFont::fromFont(table->font);
        const QFontMetricsF metrics(table->font);
        table->ascent = metrics.ascent();
        table->height = metrics.height();
        if (table->raw.isValid()) {
            for (char16_t c = kFirst; c <= kLast; ++c) {
                const QList<quint32> glyphs = table->raw.glyphIndexesForString(QString(QChar(c)));
                if (glyphs.size() != 1 || glyphs[0] == 0)
                    continue;
                table->glyph[size_t(c - kFirst)] = glyphs[0];
            }
        }
    }
    *lastFont = font;
    lastDpi = dpi;
    last = table.get();
    return *table;
}

bool InTable(const TFontTable& table, const QString& text)
{
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < kFirst || c > kLast || table.glyph[size_t(c - kFirst)] == 0)
            return false;
    }
    return true;
}

// Lays text out through the shaper and learns from it how far it moves
// between each pair of letters. A line whose glyphs the shaper joined or
// replaced teaches nothing; its pairs are asked again next time.
void ShapeAndLearn(TFontTable& table, const QString& text, QTextLayout& layout)
{
    layout.setCacheEnabled(true);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1)
        return;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    if (glyphs.size() != text.size() || positions.size() != text.size())
        return;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (glyphs[i] != table.glyph[size_t(text[i].unicode() - kFirst)] || positions[i].y() != positions[0].y())
            return;
    for (qsizetype i = 1; i < text.size(); ++i)
        table.Step(text[i - 1].unicode(), text[i].unicode()) = float(positions[i].x() - positions[i - 1].x());
}

} // namespace

void DrawLineText(QPainter& painter, const QRect& rect, const QString& text)
{
    if (text.isEmpty()) { // drawText would draw nothing either
        g_lastPath = TLineTextPath::FromTable;
        return;
    }
    const QPaintDevice* device = painter.device();
    const bool plain = painter.transform().type() <= QTransform::TxTranslate && device
        && device->devicePixelRatioF() == 1.0;
    if (!plain) {
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        g_lastPath = TLineTextPath::Shaped;
        return;
    }
    TFontTable& table = TableFor(painter.font(), device);
    const bool outside = !table.raw.isValid() || !InTable(table, text);
    bool unknown = false;
    for (qsizetype i = 1; i < text.size() && !outside && !unknown; ++i)
        unknown = std::isnan(table.Step(text[i - 1].unicode(), text[i].unicode()));
    g_lastPath = TLineTextPath::Shaped;
    if (outside) {
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        return;
    }
    if (unknown) {
        // Shaped once to learn its pairs, and drawn from that layout as
        // drawText would draw it.
        QTextLayout layout(text, table.font, device);
        ShapeAndLearn(table, text, layout);
        const QTextLine line = layout.lineAt(0);
        layout.draw(&painter, QPointF(rect.left(), rect.top() + (rect.height() - line.height()) / 2));
        return;
    }
    static std::vector<quint32> glyphs;
    static std::vector<QPointF> positions;
    glyphs.resize(size_t(text.size()));
    positions.resize(size_t(text.size()));
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0)
            x += table.Step(text[i - 1].unicode(), text[i].unicode());
        glyphs[size_t(i)] = table.glyph[size_t(text[i].unicode() - kFirst)];
        positions[size_t(i)] = QPointF(x, 0);
    }
    QGlyphRun run;
    run.setRawFont(table.raw);
    run.setRawData(glyphs.data(), positions.data(), int(text.size()));
    // Where drawText puts the baseline of a line centred in rect.
    const qreal baseline = rect.top() + (rect.height() - table.height) / 2 + table.ascent;
    painter.drawGlyphRun(QPointF(rect.left(), baseline), run);
    g_lastPath = TLineTextPath::FromTable;
}

TLineTextPath LastLineTextPath() { return g_lastPath; }

} // namespace platform
