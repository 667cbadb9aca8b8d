#include "gol/gol.h"

#include "config/FaceConfig.h"
#include "config/SettingsLocation.h"
#include "fun/Fun.h"
#include "gol/AppLanguage.h"
#include "language/LanguageControl.h"
#include "res/Font.h"
#include "res/Icon.h"
#include "version/Version.h"

#include <QApplication>

namespace gol {

// Runs on the GUI thread before the main window and any other thread exist (once in the
// program). The objects live until the process ends.
void init(QApplication *app)
{
    main_app = app;
    main_dlg = nullptr;
    // Tests initialise once per case: the objects of an earlier call go first.
    delete version;
    delete icon;
    delete face_cfg;
    delete language;
    delete fun;
    delete font;

    version = new Version();
    icon = new Icon();

    // The start-up settings file sits in the working directory, or in the user's configuration
    // folder when that directory cannot be written. Its absence is normal on a first run:
    // every setting then keeps its default.
    const SettingsLocation settings = SettingsLocation::current();
    settings.makeFolder();
    face_cfg = new FaceConfig();
    face_cfg->loadConfig(settings.filePath());

    language = new LanguageControl(face_cfg->getIntCfg(FACE_I_LANGUAGE).value_or(LGM_CN));
    AppLanguage::apply(*main_app, *language);

    fun = new Fun();
    font = new Font();
}

} // namespace gol
