/*
 * Fills and shows the about box; show fetches every text again, so the box is in the language
 * current at that moment.
 */
#include "about/AboutDlg.h"

#include "config/SettingsLocation.h"
#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "res/Font.h"
#include "res/Icon.h"
#include "version/Version.h"

#include <QDir>

namespace {

// Where the settings live, which moves to the user's configuration folder when the working
// folder cannot be written.
QString settingsFileLine()
{
    // HTML-escaped because the label shows rich text.
    return gol::language->getStr(view_str::CFG_FILE_STR) + QStringLiteral(": ") +
           QDir::toNativeSeparators(SettingsLocation::current().absoluteFilePath()).toHtmlEscaped();
}

} // namespace

AboutDlg::AboutDlg(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setMaximumSize(600, 40);
    connect(okButton, &QPushButton::clicked, this, &AboutDlg::close);
}

void AboutDlg::show()
{
    // Set before QDialog::show, since a change of modality while the dialog is visible does not
    // take effect.
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(gol::icon->getIcon(ICON_LOGO));
    setWindowTitle(gol::language->getStr(view_str::SEE_ABORT_STR) + QLatin1Char(' ') +
                   gol::version->name);
    // An icon without a pixmap leaves the logo empty.
    logoLabel->setPixmap(gol::icon->getPixMap(ICON_LOGO).value_or(QPixmap()));
    imageLabel->setTextFormat(Qt::RichText);
    imageLabel->setText(gol::font->formatHtml(gol::version->tool_name, 5, QColor(0, 0, 255), true) +
                        QStringLiteral("<br><br>") + gol::language->getStr(view_str::COPYRIGHT) +
                        QStringLiteral("<br><br>") + gol::language->getStr(view_str::RELEASE_DATE) +
                        QStringLiteral(": ") + gol::version->tool_build_time +
                        QStringLiteral("<br><br>") + settingsFileLine());
    okButton->setText(gol::language->getStr(view_str::OK_STR));
    // QWidget::show is not virtual, so only a call through an AboutDlg fills the box.
    QDialog::show();
}
