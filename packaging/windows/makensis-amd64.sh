#!/bin/sh
# makensis making a 64-bit installer for the 64-bit program (NSIS makes 32-bit ones unless
# told); the Target command has to come before every command of the script.
exec makensis "-XTarget amd64-unicode" "$@"
