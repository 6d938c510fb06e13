#pragma once

#include "platform/lazylibrary.h"

// libespeak-ng, opened when the program first speaks or lists its voices.
LazyLibrary &EspeakLibrary();
