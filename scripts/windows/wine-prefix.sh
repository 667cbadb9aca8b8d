#!/usr/bin/env bash
# Makes the Wine prefix $WINEPREFIX look like the Windows PC the tool meets: sets it up, and
# gives the fonts every Windows installation has their names. Wine has no Times New Roman
# (the forms' font); for that name it falls back to a font whose line height is several times
# its text's, and boxes sized from that height draw giant text.
set -euo pipefail
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Times New Roman' /t REG_SZ \
  /d 'Liberation Serif' /f >/dev/null 2>&1
# Qt's offscreen platform (the tests') reads fonts from one folder, without fontconfig:
# wine-run.sh points it at these.
mkdir -p "$WINEPREFIX/test-fonts"
for font in /usr/share/fonts/truetype/{liberation,wqy,dejavu}/*; do
  [ -f "$font" ] && ln -sf "$font" "$WINEPREFIX/test-fonts/"
done
