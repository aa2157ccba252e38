/* keyrecorder TITLE FILE X Y - an ordinary X program that writes every key
 * it receives: one line "<keysym name> <modifier state>" per key press,
 * flushed at once, into FILE. Its 200 x 100 window, titled TITLE, is
 * placed at root X, Y; it takes the focus when the window manager offers
 * it. Ends when the window is closed or the connection goes. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    Display *dpy;
    Window win;
    XSetWindowAttributes at;
    XSizeHints sh;
    XWMHints wmh;
    Atom wmDelete;
    FILE *out;

    if (argc < 5)
        return 2;
    out = fopen(argv[2], "w");
    dpy = XOpenDisplay(NULL);
    if (!out || !dpy)
        return 2;
    at.background_pixel = 0xffff00;
    at.event_mask = KeyPressMask | StructureNotifyMask;
    win = XCreateWindow(dpy, DefaultRootWindow(dpy), atoi(argv[3]), atoi(argv[4]), 200, 100, 0, CopyFromParent,
                        InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &at);
    sh.flags = USPosition | USSize;
    sh.x = atoi(argv[3]);
    sh.y = atoi(argv[4]);
    sh.width = 200;
    sh.height = 100;
    XSetWMNormalHints(dpy, win, &sh);
    wmh.flags = InputHint;
    wmh.input = True;
    XSetWMHints(dpy, win, &wmh);
    XStoreName(dpy, win, argv[1]);
    wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, win, &wmDelete, 1);
    XMapRaised(dpy, win);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == KeyPress) {
            KeySym ks = XLookupKeysym(&ev.xkey, 0);
            const char *name = XKeysymToString(ks);
            fprintf(out, "%s %u\n", name ? name : "?", ev.xkey.state);
            fflush(out);
        } else if (ev.type == ClientMessage && (Atom)ev.xclient.data.l[0] == wmDelete) {
            break;
        } else if (ev.type == DestroyNotify) {
            break;
        }
    }
    fclose(out);
    XCloseDisplay(dpy);
    return 0;
}
