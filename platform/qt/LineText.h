#pragma once
// Draws the one-line texts of the list boxes. Laying a line out through the
// text shaper is most of what drawing it costs; a line of printable ASCII
// whose neighbouring letters the font neither kerns nor joins is drawn from
// a table of glyphs and advances made once per font instead, to the same
// pixels. Every pair of letters is checked against the shaper the first time
// it is met; any other line is drawn by QPainter::drawText.

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace platform {

// Left-aligned and centred vertically in rect, cut at its edges (the caller
// clips), in the painter's font and pen.
void DrawLineText(QPainter& painter, const QRect& rect, const QString& text);

// For tests: how the last DrawLineText drew its line.
enum class TLineTextPath { Shaped, FromTable };
TLineTextPath LastLineTextPath();

} // namespace platform
