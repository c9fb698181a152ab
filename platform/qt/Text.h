#pragma once
// Bridges between the document's 8-bit strings and Qt text, and the start-up
// reading of the user's decimal separator.

#include "platform/TextFormat.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace platform {

// Names in the file are 8-bit; Latin-1 maps every byte to one character and
// back, so a name survives a round trip through an edit unchanged.
inline QString ToText(const std::string& s) { return QString::fromLatin1(s.c_str()); }
inline std::string FromText(const QString& s) { return s.toLatin1().toStdString(); }
inline QStringList ToLines(const std::vector<std::string>& lines)
{
    QStringList out;
    out.reserve(qsizetype(lines.size()));
    for (const std::string& line : lines)
        out.append(ToText(line));
    return out;
}

// Numbers are ASCII apart from the separator, which is a single character of
// the user's locale.
inline std::string NumberText(const QString& s) { return s.toLatin1().toStdString(); }

inline void ReadDecimalSeparatorFromSystem()
{
    const QString point = QLocale::system().decimalPoint();
    const QChar c = point.size() == 1 ? point.at(0) : QChar('.');
    SetDecimalSeparator(c.unicode() < 128 ? char(c.unicode()) : '.');
}

} // namespace platform
