/*
 * Gives each SDL function the program calls a C-linkage body of its own, with SDL's name and
 * signature, that forwards its arguments unchanged through PARLOWEN_LAZY_CALL to the library
 * returned by SdlLibrary() and returns what that call returns. All the wrappers share that one
 * library object.
 */
#include "sound/sdllibrary.h"

#include <SDL.h>

LazyLibrary &SdlLibrary()
{
    // A function-local static: it is built on the first call, under the language's thread-safe
    // initialisation, and every wrapper below reaches this same instance.
    static LazyLibrary library("libSDL2-2.0.so.0");
    return library;
}

// Takes the bare function name as a token, so the same name serves both as the symbol looked up
// and as the function whose type the call uses.
#define SDL_CALL(name) PARLOWEN_LAZY_CALL(SdlLibrary(), name)

// The SDL functions the program calls.
extern "C" {

// Each signature has to match the declaration in SDL.h exactly, because a C-linkage function with
// the same name and a different type does not compile against that header.
int SDL_InitSubSystem(Uint32 flags) { return SDL_CALL(SDL_InitSubSystem)(flags); }
void SDL_QuitSubSystem(Uint32 flags) { SDL_CALL(SDL_QuitSubSystem)(flags); }
const char *SDL_GetCurrentAudioDriver(void) { return SDL_CALL(SDL_GetCurrentAudioDriver)(); }
const char *SDL_GetError(void) { return SDL_CALL(SDL_GetError)(); }
void SDL_TLSCleanup(void) { SDL_CALL(SDL_TLSCleanup)(); }

const char *SDL_GetHint(const char *name) { return SDL_CALL(SDL_GetHint)(name); }
SDL_bool SDL_ResetHint(const char *name) { return SDL_CALL(SDL_ResetHint)(name); }
SDL_bool SDL_SetHint(const char *name, const char *value) { return SDL_CALL(SDL_SetHint)(name, value); }

// The desired and obtained specs are passed through as pointers, so SDL writes the obtained spec
// straight into the caller's struct.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char *device, int iscapture, const SDL_AudioSpec *desired,
                                      SDL_AudioSpec *obtained, int allowed_changes)
{
    return SDL_CALL(SDL_OpenAudioDevice)(device, iscapture, desired, obtained, allowed_changes);
}
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) { SDL_CALL(SDL_PauseAudioDevice)(dev, pause_on); }
int SDL_QueueAudio(SDL_AudioDeviceID dev, const void *data, Uint32 len)
{
    return SDL_CALL(SDL_QueueAudio)(dev, data, len);
}
Uint32 SDL_GetQueuedAudioSize(SDL_AudioDeviceID dev) { return SDL_CALL(SDL_GetQueuedAudioSize)(dev); }
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev) { SDL_CALL(SDL_CloseAudioDevice)(dev); }

SDL_AudioStream *SDL_NewAudioStream(const SDL_AudioFormat src_format, const Uint8 src_channels, const int src_rate,
                                    const SDL_AudioFormat dst_format, const Uint8 dst_channels, const int dst_rate)
{
    return SDL_CALL(SDL_NewAudioStream)(src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate);
}
void SDL_FreeAudioStream(SDL_AudioStream *stream) { SDL_CALL(SDL_FreeAudioStream)(stream); }
int SDL_AudioStreamPut(SDL_AudioStream *stream, const void *buf, int len)
{
    return SDL_CALL(SDL_AudioStreamPut)(stream, buf, len);
}
int SDL_AudioStreamAvailable(SDL_AudioStream *stream) { return SDL_CALL(SDL_AudioStreamAvailable)(stream); }
int SDL_AudioStreamGet(SDL_AudioStream *stream, void *buf, int len)
{
    return SDL_CALL(SDL_AudioStreamGet)(stream, buf, len);
}

} // extern "C"
