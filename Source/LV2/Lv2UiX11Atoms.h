#pragma once

/** Makes sure the X server knows the window-manager atoms the framework only looks up (it never
    creates them). On a display no window manager has run on yet, such as a bare virtual
    display, the framework would otherwise pass atom 0 to the server; a plain Xlib host keeps
    Xlib's default error handler, which ends the host's process on the server's reply. Call
    before the framework first touches the display; later calls do nothing. */
void ensureWindowManagerAtomsExist();
