/*
 * Defines the shared context pointers, each null until set, and text(), which looks a key up
 * through language and so needs language set first.
 */
#include "gol/gol.h"

#include "language/LanguageControl.h"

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

} // namespace gol
