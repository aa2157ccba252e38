// xdnd.cpp - our windows as drop targets of other X programs (XDND 3 to 5).
//
// A source offering text/uri-list gets its data asked for at its first
// position; the file: URIs become host paths that the window manager turns
// into a drag of DRM_OS2FILE items (drag.hpp), and its answers come back
// as XdndStatus and XdndFinished. Those answers are sent on a connection
// of their own, so the window manager's thread never needs the driver's
// lock. Everything a source sends is checked: versions outside 3..5,
// sources that are not the one that entered, offers without uri-lists,
// lists over 1 MB or 256 files, and URIs that are not local files, carry
// bad escapes or NULs, or step up with ".." are refused. A source that
// does not give its data within 2 s is refused, and one whose window is
// gone ends its drag (the window at the point gets DM_DRAGLEAVE): it is
// looked for every 500 ms while its drag lasts.
//
// The other way, a drag of DRM_OS2FILE items of ours over another
// program's XDND-aware window is offered to it as a text/uri-list.
#include "x11driver.hpp"
#include "drag.hpp"

#include <X11/Xatom.h>
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace os2::x11 {
namespace {

constexpr int kVersion = 5;
constexpr long kMaxBytes = 1 << 20;
constexpr size_t kMaxFiles = 256;
constexpr std::chrono::milliseconds kDataWait(2000);    // for the source's data
constexpr std::chrono::milliseconds kPeerCheck(500);    // is the source still there

using Clock = std::chrono::steady_clock;

struct XAtoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, typeList, uriList, copy, data;
};

XAtoms atomsOf(Display *d)
{
    static std::mutex mu;
    static std::map<Display *, XAtoms> cache;
    std::lock_guard<std::mutex> l(mu);
    auto it = cache.find(d);
    if (it != cache.end())
        return it->second;
    const char *names[] = {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop",
                           "XdndFinished", "XdndSelection", "XdndTypeList", "text/uri-list", "XdndActionCopy",
                           "ZEQ_XDND_DATA"};
    Atom a[12];
    XInternAtoms(d, (char **)names, 12, False, a);
    XAtoms x{a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]};
    cache[d] = x;
    return x;
}

struct Session {
    ::Window source = 0, target = 0;
    int version = 0;
    bool uri = false, requested = false, haveData = false, dropWaiting = false;
    POINTL last{0, 0};
    ULONG token = 0;
    Clock::time_point requestedAt, checkedAt;
};

struct Peer {
    ::Window source = 0, target = 0;
    int version = 0;
};

std::mutex gMu;
std::map<Display *, Session> gSessions;
std::map<ULONG, Peer> gPeers;          // token -> whom to answer
ULONG gNextToken = 1;
std::string gDisplayName;
Display *gReply = nullptr;             // the answering connection

void sendTo(const Peer &p, Atom type, long l1, long l2, long l3, long l4)
{
    // Called with gMu held.
    if (!gReply)
        gReply = XOpenDisplay(gDisplayName.c_str());
    if (!gReply)
        return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = p.source;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)p.target;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(gReply, p.source, False, NoEventMask, &e);
    XFlush(gReply);
}

// The window manager's answers (its own thread).
void reply(void *, ULONG kind, ULONG token, bool yes)
{
    std::lock_guard<std::mutex> l(gMu);
    auto it = gPeers.find(token);
    if (it == gPeers.end())
        return;
    if (!gReply && !(gReply = XOpenDisplay(gDisplayName.c_str())))
        return;
    XAtoms a = atomsOf(gReply);
    if (kind == EXT_OVER) {
        // Keep the positions coming: the answer may change inside a window.
        sendTo(it->second, a.status, (yes ? 1 : 0) | 2, 0, 0, yes ? (long)a.copy : 0);
    } else if (kind == EXT_DROP) {
        sendTo(it->second, a.finished, it->second.version >= 5 && yes ? 1 : 0, yes ? (long)a.copy : 0, 0, 0);
        gPeers.erase(it);
    }
}

int hexval(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A local file: URI as a host path; empty when it is not one we take.
std::string pathOfUri(const std::string &uri)
{
    if (uri.size() < 6 || strncasecmp(uri.c_str(), "file:", 5) != 0)
        return std::string();
    std::string rest = uri.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        size_t slash = rest.find('/', 2);
        if (slash == std::string::npos)
            return std::string();
        std::string host = rest.substr(2, slash - 2);
        char me[256] = "";
        gethostname(me, sizeof me - 1);
        if (!host.empty() && strcasecmp(host.c_str(), "localhost") != 0 && host != me)
            return std::string();
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return std::string();
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%') {
            int h = i + 2 < rest.size() ? hexval(rest[i + 1]) : -1;
            int l = h >= 0 ? hexval(rest[i + 2]) : -1;
            if (h < 0 || l < 0 || (h == 0 && l == 0))
                return std::string();
            path += (char)(h * 16 + l);
            i += 2;
        } else if (c == '?' || c == '#') {
            break;
        } else {
            path += c;
        }
    }
    // No step up out of a directory, however spelt.
    if (path.find("/../") != std::string::npos || (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0))
        return std::string();
    if (path.size() > 4095)
        return std::string();
    return path;
}

