#include "gol/gol.h"

namespace gol {

QApplication *main_app = nullptr;
MainDlg *main_dlg = nullptr;
Version *version = nullptr;
Icon *icon = nullptr;
FaceConfig *face_cfg = nullptr;
LanguageControl *language = nullptr;
Fun *fun = nullptr;
Font *font = nullptr;

} // namespace gol
