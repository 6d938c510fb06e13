#pragma once

#include "sound/wavefile.h"

#include <QString>

#include <memory>

// The program's own sound, heard instead of a wave file that is missing or
// cannot be read: a short two-note chime, made in code so that it is always
// there.
std::shared_ptr<const WaveData> DefaultSound();

// Writes the chime to `path` for a user who has chosen no sound yet, unless
// a file is there already: the user's own is never replaced. Returns what
// went wrong, for the user; empty when all is well.
QString WriteDefaultSoundFile(const QString &path);
