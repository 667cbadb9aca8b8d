#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <optional>

// Icon ids; each value is its own name.
inline constexpr char ICON_LOGO[] = "ICON_LOGO";
inline constexpr char ICON_HELP_FILE[] = "ICON_HELP_FILE";
inline constexpr char ICON_SELECT[] = "ICON_SELECT";
inline constexpr char ICON_LANGUAGE[] = "ICON_LANGUAGE";
inline constexpr char ICON_BLANK[] = "ICON_BLANK";

// The icon files shipped in res/image. GUI thread only (QIcon, QPixmap).
// A missing or unreadable file gives a null picture and is not reported.
class Icon
{
public:
    const QString icon_path = QStringLiteral("res/image");

    // "\" + icon_path + "\" + file name; "" for an id outside the table.
    QString getIconPath(const QString &id) const;
    // The path made absolute inside the program base folder (FunBase::getRealPath).
    QString getRealPath(const QString &path) const;

    // An empty QIcon for an id outside the table.
    QIcon getIcon(const QString &id) const;
    // No object for an id outside the table.
    std::optional<QPixmap> getPixMap(const QString &id) const;
    std::optional<QImage> getImage(const QString &id) const;

private:
    // The path as given when a file is there, else the one inside the base folder, else the
    // one in the installed data folder (ShippedFiles).
    QString findFile(const QString &id) const;
};
