// xdndtarget X Y - an XDND drop target: a 200 x 150 window at root X, Y
// that takes text/uri-list drops. Prints "ready" once mapped, then for the
// drop "data <the list, line ends as \n>" and exits 0; exits 1 after 20 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>

// Answers one drag and drop as its target. A single loop drains X events, then sleeps briefly on
// the connection until the deadline. XdndEnter stores the source window and whether a list of URIs
// is offered; position and drop messages count only when they come from that window. A drop asks
// for the selection, whose data arrive later as a SelectionNotify, and that branch prints them,
// reports back to the source and exits 0. Too few arguments or no display gives exit code 2.
int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 2;
    Atom aware = XInternAtom(dpy, "XdndAware", False), enter = XInternAtom(dpy, "XdndEnter", False),
         position = XInternAtom(dpy, "XdndPosition", False), status = XInternAtom(dpy, "XdndStatus", False),
         drop = XInternAtom(dpy, "XdndDrop", False), finished = XInternAtom(dpy, "XdndFinished", False),
         selection = XInternAtom(dpy, "XdndSelection", False), uriList = XInternAtom(dpy, "text/uri-list", False),
         copy = XInternAtom(dpy, "XdndActionCopy", False), prop = XInternAtom(dpy, "XDNDTARGET", False);
    // An ordinary top-level window, as a file manager's, placed where asked.
    XSetWindowAttributes at{};
    at.background_pixel = 0x00ff00;
    at.event_mask = StructureNotifyMask;
    Window win = XCreateWindow(dpy, DefaultRootWindow(dpy), atoi(argv[1]), atoi(argv[2]), 200, 150, 0,
                               CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &at);
    XSizeHints sh{};
    // The US flags mark position and size as chosen by the user, which window managers usually
    // honour instead of placing the window themselves.
    sh.flags = USPosition | USSize;
    sh.x = atoi(argv[1]);
    sh.y = atoi(argv[2]);
    sh.width = 200;
    sh.height = 150;
    XSetWMNormalHints(dpy, win, &sh);
    XStoreName(dpy, win, "xdndtarget");
    // The value of XdndAware is the protocol version. Xlib takes format 32 data as an array of
    // long, even where a long has 64 bits, so the variable must be a long.
    long v = 5;
    XChangeProperty(dpy, win, aware, XA_ATOM, 32, PropModeReplace, (unsigned char *)&v, 1);
    XMapRaised(dpy, win);
    XFlush(dpy);
    Window source = 0;
    bool uris = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        // Events already read into Xlib's queue no longer show on the socket, so the queue is
        // emptied before poll; otherwise they could sit there until the wait runs out.
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify) {
                printf("ready\n");
                fflush(stdout);
            } else if (ev.type == ClientMessage) {
                XClientMessageEvent &m = ev.xclient;
                // Needs source to be set by an earlier XdndEnter. l[3] stays zero from the
                // initialiser.
                auto answer = [&](Atom type, long l1, long l2, long l4) {
                    XEvent e{};
                    e.xclient.type = ClientMessage;
                    e.xclient.window = source;
                    e.xclient.message_type = type;
                    e.xclient.format = 32;
                    e.xclient.data.l[0] = (long)win;
                    e.xclient.data.l[1] = l1;
                    e.xclient.data.l[2] = l2;
                    e.xclient.data.l[4] = l4;
                    XSendEvent(dpy, source, False, NoEventMask, &e);
                    XFlush(dpy);
                };
                if (m.message_type == enter) {
                    source = (Window)m.data.l[0];
                    uris = (Atom)m.data.l[2] == uriList || (Atom)m.data.l[3] == uriList ||
                           (Atom)m.data.l[4] == uriList;
                } else if (m.message_type == position && (Window)m.data.l[0] == source) {
                    // In l[1], bit 0 accepts the drop and bit 1 asks for position messages on
                    // every move: 3 is both, 2 refuses but keeps them coming. A refusal names no
                    // action.
                    answer(status, uris ? 3 : 2, 0, uris ? (long)copy : 0);
                } else if (m.message_type == drop && (Window)m.data.l[0] == source) {
                    // Passing on the drop's own time ties the request to the selection as it was
                    // at the drop.
                    XConvertSelection(dpy, selection, uriList, prop, win, (Time)m.data.l[2]);
                    XFlush(dpy);
                }
            } else if (ev.type == SelectionNotify && ev.xselection.property != None) {
                Atom type;
                int format;
                unsigned long n = 0, after = 0;
                unsigned char *p = nullptr;
                // The length counts 32-bit units, so up to 256 KB are read. True deletes the
                // property once it has been read to its end.
                XGetWindowProperty(dpy, win, prop, 0, 65536, True, AnyPropertyType, &type, &format, &n, &after, &p);
                std::string data(p ? (const char *)p : "", n);
                if (p)
                    XFree(p);
                std::string shown;
                // Keeps the output on one line: "a\r\nb" is printed as a, a backslash, n, b.
                for (char c : data)
                    if (c != '\r')
                        shown += c == '\n' ? std::string("\\n") : std::string(1, c);
                printf("data %s\n", shown.c_str());
                fflush(stdout);
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = source;
                e.xclient.message_type = finished;
                e.xclient.format = 32;
                e.xclient.data.l[0] = (long)win;
                e.xclient.data.l[1] = 1;
                e.xclient.data.l[2] = (long)copy;
                XSendEvent(dpy, source, False, NoEventMask, &e);
                XFlush(dpy);
                XCloseDisplay(dpy);
                return 0;
            }
        }
        // The 20 ms limit lets the loop look at the deadline even when no event comes.
        pollfd pf{ConnectionNumber(dpy), POLLIN, 0};
        poll(&pf, 1, 20);
    }
    return 1;
}
