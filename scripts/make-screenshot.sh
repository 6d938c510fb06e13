#!/usr/bin/env bash
# Renders the README's pictures: the main window into docs/screenshot.png,
# the event editor after speaking a reminder into docs/editor.png, the tray
# icon's menu into docs/traymenu.png and again with its "Pause for" submenu
# open into docs/pausemenu.png, and the Preferences dialog's working hours
# and Holds pages into docs/workinghours.png and docs/holds.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target parlowen_screenshot
build/scripts/screenshot/parlowen_screenshot docs/screenshot.png docs/editor.png
build/scripts/screenshot/parlowen_screenshot --tray-menu docs/traymenu.png
build/scripts/screenshot/parlowen_screenshot --pause-menu docs/pausemenu.png
build/scripts/screenshot/parlowen_screenshot --working-hours docs/workinghours.png
build/scripts/screenshot/parlowen_screenshot --holds docs/holds.png
echo "wrote docs/screenshot.png, docs/editor.png, docs/traymenu.png, docs/pausemenu.png, docs/workinghours.png and docs/holds.png"
