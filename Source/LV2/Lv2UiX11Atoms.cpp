/*
 * Makes sure the X server has the window-manager atoms before the framework looks them up. It
 * loads Xlib at run time, opens the default display, interns the fixed list of names (creating any
 * that are missing) and closes the display again. A missing library, symbol or display just ends
 * the attempt with nothing done. std::call_once limits this to one run per process.
 */
#include "Lv2UiX11Atoms.h"

#include <dlfcn.h>
#include <mutex>

namespace
{
    // The framework loads Xlib at run time too, so the UI binary does not link it.
    using OpenDisplay = void* (*) (const char*);
    using InternAtoms = int (*) (void*, char**, int, int, unsigned long*);
    using CloseDisplay = int (*) (void*);

    void internAtoms()
    {
        // RTLD_LOCAL keeps Xlib's symbols out of the host's global namespace.
        auto* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (xlib == nullptr)
            return;

        const auto open = reinterpret_cast<OpenDisplay> (dlsym (xlib, "XOpenDisplay"));
        const auto intern = reinterpret_cast<InternAtoms> (dlsym (xlib, "XInternAtoms"));
        const auto close = reinterpret_cast<CloseDisplay> (dlsym (xlib, "XCloseDisplay"));

        if (open != nullptr && intern != nullptr && close != nullptr)
        {
            // A null name makes Xlib use the DISPLAY environment variable.
            if (auto* display = open (nullptr))
            {
                const char* names[] { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                      "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                                      "_NET_WM_STATE_HIDDEN" };
                constexpr int count = (int) (sizeof (names) / sizeof (names[0]));
                unsigned long atoms[count] {};
                // only_if_exists is 0, so the server creates any missing atom. The returned ids
                // are discarded, because only their existence matters.
                intern (display, const_cast<char**> (names), count, 0, atoms);
                close (display);
            }
        }

        // Reached on every path where dlopen succeeded, and only after the display is closed.
        dlclose (xlib);
    }
}

void ensureWindowManagerAtomsExist()
{
    static std::once_flag once;
    // Concurrent first callers wait for the one run to finish. Later calls return at once.
    std::call_once (once, internAtoms);
}
