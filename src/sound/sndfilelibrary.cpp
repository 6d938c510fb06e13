#include "sound/sndfilelibrary.h"

#include <sndfile.h>

LazyLibrary &SndfileLibrary()
{
    // Built on first use and shared by every wrapper below.
    static LazyLibrary library("libsndfile.so.1");
    return library;
}

#define SNDFILE_CALL(name) PARLOWEN_LAZY_CALL(SndfileLibrary(), name)

// The libsndfile functions the program calls, most of them through its C++
// wrapper.
extern "C" {

// The table of virtual I/O callbacks and user_data are handed on as they are, so libsndfile calls
// back into the caller's own reader.
SNDFILE *sf_open_virtual(SF_VIRTUAL_IO *sfvirtual, int mode, SF_INFO *sfinfo, void *user_data)
{
    return SNDFILE_CALL(sf_open_virtual)(sfvirtual, mode, sfinfo, user_data);
}
int sf_close(SNDFILE *sndfile) { return SNDFILE_CALL(sf_close)(sndfile); }
int sf_error(SNDFILE *sndfile) { return SNDFILE_CALL(sf_error)(sndfile); }
const char *sf_strerror(SNDFILE *sndfile) { return SNDFILE_CALL(sf_strerror)(sndfile); }
int sf_command(SNDFILE *sndfile, int command, void *data, int datasize)
{
    return SNDFILE_CALL(sf_command)(sndfile, command, data, datasize);
}
const char *sf_get_string(SNDFILE *sndfile, int str_type) { return SNDFILE_CALL(sf_get_string)(sndfile, str_type); }
int sf_set_string(SNDFILE *sndfile, int str_type, const char *str)
{
    return SNDFILE_CALL(sf_set_string)(sndfile, str_type, str);
}
// Counts are frames, not samples: for stereo, 10 frames fill 20 floats.
sf_count_t sf_readf_float(SNDFILE *sndfile, float *ptr, sf_count_t frames)
{
    return SNDFILE_CALL(sf_readf_float)(sndfile, ptr, frames);
}
sf_count_t sf_writef_float(SNDFILE *sndfile, const float *ptr, sf_count_t frames)
{
    return SNDFILE_CALL(sf_writef_float)(sndfile, ptr, frames);
}

} // extern "C"
