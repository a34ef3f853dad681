#!/usr/bin/env bash
# Qt is reached only through platform/: the program's own folders name no Qt header, type,
# macro or function, so that another back end of the controls can stand in for Qt's. Every
# line that does is listed as FILE:LINE.
# Usage: toolkit-seam.sh SOURCE_FOLDER
set -uo pipefail
cd "$1" || exit 1
folders=(app timing log assets)
# A Qt header; a Qt class (QString, QIODevice), the Qt namespace, a Qt macro (Q_OBJECT,
# QT_VERSION) or one of Qt's global functions and integer types (qDebug(), qsizetype, quint8).
pattern='#[[:space:]]*include[[:space:]]*[<"](Q|q[a-z0-9_]*\.h)'
pattern+='|(^|[^A-Za-z0-9_])(Q[A-Z]+[a-z]|Qt::|Q_[A-Z]|QT_[A-Z]|q[A-Z][A-Za-z0-9]*[[:space:]]*\('
pattern+='|qsizetype|qreal|qu?int(8|16|32|64|ptr)?([^A-Za-z0-9_]|$))'
found=$(grep -rnE --include='*.cpp' --include='*.h' "$pattern" "${folders[@]}")
case $? in
  0)
    echo "FAILED: Qt outside platform/ (${folders[*]} must reach it through platform/):"
    echo "$found"
    exit 1
    ;;
  1) echo "ok: ${folders[*]} use no Qt" ;;
  *)
    echo "FAILED: cannot read ${folders[*]} in $PWD"
    exit 1
    ;;
esac
