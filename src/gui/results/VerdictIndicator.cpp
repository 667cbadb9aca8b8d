/*
 * A label of fixed minimum size that shows the last verdict. showVerdict stores a copy and
 * clearVerdict empties it; both redraw through reflashView. reflashView builds rich text and a
 * stylesheet for the verdict's kind from VerdictTexts. With no verdict stored it shows an empty
 * dashed frame.
 */
#include "VerdictIndicator.h"

#include "VerdictTexts.h"

VerdictIndicator::VerdictIndicator(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("verdictIndicator"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMinimumSize(220, 110);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSize(11);
    setFont(f);
    // Starts empty, which also applies the dashed-frame style.
    clearVerdict();
}

void VerdictIndicator::showVerdict(const Verdict &verdict)
{
    shown = verdict;
    reflashView();
}

void VerdictIndicator::clearVerdict()
{
    shown.reset();
    reflashView();
}

void VerdictIndicator::reflashView()
{
    // Every stylesheet here selects on the object name set in the constructor; renaming it drops
    // the styling.
    if (!shown) {
        setText(QString());
        setStyleSheet(
            QStringLiteral("QLabel#verdictIndicator { border: 2px dashed rgb(190,190,190);"
                           " border-radius: 8px; }"));
        return;
    }
    // Texts are HTML-escaped because the label renders them as rich text.
    QString html = QStringLiteral("<div style='font-size:40pt; font-weight:bold;'>%1</div>")
                       .arg(VerdictTexts::kindText(shown->kind).toHtmlEscaped());
    // Only a Fail adds the failed limit and, when present, its detail; other kinds show the large
    // kind text alone.
    if (shown->kind == Verdict::Kind::Fail) {
        html += QStringLiteral("<div style='font-size:12pt; font-weight:bold;'>%1</div>")
                    .arg(VerdictTexts::limitText(shown->failed_limit).toHtmlEscaped());
        if (!shown->detail.isEmpty()) {
            html += QStringLiteral("<div style='font-size:10pt;'>%1</div>")
                        .arg(shown->detail.toHtmlEscaped());
        }
    }
    setText(html);
    // The kind's color becomes the background, with white text on top.
    const QColor c = VerdictTexts::color(shown->kind);
    setStyleSheet(QStringLiteral("QLabel#verdictIndicator { color: white; background-color: "
                                 "rgb(%1,%2,%3); border-radius: 8px; padding: 6px; }")
                      .arg(c.red())
                      .arg(c.green())
                      .arg(c.blue()));
}