// The files of a text/uri-list; false when the list is to be refused.
bool parseUriList(const std::string &text, std::vector<std::string> *paths)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t e = text.find('\n', pos);
        if (e == std::string::npos)
            e = text.size();
        std::string line = text.substr(pos, e - pos);
        pos = e + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::string p = pathOfUri(line);
        if (!p.empty())
            paths->push_back(p);
        if (paths->size() > kMaxFiles)
            return false;
    }
    return !paths->empty();
}

// The source's data is not to be had: every position is refused, and a
// drop that waited for it ends now. gMu held.
void refuseData(Session &s, const XAtoms &a)
{
    Peer p{s.source, s.target, s.version};
    s.haveData = true;
    s.uri = false;
    sendTo(p, a.status, 0, 0, 0, 0);
    if (s.dropWaiting) {
        sendTo(p, a.finished, 0, 0, 0, 0);
        gPeers.erase(s.token);
        s = Session();
    }
}

bool offersUris(Display *d, const XClientMessageEvent &e, const XAtoms &a)
{
    if (e.data.l[1] & 1) {
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char *data = nullptr;
        bool found = false;
        if (XGetWindowProperty(d, (::Window)e.data.l[0], a.typeList, 0, 64, False, XA_ATOM, &type, &format, &n,
                               &after, &data) == Success && data && format == 32) {
            for (unsigned long i = 0; i < n; ++i)
                found |= ((Atom *)data)[i] == a.uriList;
        }
        if (data)
            XFree(data);
        return found;
    }
    for (int i = 2; i < 5; ++i)
        if ((Atom)e.data.l[i] == a.uriList)
            return true;
    return false;
}

// ---- our drags of files offered to other programs ------------------------------
// The drag loop's thread drives it; the events of the answering connection
// (the target's XdndStatus and XdndFinished, its request for the data) are
// read while it asks.

struct Offer {
    ::Window win = 0;          // our source window on the answering connection
    ::Window target = 0;
    bool entered = false, accepted = false, finished = false, finishedOk = false;
    int version = 0;
    std::string data;          // the text/uri-list
};
Offer gOffer;

bool connection()
{
    if (!gReply && !gDisplayName.empty())
        gReply = XOpenDisplay(gDisplayName.c_str());
    return gReply != nullptr;
}

