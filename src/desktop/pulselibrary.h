#pragma once

#include <QString>

// libpulse and its GLib main loop, opened when the microphone watcher first
// looks at the sound server: after the main window is up.
bool LoadPulseLibraries(QString *error);
