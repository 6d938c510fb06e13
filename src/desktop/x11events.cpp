/*
 * Wraps the xcb calls that turn names into atoms and that add or take back event selections on a
 * window, each waiting for the server's reply. The connection holds one event mask per window for
 * all its users, so SelectEvents reads that mask and ORs in only the missing bits. It returns
 * those bits so that DeselectEvents later clears just them, and leaves what others asked for.
 */
#include "desktop/x11events.h"

#include <xcb/xcb.h>

#include <cstring>

namespace X11Events {

Atom InternAtom(xcb_connection_t *connection, const char *name)
{
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : Atom(XCB_ATOM_NONE);
}

std::uint32_t SelectEvents(xcb_connection_t *connection, Window window, std::uint32_t events)
{
    if (window == XCB_WINDOW_NONE)
        return 0;
    // A window that is gone by now answers with an error, which is of no
    // interest to anyone.
    const auto attributes = Owned(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes)
        return 0;
    // Only bits not already in the mask count as added. With 0x20000 set and 0x20001 asked for,
    // added is 0x1, so a later DeselectEvents leaves 0x20000 to whoever asked for it first.
    const std::uint32_t added = events & ~attributes->your_event_mask;
    if (added) {
        const std::uint32_t mask = attributes->your_event_mask | added;
        // The checked request's error, such as for a window destroyed in the meantime, is
        // discarded rather than delivered as an event.
        xcb_discard_reply(connection,
                          xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask)
                              .sequence);
    }
    return added;
}

void DeselectEvents(xcb_connection_t *connection, Window window, std::uint32_t events)
{
    if (window == XCB_WINDOW_NONE || !events)
        return;
    const auto attributes = Owned(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!attributes)
        return;
    // Clears exactly the given bits from the current mask, so bits set since SelectEvents by
    // others on the connection stay.
    const std::uint32_t mask = attributes->your_event_mask & ~events;
    xcb_discard_reply(connection,
                      xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask)
                          .sequence);
}

} // namespace X11Events
