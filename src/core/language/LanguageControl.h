#pragma once

#include <QString>

#include <atomic>

inline constexpr int LGM_CN = 0;
inline constexpr int LGM_EN = 1;

// Text lookup by view_str key in the current language. The tables are constant
// and the model is atomic, so test threads may look texts up while the GUI
// thread switches the language; a lookup sees the old or the new model.
class LanguageControl
{
public:
    explicit LanguageControl(int model = LGM_CN);

    // True when the model changed; false, with nothing changed, when it is the same.
    bool setModel(int model);
    int getModel() const;
    bool isChineseModel() const;
    bool isEnglishModel() const;

    // A negative model means the current one; 1 is English, any other Chinese.
    // A key the table lacks gives the empty text.
    QString getStr(const QString &key, int model = -1) const;
    QString getChineseStr(const QString &key) const;
    QString getEnglishStr(const QString &key) const;

    // The application style sheet that relabels the standard message-box
    // buttons in the current language.
    QString getLanguageMegBoxType() const;

private:
    std::atomic<int> language_model;
};
