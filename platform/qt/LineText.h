#pragma once
// Draws the one-line texts of the list boxes. Laying a line out through the
// text shaper is most of what drawing it costs; a line of printable ASCII is
// drawn instead from a table made per font of the glyph of each letter and
// of the step from each letter to the next (its advance, kerned), to the
// same pixels. A step is learnt from the shaper the first time its pair of
// letters is met; a line the shaper lays out otherwise (letters joined into
// one glyph, say) teaches nothing, and like any other line is shaped.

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
