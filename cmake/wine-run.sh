#!/bin/sh
# Runs a Windows program under Wine, quietly: the emulator of the MinGW-w64 cross-build.
# WINE names the Wine program (default: Debian wine64's, which has no /usr/bin entry).
WINEDEBUG=${WINEDEBUG:--all}
export WINEDEBUG
exec "${WINE:-/usr/lib/wine/wine64}" "$@"
