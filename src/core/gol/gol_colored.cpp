#include "gol/gol.h"

#include "res/Font.h"

#include <QColor>
#include <QString>

// Apart from gol.cpp so that a program using only the text lookup (the command-line runner)
// does not link Qt GUI for QColor.
namespace gol {

QString colored(const QString &plain, const QColor &color)
{
    return font->formatColor(plain, color);
}

} // namespace gol
