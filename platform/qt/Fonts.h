#pragma once
// The forms are laid out for an 11 px sans serif of Windows metrics; the
// usual Linux sans is about a fifth wider and clips their captions. This
// picks the closest font that keeps every caption inside its designed width.

#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;

namespace platform {

// Adds the Windows-metric fonts of the fonts-wine package when they are
// installed, then sets the chosen form font as the application font.
void InstallFormFont(QApplication& app);

// What the last InstallFormFont chose (empty before).
QString FormFontFamily();
int FormFontPixelSize();

// The first of families (in order, then the default sans serif) at the
// largest pixel size from 11 down that fits the designed captions. A font
// with bitmap strikes only is taken only at a device pixel ratio of 1: Qt
// draws its strikes unscaled on scaled screens.
QFont ChooseFormFont(const QStringList& families, qreal devicePixelRatio);

} // namespace platform
