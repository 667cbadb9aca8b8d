#include "gol/gol.h"

#include "language/LanguageControl.h"
#include "res/Font.h"

#include <QColor>
#include <QString>

namespace gol {

QApplication *main_app = nullptr;
MainDlg *main_dlg = nullptr;
Version *version = nullptr;
Icon *icon = nullptr;
FaceConfig *face_cfg = nullptr;
LanguageControl *language = nullptr;
Fun *fun = nullptr;
Font *font = nullptr;

QString text(const char *key)
{
    return language->getStr(QString::fromLatin1(key));
}

QString colored(const QString &plain, const QColor &color)
{
    return font->formatColor(plain, color);
}

} // namespace gol
