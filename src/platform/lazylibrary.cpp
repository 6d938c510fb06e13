/*
 * Opens a shared library with dlopen the first time it is needed, once across all threads, and
 * looks up its functions with dlsym; either failing ends the program.
 */
#include "platform/lazylibrary.h"

#include <QtGlobal>

#include <dlfcn.h>

LazyLibrary::LazyLibrary(const char *fileName)
    : m_fileName(fileName)
{
}

bool LazyLibrary::load(QString *error)
{
    // A failed open is kept as well: later calls return the same error without trying again.
    std::call_once(m_opened, [this] {
        m_handle = dlopen(m_fileName, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            m_error = QString::fromLocal8Bit(dlerror());
    });
    if (!m_handle && error)
        *error = m_error;
    return m_handle != nullptr;
}

void *LazyLibrary::resolve(const char *name)
{
    if (!load())
        qFatal("Parlowen cannot go on without %s: %s", m_fileName, qPrintable(m_error));
    void *function = dlsym(m_handle, name);
    if (!function)
        qFatal("%s has no function %s: %s", m_fileName, name, dlerror());
    return function;
}
