#pragma once

#include <QColor>
#include <QString>

// The tool's colour convention for what it tells the user.
inline const QColor SUCCESS_COLOR(0, 200, 0);
inline const QColor FAIL_COLOR(200, 0, 0);
inline const QColor WARNING_COLOR(255, 100, 0); // warnings and questions

// Coloured HTML fragments for log panes, the status bar and message boxes.
// Stateless: any thread may call it. The text is inserted unescaped, so callers
// pass "<", ">" and "&" already escaped when they mean them literally.
class Font
{
public:
    // "<font color=#rrggbb>text</font>"
    QString formatColor(const QString &text, const QColor &color = QColor(0, 0, 0)) const;
    // "<font color=#rrggbb size=N>text</font>", wrapped in "<b>…</b>" when bold.
    QString formatHtml(const QString &text, int size = 3, const QColor &color = QColor(0, 0, 0),
                       bool bold = false) const;
};
