#pragma once

#include "platform/lazylibrary.h"

// libsndfile and its codecs, opened when the program first reads or writes a
// sound file.
LazyLibrary &SndfileLibrary();