std::string uriOf(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string u = "file://";
    for (unsigned char c : path) {
        if (isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~')
            u += (char)c;
        else
            u += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return u;
}

void offerSend(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = gOffer.target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)gOffer.win;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(gReply, gOffer.target, False, NoEventMask, &e);
    XFlush(gReply);
}

// Reads what came on the answering connection. gMu held.
void offerEvents(const XAtoms &a)
{
    while (XPending(gReply)) {
        XEvent ev;
        XNextEvent(gReply, &ev);
        if (ev.type == SelectionRequest && ev.xselectionrequest.selection == a.selection) {
            XSelectionRequestEvent &r = ev.xselectionrequest;
            XEvent n{};
            n.xselection.type = SelectionNotify;
            n.xselection.requestor = r.requestor;
            n.xselection.selection = r.selection;
            n.xselection.target = r.target;
            n.xselection.time = r.time;
            n.xselection.property = None;
            if (r.target == a.uriList && r.property != None && !gOffer.data.empty()) {
                XChangeProperty(gReply, r.requestor, r.property, a.uriList, 8, PropModeReplace,
                                (const unsigned char *)gOffer.data.data(), (int)gOffer.data.size());
                n.xselection.property = r.property;
            }
            XSendEvent(gReply, r.requestor, False, NoEventMask, &n);
            XFlush(gReply);
        } else if (ev.type == ClientMessage && ev.xclient.format == 32 &&
                   (::Window)ev.xclient.data.l[0] == gOffer.target && gOffer.target) {
            if (ev.xclient.message_type == a.status) {
                gOffer.accepted = (ev.xclient.data.l[1] & 1) != 0;
            } else if (ev.xclient.message_type == a.finished) {
                gOffer.finished = true;
                gOffer.finishedOk = gOffer.version < 5 || (ev.xclient.data.l[1] & 1);
            }
        }
    }
}

// The XDND-aware window at a root point (searched from the root down), and
// its version; 0 when none.
::Window awareAt(const XAtoms &a, int x, int y, int *version)
{
    ::Window root = DefaultRootWindow(gReply), w = root;
    while (true) {
        int cx, cy;
        ::Window child = 0;
        if (!XTranslateCoordinates(gReply, root, w, x, y, &cx, &cy, &child))
            return 0;
        if (w != root && w != gOffer.win) {
            Atom type;
            int format;
            unsigned long n = 0, after = 0;
            unsigned char *p = nullptr;
            bool yes = XGetWindowProperty(gReply, w, a.aware, 0, 1, False, XA_ATOM, &type, &format, &n, &after,
                                          &p) == Success && p && n == 1 && format == 32;
            long v = yes ? *(long *)p : 0;
            if (p)
                XFree(p);
            if (yes) {
                *version = (int)v;
                return v >= 3 ? w : 0;
            }
        }
        if (!child)
            return 0;
        w = child;
    }
}

void offerLeaveLocked(const XAtoms &a)
{
    if (gOffer.entered)
        offerSend(a.leave, 0, 0, 0, 0);
    gOffer.target = 0;
    gOffer.entered = gOffer.accepted = gOffer.finished = gOffer.finishedOk = false;
}

bool offerOver(POINTL pt, const std::vector<std::string> &paths)
{
    std::lock_guard<std::mutex> l(gMu);
    if (!connection())
        return false;
    XAtoms a = atomsOf(gReply);
    if (!gOffer.win) {
        XSetWindowAttributes at{};
        at.override_redirect = True;
        gOffer.win = XCreateWindow(gReply, DefaultRootWindow(gReply), -10, -10, 1, 1, 0, 0, InputOnly,
                                   CopyFromParent, CWOverrideRedirect, &at);
    }
    offerEvents(a);
    int x = pt.x, y = DisplayHeight(gReply, DefaultScreen(gReply)) - 1 - pt.y;
    int version = 0;
    ::Window w = awareAt(a, x, y, &version);
    if (w != gOffer.target) {
        offerLeaveLocked(a);
        if (!w)
            return false;
        gOffer.target = w;
        gOffer.version = std::min(version, kVersion);
        gOffer.data.clear();
        for (const std::string &p : paths)
            gOffer.data += uriOf(p) + "\r\n";
        XSetSelectionOwner(gReply, a.selection, gOffer.win, CurrentTime);
        offerSend(a.enter, (long)gOffer.version << 24, (long)a.uriList, 0, 0);
        gOffer.entered = true;
    }
    offerSend(a.position, 0, ((long)x << 16) | (y & 0xffff), CurrentTime, (long)a.copy);
    // A short wait for this position's answer keeps the pointer in step.
    for (int i = 0; i < 10; ++i) {
        pollfd pf{ConnectionNumber(gReply), POLLIN, 0};
        if (poll(&pf, 1, 5) > 0 || XPending(gReply))
            offerEvents(a);
    }
    return gOffer.accepted;
}

void offerLeave()
{
    std::lock_guard<std::mutex> l(gMu);
    if (gReply)
        offerLeaveLocked(atomsOf(gReply));
}

bool offerDrop()
{
    std::unique_lock<std::mutex> l(gMu);
    if (!gReply || !gOffer.entered)
        return false;
    XAtoms a = atomsOf(gReply);
    offerEvents(a);
    if (!gOffer.accepted) {
        offerLeaveLocked(a);
        return false;
    }
    offerSend(a.drop, 0, CurrentTime, 0, 0);
    // The target asks for the data, then says it is done.
    for (int i = 0; i < 300 && !gOffer.finished; ++i) {
        int fd = ConnectionNumber(gReply);
        l.unlock();
        pollfd pf{fd, POLLIN, 0};
        poll(&pf, 1, 10);
        l.lock();
        offerEvents(a);
    }
    bool ok = gOffer.finished && gOffer.finishedOk;
    gOffer.target = 0;
    gOffer.entered = gOffer.accepted = gOffer.finished = gOffer.finishedOk = false;
    return ok;
}

const ExternalTarget kOffer = {offerOver, offerLeave, offerDrop};

} // namespace

void xdndMakeAware(Display *d, ::Window w)
{
    XAtoms a = atomsOf(d);
    long v = kVersion;
    XChangeProperty(d, w, a.aware, XA_ATOM, 32, PropModeReplace, (unsigned char *)&v, 1);
    {
        std::lock_guard<std::mutex> l(gMu);
        if (gDisplayName.empty())
            gDisplayName = DisplayString(d);
    }
    dragSetExternalTarget(&kOffer);
}

