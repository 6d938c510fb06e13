#pragma once

#include <QString>

#include <mutex>

// A shared library opened the first time the program calls into it, rather
// than by the loader before main(). The sound, speech and sound-server
// libraries pull in some forty more (codecs, audio back-ends, Wayland); none
// of them is needed to show the main window, and every start paid for
// mapping and relocating them all.
//
// Each such library has one source file that defines, under the library's own
// names, the functions the program calls, each forwarding through
// PARLOWEN_LAZY_CALL. The library's header is included there, so a forwarder
// whose parameters differ from the library's does not compile; and callers,
// including the library's own C++ wrappers, stay as they are.
class LazyLibrary
{
public:
    // `fileName` is the library's ABI name (its soname), as the loader would
    // have looked for it.
    explicit LazyLibrary(const char *fileName);

    // Opens the library once, from any thread; false, with the loader's
    // reason in `error` where given, when it cannot be opened. The library is
    // never closed: threads and callbacks of its own may outlive any owner.
    bool load(QString *error = nullptr);

    // The address of one of the library's functions, opening it first. A
    // library or function that is missing ends the program with a message, as
    // the loader would have ended it at start had the library been linked;
    // callers that can go on without the library ask load() first.
    void *resolve(const char *name);

private:
    const char *m_fileName;
    std::once_flag m_opened;
    void *m_handle = nullptr;
    QString m_error;
};

// The library's `name` as a pointer of the type its header declares, looked
// up once.
#define PARLOWEN_LAZY_CALL(library, name)                                                     \
    ([]() {                                                                                   \
        static const auto function = reinterpret_cast<decltype(&name)>((library).resolve(#name)); \
        return function;                                                                      \
    }())
