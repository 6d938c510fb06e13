/*
 * Loads libpulse and its GLib main-loop library when they are first needed, and defines with C
 * linkage each libpulse function the program uses. Each one forwards to the symbol of the same
 * name in the loaded library. The microphone watcher calls LoadPulseLibraries before it makes any
 * of these calls.
 */
#include "desktop/pulselibrary.h"

#include "platform/lazylibrary.h"

#include <pulse/context.h>
#include <pulse/glib-mainloop.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>

namespace {

LazyLibrary &pulseLibrary()
{
    // This function-local static is built on the first call and shared by every forwarder. Asking
    // by the .so.0 name ties it to that interface version of the library.
    static LazyLibrary library("libpulse.so.0");
    return library;
}

LazyLibrary &pulseGlibLibrary()
{
    static LazyLibrary library("libpulse-mainloop-glib.so.0");
    return library;
}

} // namespace

bool LoadPulseLibraries(QString *error)
{
    // Both libraries are needed. The && means the GLib one is only tried once libpulse itself has
    // loaded.
    return pulseLibrary().load(error) && pulseGlibLibrary().load(error);
}

// The GLib main-loop functions come from their own library; every other function comes from
// libpulse.
#define PULSE_CALL(name) PARLOWEN_LAZY_CALL(pulseLibrary(), name)
#define PULSE_GLIB_CALL(name) PARLOWEN_LAZY_CALL(pulseGlibLibrary(), name)

// The libpulse functions the program calls.
extern "C" {

// The pulse headers above declare these same names, so a signature that drifts from them fails to
// build.
pa_glib_mainloop *pa_glib_mainloop_new(GMainContext *c) { return PULSE_GLIB_CALL(pa_glib_mainloop_new)(c); }
pa_mainloop_api *pa_glib_mainloop_get_api(pa_glib_mainloop *g) { return PULSE_GLIB_CALL(pa_glib_mainloop_get_api)(g); }
void pa_glib_mainloop_free(pa_glib_mainloop *g) { PULSE_GLIB_CALL(pa_glib_mainloop_free)(g); }

pa_context *pa_context_new(pa_mainloop_api *mainloop, const char *name)
{
    return PULSE_CALL(pa_context_new)(mainloop, name);
}
void pa_context_unref(pa_context *c) { PULSE_CALL(pa_context_unref)(c); }
int pa_context_connect(pa_context *c, const char *server, pa_context_flags_t flags, const pa_spawn_api *api)
{
    return PULSE_CALL(pa_context_connect)(c, server, flags, api);
}
void pa_context_disconnect(pa_context *c) { PULSE_CALL(pa_context_disconnect)(c); }
pa_context_state_t pa_context_get_state(const pa_context *c) { return PULSE_CALL(pa_context_get_state)(c); }
void pa_context_set_state_callback(pa_context *c, pa_context_notify_cb_t cb, void *userdata)
{
    PULSE_CALL(pa_context_set_state_callback)(c, cb, userdata);
}
void pa_context_set_subscribe_callback(pa_context *c, pa_context_subscribe_cb_t cb, void *userdata)
{
    PULSE_CALL(pa_context_set_subscribe_callback)(c, cb, userdata);
}
pa_operation *pa_context_subscribe(pa_context *c, pa_subscription_mask_t m, pa_context_success_cb_t cb,
                                   void *userdata)
{
    return PULSE_CALL(pa_context_subscribe)(c, m, cb, userdata);
}
pa_operation *pa_context_get_source_info_list(pa_context *c, pa_source_info_cb_t cb, void *userdata)
{
    return PULSE_CALL(pa_context_get_source_info_list)(c, cb, userdata);
}
pa_operation *pa_context_get_source_output_info_list(pa_context *c, pa_source_output_info_cb_t cb,
                                                     void *userdata)
{
    return PULSE_CALL(pa_context_get_source_output_info_list)(c, cb, userdata);
}
// The watcher uses this to drop its reference to operations whose completion it learns of through
// their callbacks.
void pa_operation_unref(pa_operation *o) { PULSE_CALL(pa_operation_unref)(o); }
const char *pa_proplist_gets(const pa_proplist *p, const char *key) { return PULSE_CALL(pa_proplist_gets)(p, key); }

} // extern "C"
