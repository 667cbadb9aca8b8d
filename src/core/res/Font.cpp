#include "res/Font.h"

// Built by concatenation rather than QString::arg so that a "%1" inside the
// text stays as it is.
QString Font::formatColor(const QString &text, const QColor &color) const
{
    return QLatin1String("<font color=") + color.name() + QLatin1Char('>') + text +
           QLatin1String("</font>");
}

QString Font::formatHtml(const QString &text, int size, const QColor &color, bool bold) const
{
    const QString fragment = QLatin1String("<font color=") + color.name() +
                             QLatin1String(" size=") + QString::number(size) + QLatin1Char('>') +
                             text + QLatin1String("</font>");
    return bold ? QLatin1String("<b>") + fragment + QLatin1String("</b>") : fragment;
}
