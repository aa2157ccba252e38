// xdndsource VERSION TYPE X Y URI... - an XDND drag source: offers URI...
// (joined as a text/uri-list) as TYPE to the XDND-aware window under the
// root point X, Y, moves there until the target accepts or 5 s pass
// (XDNDSOURCE_MS), then
// drops and waits for XdndFinished. Prints "accepted", "refused" or
// "finished <flag>"; exits 0 after a drop the target took.
// XDNDSOURCE_MODE=vanish ends the process at the first acceptance, in the
// middle of the drag; =mute never hands over the data and drops at once.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

static Display *dpy;
static bool mute;
static Window src, target;
static std::string data;
static Atom aAware, aEnter, aPosition, aStatus, aLeave, aDrop, aFinished, aSelection, aType, aCopy;

static void send(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)src;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy, target, False, NoEventMask, &e);
    XFlush(dpy);
}

static bool aware(Window w)
{
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char *p = nullptr;
    bool yes = XGetWindowProperty(dpy, w, aAware, 0, 1, False, XA_ATOM, &type, &format, &n, &after, &p) == Success &&
               p && n == 1;
    if (p)
        XFree(p);
    return yes;
}

// The next XDND answer (serving the selection meanwhile); 0 after ms.
static const XClientMessageEvent *next(int ms)
{
    static XEvent ev;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(dpy)) {
            XNextEvent(dpy, &ev);
            if (ev.type == SelectionRequest && !mute) {
                XSelectionRequestEvent &r = ev.xselectionrequest;
                XEvent n{};
                n.xselection.type = SelectionNotify;
                n.xselection.requestor = r.requestor;
                n.xselection.selection = r.selection;
                n.xselection.target = r.target;
                n.xselection.time = r.time;
                n.xselection.property = None;
                if (r.target == aType && r.property != None) {
                    XChangeProperty(dpy, r.requestor, r.property, aType, 8, PropModeReplace,
                                    (const unsigned char *)data.data(), (int)data.size());
                    n.xselection.property = r.property;
                }
                XSendEvent(dpy, r.requestor, False, NoEventMask, &n);
                XFlush(dpy);
            } else if (ev.type == ClientMessage && (ev.xclient.message_type == aStatus ||
                                                    ev.xclient.message_type == aFinished)) {
                return &ev.xclient;
            }
        }
        pollfd pf{ConnectionNumber(dpy), POLLIN, 0};
        poll(&pf, 1, 20);
    }
    return nullptr;
}

int main(int argc, char **argv)
{
    if (argc < 6)
        return 2;
    int version = atoi(argv[1]);
    int x = atoi(argv[3]), y = atoi(argv[4]);
    for (int i = 5; i < argc; ++i)
        data += std::string(argv[i]) + "\r\n";
    dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 2;
    aAware = XInternAtom(dpy, "XdndAware", False);
    aEnter = XInternAtom(dpy, "XdndEnter", False);
    aPosition = XInternAtom(dpy, "XdndPosition", False);
    aStatus = XInternAtom(dpy, "XdndStatus", False);
    aLeave = XInternAtom(dpy, "XdndLeave", False);
    aDrop = XInternAtom(dpy, "XdndDrop", False);
    aFinished = XInternAtom(dpy, "XdndFinished", False);
    aSelection = XInternAtom(dpy, "XdndSelection", False);
    aType = XInternAtom(dpy, argv[2], False);
    aCopy = XInternAtom(dpy, "XdndActionCopy", False);
    Window root = DefaultRootWindow(dpy);
    src = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, aSelection, src, CurrentTime);

    // The aware window under the point, searched from the root down.
    Window w = root;
    while (true) {
        int cx, cy;
        Window child = 0;
        if (!XTranslateCoordinates(dpy, root, w, x, y, &cx, &cy, &child))
            break;
        if (w != root && aware(w)) {
            target = w;
            break;
        }
        if (!child)
            break;
        w = child;
    }
    if (!target) {
        printf("no target\n");
        return 3;
    }
    const char *mode = getenv("XDNDSOURCE_MODE");
    mute = mode && !strcmp(mode, "mute");
    send(aEnter, (long)version << 24, (long)aType, 0, 0);
    bool accepted = false;
    if (mute) {
        send(aPosition, 0, ((long)x << 16) | y, CurrentTime, (long)aCopy);
        accepted = true;   // dropped before any answer
    }
    // How long to keep trying: XDNDSOURCE_MS, 5 s by default.
    const char *ms = getenv("XDNDSOURCE_MS");
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms ? atoi(ms) : 5000);
    while (!accepted && std::chrono::steady_clock::now() < end) {
        send(aPosition, 0, ((long)x << 16) | y, CurrentTime, (long)aCopy);
        if (const XClientMessageEvent *m = next(300))
            accepted = m->message_type == aStatus && (m->data.l[1] & 1);
    }
    if (!accepted) {
        send(aLeave, 0, 0, 0, 0);
        printf("refused\n");
        return 5;
    }
    printf("accepted\n");
    fflush(stdout);
    if (mode && !strcmp(mode, "vanish"))
        _exit(0);
    send(aDrop, 0, CurrentTime, 0, 0);
    const XClientMessageEvent *m = nullptr;
    auto fend = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < fend && (!(m = next(300)) || m->message_type != aFinished)) {
    }
    if (!m || m->message_type != aFinished) {
        printf("no finish\n");
        return 6;
    }
    printf("finished %ld\n", m->data.l[1] & 1);
    fflush(stdout);
    return (m->data.l[1] & 1) ? 0 : 4;
}
