#pragma once

#include "platform/lazylibrary.h"

// SDL 2, opened when the program first plays, records or converts a sound.
LazyLibrary &SdlLibrary();
