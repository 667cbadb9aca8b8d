#include "rf_test/OpenFailureText.h"

#include "gol/gol.h"
#include "language/view_str.h"
#include "res/Font.h"
#include "res/ShippedFiles.h"

#include "RfToolVersion.h"

OpenFailureText::OpenFailureText(const HidOpenError &error, bool found) : error(error), found(found)
{}

bool OpenFailureText::permissionDenied() const
{
    return error.kind == HidOpenError::Kind::permission_denied;
}

QString OpenFailureText::boxText() const
{
    if (permissionDenied()) {
        return gol::text(view_str::USB_OPEN_PERMISSION_STR);
    }
    return gol::text(found ? view_str::USB_OPEN_FAIL_STR : view_str::NO_SEL_USB_DEV_STR);
}

QString OpenFailureText::boxInformative() const
{
    if (!permissionDenied()) {
        return QString();
    }
    return gol::text(view_str::USB_PERMISSION_FIX_STR) + QLatin1Char('\n') + ruleInstallCommand();
}

QString OpenFailureText::logEntry() const
{
    if (!permissionDenied()) {
        return QString();
    }
    QString message = gol::text(view_str::USB_OPEN_PERMISSION_STR);
    if (!error.detail.isEmpty()) {
        message += QStringLiteral(" (") + error.detail + QLatin1Char(')');
    }
    return gol::colored(message.toHtmlEscaped(), FAIL_COLOR) + QStringLiteral("<br>") +
           gol::text(view_str::USB_PERMISSION_FIX_STR).toHtmlEscaped() + QStringLiteral("<br>") +
           ruleInstallCommand().toHtmlEscaped();
}

QString OpenFailureText::ruleInstallCommand()
{
    const QString rule =
        ShippedFiles::locate(QStringLiteral("res/udev/") + QLatin1String(RFTOOL_UDEV_RULE_FILE));
    // Single quotes keep any path intact in the shell; a quote inside is closed and escaped.
    QString quoted = rule;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QStringLiteral("sudo install -m 644 '") + quoted +
           QStringLiteral("' /etc/udev/rules.d/ && sudo udevadm control --reload-rules && "
                          "sudo udevadm trigger");
}
