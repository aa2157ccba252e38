// Where a client's frame is on the server, for the end-to-end tests.
#pragma once

#include "os2def.h"

#include <X11/Xlib.h>

// The child of the root holding w (the frame under a window manager), or 0.
inline Window TopOfClient(Display *dpy, Window w)
{
    Window root = DefaultRootWindow(dpy);
    for (int depth = 0; depth < 16; ++depth) {
        Window r, parent, *kids = nullptr;
        unsigned n;
        if (!XQueryTree(dpy, w, &r, &parent, &kids, &n))
            return 0;
        if (kids)
            XFree(kids);
        if (parent == root)
            return w;
        w = parent;
    }
    return 0;
}

// The PM rectangle of the frame of w as the server has it.
inline RECTL FrameRectOf(Display *dpy, Window w)
{
    XWindowAttributes wa;
    Window f = TopOfClient(dpy, w);
    if (!f || !XGetWindowAttributes(dpy, f, &wa))
        return RECTL{};
    int H = DisplayHeight(dpy, DefaultScreen(dpy));
    int fw = wa.width + 2 * wa.border_width, fh = wa.height + 2 * wa.border_width;
    return RECTL{wa.x, H - wa.y - fh, wa.x + fw, H - wa.y};
}
