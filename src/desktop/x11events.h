#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

struct xcb_connection_t;

// What the watchers that read X events from Qt's own connection to the X
// server share: asking for events on another program's window without
// taking from Qt what Qt asked for itself (the connection's selection on a
// window is one for all its users).
namespace X11Events {

// X11 ids; xcb's own types are plain 32-bit numbers.
using Window = std::uint32_t;
using Atom = std::uint32_t;

// xcb's replies are malloc'ed.
template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply>
ReplyPtr<Reply> Owned(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// 0 (None) when the server gives no atom.
Atom InternAtom(xcb_connection_t *connection, const char *name);

// Asks for `events` on `window` and returns those of them that nobody on
// the connection had asked for, to be taken back with DeselectEvents later.
// A window that is gone (or None) gives 0.
std::uint32_t SelectEvents(xcb_connection_t *connection, Window window, std::uint32_t events);
void DeselectEvents(xcb_connection_t *connection, Window window, std::uint32_t events);

} // namespace X11Events