bool xdndEvent(Display *d, XEvent &ev, LONG screenH)
{
    XAtoms a = atomsOf(d);
    std::lock_guard<std::mutex> l(gMu);
    if (gDisplayName.empty())
        gDisplayName = DisplayString(d);
    Session &s = gSessions[d];
    auto pmPoint = [&](long packed) {
        return POINTL{(LONG)((packed >> 16) & 0xffff), screenH - 1 - (LONG)(packed & 0xffff)};
    };

    if (ev.type == SelectionNotify) {
        const XSelectionEvent &e = ev.xselection;
        if (e.selection != a.selection || e.requestor != s.target || !s.requested || s.haveData)
            return e.selection == a.selection;
        std::vector<std::string> paths;
        bool ok = false;
        if (e.property != None) {
            Atom type;
            int format;
            unsigned long n = 0, after = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(d, s.target, e.property, 0, kMaxBytes / 4, True, AnyPropertyType, &type, &format,
                                   &n, &after, &data) == Success && data && format == 8 && after == 0)
                ok = parseUriList(std::string((const char *)data, n), &paths);
            if (data)
                XFree(data);
        }
        if (!ok) {
            refuseData(s, a);
            return true;
        }
        s.haveData = true;
        dragExternal(EXT_ENTER, s.token, paths, POINTL{0, 0}, reply, nullptr);
        dragExternal(EXT_OVER, s.token, {}, s.last, reply, nullptr);
        if (s.dropWaiting) {
            dragExternal(EXT_DROP, s.token, {}, s.last, reply, nullptr);
            s = Session();
        }
        return true;
    }
    if (ev.type != ClientMessage || ev.xclient.format != 32)
        return false;
    const XClientMessageEvent &e = ev.xclient;
    ::Window from = (::Window)e.data.l[0];

    if (e.message_type == a.enter) {
        int version = (int)((unsigned long)e.data.l[1] >> 24);
        if (s.haveData && s.uri)
            dragExternal(EXT_LEAVE, s.token, {}, POINTL{0, 0}, reply, nullptr);
        s = Session();
        if (version < 3 || version > kVersion || !from)
            return true;   // a version we do not speak: ignored
        s.source = from;
        s.target = e.window;
        s.version = version;
        s.uri = offersUris(d, e, a);
        s.token = gNextToken++;
        s.checkedAt = Clock::now();
        gPeers[s.token] = Peer{s.source, s.target, s.version};
        return true;
    }
    if (e.message_type == a.position) {
        if (!s.source || from != s.source)
            return true;
        Peer p{s.source, s.target, s.version};
        s.last = pmPoint(e.data.l[2]);
        if (!s.uri) {
            sendTo(p, a.status, 0, 0, 0, 0);
            return true;
        }
        if (!s.requested) {
            XConvertSelection(d, a.selection, a.uriList, a.data, s.target, (Time)e.data.l[3]);
            s.requested = true;
            s.requestedAt = Clock::now();
        }
        if (s.haveData)
            dragExternal(EXT_OVER, s.token, {}, s.last, reply, nullptr);
        else
            sendTo(p, a.status, 2, 0, 0, 0);   // not yet: ask again
        return true;
    }
    if (e.message_type == a.leave) {
        if (s.source && from == s.source) {
            if (s.haveData && s.uri)
                dragExternal(EXT_LEAVE, s.token, {}, POINTL{0, 0}, reply, nullptr);
            gPeers.erase(s.token);
            s = Session();
        }
        return true;
    }
    if (e.message_type == a.drop) {
        if (!s.source || from != s.source)
            return true;
        Peer p{s.source, s.target, s.version};
        if (s.uri && s.haveData) {
            dragExternal(EXT_DROP, s.token, {}, s.last, reply, nullptr);
            s = Session();
        } else if (s.uri && s.requested) {
            s.dropWaiting = true;   // the data is on its way
        } else {
            sendTo(p, a.finished, 0, 0, 0, 0);
            gPeers.erase(s.token);
            s = Session();
        }
        return true;
    }
    return e.message_type == a.status || e.message_type == a.finished;
}

int xdndTick(Display *d)
{
    std::lock_guard<std::mutex> l(gMu);
    auto it = gSessions.find(d);
    if (it == gSessions.end() || !it->second.source)
        return -1;
    Session &s = it->second;
    XAtoms a = atomsOf(d);
    Clock::time_point now = Clock::now();
    if (s.requested && !s.haveData && now - s.requestedAt >= kDataWait) {
        refuseData(s, a);
        if (!s.source)
            return -1;
    }
    if (now - s.checkedAt >= kPeerCheck) {
        s.checkedAt = now;
        XWindowAttributes wa;
        if (!XGetWindowAttributes(d, s.source, &wa)) {
            // Gone without a word: its drag ends here.
            if (s.haveData && s.uri)
                dragExternal(EXT_LEAVE, s.token, {}, POINTL{0, 0}, reply, nullptr);
            gPeers.erase(s.token);
            s = Session();
            return -1;
        }
    }
    Clock::time_point next = s.checkedAt + kPeerCheck;
    if (s.requested && !s.haveData)
        next = std::min(next, s.requestedAt + kDataWait);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    return (int)std::max<long long>(ms, 1);
}

} // namespace os2::x11
