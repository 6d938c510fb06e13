/*
 * Defines the espeak-ng functions the program calls as plain C functions under the library's own
 * names and signatures. Each one forwards its arguments and its result to the function of the same
 * name, reached through EspeakLibrary() with the ESPEAK_CALL macro. Callers load EspeakLibrary()
 * before calling any of them.
 */
#include "speech/espeaklibrary.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

LazyLibrary &EspeakLibrary()
{
    // A function-local static: it is built on the first call, thread-safely, and every wrapper and
    // every load() shares this one instance.
    static LazyLibrary library("libespeak-ng.so.1");
    return library;
}

// Shortens each wrapper below to the function's name; all of them reach the one library object.
#define ESPEAK_CALL(name) PARLOWEN_LAZY_CALL(EspeakLibrary(), name)

// The espeak-ng functions the program calls.
extern "C" {

// Each wrapper has the signature the espeak-ng headers declare, so calls elsewhere resolve to
// these definitions.
void espeak_ng_InitializePath(const char *path) { ESPEAK_CALL(espeak_ng_InitializePath)(path); }
espeak_ng_STATUS espeak_ng_Initialize(espeak_ng_ERROR_CONTEXT *context)
{
    return ESPEAK_CALL(espeak_ng_Initialize)(context);
}
espeak_ng_STATUS espeak_ng_InitializeOutput(espeak_ng_OUTPUT_MODE output_mode, int buffer_length, const char *device)
{
    return ESPEAK_CALL(espeak_ng_InitializeOutput)(output_mode, buffer_length, device);
}
void espeak_ng_ClearErrorContext(espeak_ng_ERROR_CONTEXT *context) { ESPEAK_CALL(espeak_ng_ClearErrorContext)(context); }
void espeak_ng_GetStatusCodeMessage(espeak_ng_STATUS status, char *buffer, size_t length)
{
    ESPEAK_CALL(espeak_ng_GetStatusCodeMessage)(status, buffer, length);
}
void espeak_ng_PrintStatusCodeMessage(espeak_ng_STATUS status, FILE *out, espeak_ng_ERROR_CONTEXT context)
{
    ESPEAK_CALL(espeak_ng_PrintStatusCodeMessage)(status, out, context);
}
void espeak_SetSynthCallback(t_espeak_callback *SynthCallback) { ESPEAK_CALL(espeak_SetSynthCallback)(SynthCallback); }
const espeak_VOICE **espeak_ListVoices(espeak_VOICE *voice_spec) { return ESPEAK_CALL(espeak_ListVoices)(voice_spec); }
espeak_ng_STATUS espeak_ng_SetVoiceByName(const char *name) { return ESPEAK_CALL(espeak_ng_SetVoiceByName)(name); }
espeak_ng_STATUS espeak_ng_SetParameter(espeak_PARAMETER parameter, int value, int relative)
{
    return ESPEAK_CALL(espeak_ng_SetParameter)(parameter, value, relative);
}
espeak_ng_STATUS espeak_ng_Synthesize(const void *text, size_t size, unsigned int position,
                                      espeak_POSITION_TYPE position_type, unsigned int end_position,
                                      unsigned int flags, unsigned int *unique_identifier, void *user_data)
{
    return ESPEAK_CALL(espeak_ng_Synthesize)(text, size, position, position_type, end_position, flags,
                                             unique_identifier, user_data);
}
int espeak_ng_GetSampleRate(void) { return ESPEAK_CALL(espeak_ng_GetSampleRate)(); }

} // extern "C"
