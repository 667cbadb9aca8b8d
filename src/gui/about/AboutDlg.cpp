#include "about/AboutDlg.h"

#include "gol/gol.h"
#include "language/LanguageControl.h"
#include "language/view_str.h"
#include "res/Font.h"
#include "res/Icon.h"
#include "ui_about.h"
#include "version/Version.h"

namespace {

QString text(const char *key)
{
    return gol::language->getStr(QString::fromLatin1(key));
}

} // namespace

AboutDlg::AboutDlg(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui_about>())
{
    ui->setupUi(this);
    setMaximumSize(600, 40);
    connect(ui->okButton, &QPushButton::clicked, this, &AboutDlg::close);
}

AboutDlg::~AboutDlg() = default;

void AboutDlg::show()
{
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(gol::icon->getIcon(QString::fromLatin1(ICON_LOGO)));
    setWindowTitle(text(view_str::SEE_ABORT_STR) + QLatin1Char(' ') + gol::version->name);
    ui->logoLabel->setPixmap(
        gol::icon->getPixMap(QString::fromLatin1(ICON_LOGO)).value_or(QPixmap()));
    ui->imageLabel->setTextFormat(Qt::RichText);
    ui->imageLabel->setText(
        gol::font->formatHtml(gol::version->tool_name, 5, QColor(0, 0, 255), true) +
        QStringLiteral("<br><br>") + text(view_str::COPYRIGHT) + QStringLiteral("<br><br>") +
        text(view_str::RELEASE_DATE) + QStringLiteral(": ") + gol::version->tool_build_time);
    ui->okButton->setText(text(view_str::OK_STR));
    QDialog::show();
}
