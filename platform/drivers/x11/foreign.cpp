// foreign.cpp - other programs' top-level windows on X.
//
// A client is a top-level window of another program: without a window
// manager a mapped, not override-redirect child of the root; with one,
// a window in _NET_CLIENT_LIST or one carrying WM_STATE inside a frame.
// Its geometry is that of the frame holding it. A client stays known
// until it is destroyed, also while hidden (a window manager forgets a
// withdrawn window, we do not). Events only mark what changed of a
// client (its place, title, class, states); after the queue is drained
// each marked client has those parts read once and a change is reported.
// A frame's move is taken from its own event, so a batch of 128 moves
// costs no read at all.
//
// Under a window manager moves go through it, and it keeps part of every
// window on the screen: a window asked to lie wholly off the screen (a
// desktop move) is iconified instead, reported where it was asked to be,
// and brought back, without being activated, when it is moved onto the
// screen again. A withdrawn window is placed anew by the manager when it
// maps it, so its place is asked for again once the manager holds it.
#include "x11driver.hpp"
#include "pmwin.h"

#include <X11/Xatom.h>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace os2::x11 {

namespace {

constexpr long kMaxTitleBytes = 1024;   // cut long titles safely
constexpr uint32_t kTitleLongs = kMaxTitleBytes / 4 + 1;
constexpr uint32_t kClassLongs = 2048;
constexpr uint32_t kAtomLongs = 4096;
constexpr long kNetWmStateRemove = 0, kNetWmStateAdd = 1;
constexpr long kSourcePager = 2;

} // namespace

// ---- properties ---------------------------------------------------------------

bool X11Driver::cardinalProperty(::Window w, Atom prop, long *out, Reads *r)
{
    if (!r) {
        Reads now(dpy_);
        return cardinalProperty(w, prop, out, &now);
    }
    return Reads::cardinal(r->property(w, prop, AnyPropertyType, 1), out);
}

std::vector<Atom> X11Driver::atomList(::Window w, Atom prop, Reads *r)
{
    if (!r) {
        Reads now(dpy_);
        return atomList(w, prop, &now);
    }
    return Reads::list32(r->property(w, prop, AnyPropertyType, kAtomLongs), AnyPropertyType);
}

bool X11Driver::hasProtocol(::Window w, Atom proto)
{
    Atom *protos = nullptr;
    int n = 0;
    bool found = false;
    if (XGetWMProtocols(dpy_, w, &protos, &n)) {
        found = std::find(protos, protos + n, proto) != protos + n;
        XFree(protos);
    }
    return found;
}

bool X11Driver::wmRunning()
{
    long check = 0;
    if (!cardinalProperty(root_, a_.NET_SUPPORTING_WM_CHECK, &check) || !check)
        return false;
    // The check window must exist and point to itself.
    long self = 0;
    return cardinalProperty(::Window(check), a_.NET_SUPPORTING_WM_CHECK, &self) && self == check;
}

void X11Driver::checkWm()
{
    lastWm_ = wmRunning();
    netSupported_ = lastWm_ ? atomList(root_, a_.NET_SUPPORTED) : std::vector<Atom>{};
    needStackList_ = true;
}

// From the list read with the window manager: a batch makes no round trip.
bool X11Driver::supported(Atom a)
{
    return lastWm_ && std::find(netSupported_.begin(), netSupported_.end(), a) != netSupported_.end();
}

// ---- the client list ------------------------------------------------------------

void X11Driver::readRootOrder()
{
    ::Window r, p, *kids = nullptr;
    unsigned n = 0;
    rootOrder_.clear();
    if (!XQueryTree(dpy_, root_, &r, &p, &kids, &n))
        return;
    rootOrder_.assign(kids, kids + n);
    if (kids)
        XFree(kids);
    std::map<::Window, RootChild> keep;
    for (::Window w : rootOrder_) {
        auto it = rootKids_.find(w);
        if (it != rootKids_.end()) {
            keep[w] = it->second;
            continue;
        }
        XWindowAttributes wa;
        if (!XGetWindowAttributes(dpy_, w, &wa))
            continue;
        keep[w] = RootChild{wa.x, wa.y, wa.width + 2 * wa.border_width, wa.height + 2 * wa.border_width,
                            wa.map_state == IsViewable};
    }
    rootKids_ = std::move(keep);
    needOrder_ = false;
}

::Window X11Driver::frameOf(::Window w, Reads &r)
{
    for (int depth = 0; depth < 16 && w; ++depth) {
        const xcb_query_tree_reply_t *t = r.tree(w);
        if (!t)
            return 0;
        if (t->parent == root_ || !t->parent)
            return w;
        w = t->parent;
    }
    return w;
}

::Window X11Driver::frameOf(::Window w)
{
    Reads now(dpy_);
    return frameOf(w, now);
}

Client *X11Driver::clientOf(ULONG id)
{
    auto it = clients_.find(::Window(id));
    return it == clients_.end() ? nullptr : &it->second;
}

Client *X11Driver::clientOfAny(::Window w)
{
    if (!w)
        return nullptr;
    if (Client *c = clientOf(w))
        return c;
    for (auto &[cw, c] : clients_)
        if (c.frame == w)
            return &c;
    return nullptr;
}

void X11Driver::scan()
{
    needScan_ = false;
    readRootOrder();
    std::vector<::Window> found;
    auto consider = [&](::Window w) {
        if (!w || surfaceWin_.count(w) || std::find(found.begin(), found.end(), w) != found.end())
            return;
        found.push_back(w);
    };
    if (lastWm_) {
        for (Atom a : atomList(root_, a_.NET_CLIENT_LIST))
            consider(::Window(a));
    }
    // Without a window manager (or one without the list): the root's
    // mapped children, or the WM_STATE window inside a frame. A manager's
    // list is taken as it stands: walking every frame's windows costs a
    // round trip each, and the list changes with every map.
    static const std::vector<::Window> none;
    for (::Window w : found.empty() ? rootOrder_ : none) {
        if (surfaceWin_.count(w))
            continue;
        XWindowAttributes wa;
        if (!XGetWindowAttributes(dpy_, w, &wa) || wa.override_redirect || wa.c_class != InputOutput)
            continue;
        long st = 0;
        if (cardinalProperty(w, a_.WM_STATE, &st)) {
            consider(w);
            continue;
        }
        if (lastWm_) {
            ::Window r, p, *kids = nullptr;
            unsigned n = 0;
            if (XQueryTree(dpy_, w, &r, &p, &kids, &n)) {
                for (unsigned i = 0; i < n; ++i)
                    if (cardinalProperty(kids[i], a_.WM_STATE, &st) && !surfaceWin_.count(kids[i]))
                        consider(kids[i]);
                if (kids)
                    XFree(kids);
            }
        } else if (wa.map_state != IsUnmapped) {
            consider(w);
        }
    }
    for (::Window w : found) {
        if (clients_.count(w))
            continue;
        // Our own windows reparented by a window manager are not foreign.
        bool ours = false;
        for (auto &[h, s] : surfaces_)
            ours = ours || s.win == w;
        if (ours)
            continue;
        // Its properties; where it is a child of the root, the root's
        // structure events tell its moves (once: selecting them on the
        // window too would report each move twice). Inside a frame it
        // needs its own (refresh).
        XSelectInput(dpy_, w, PropertyChangeMask);
        Client &c = clients_[w];
        c.win = w;
        c.info.id = ULONG(w);
        markDirty(w);
    }
    needOrder_ = true;
}

void X11Driver::dropClient(::Window w)
{
    auto it = clients_.find(w);
    if (it == clients_.end())
        return;
    bool reported = it->second.reported;
    clients_.erase(it);
    dirty_.erase(w);
    if (reported) {
        Report r;
        r.kind = Report::Destroyed;
        r.id = ULONG(w);
        queue(std::move(r));
    }
    needOrder_ = true;
}

// Whether refresh(c, what) asks the server anything.
bool X11Driver::readsServer(const Client &c, unsigned what) const
{
    return (what & kReadAll) || ((what & kFrameMoved) && c.mapState != IsViewable);
}

// Asks for what refresh(c, what) is going to read, so that a round's
// reads take one round trip.
void X11Driver::askReads(const Client &c, unsigned what, Reads &r)
{
    ::Window w = c.win;
    if ((what & kFrameMoved) && !(what & kReadGeometry) && c.mapState != IsViewable)
        what |= kReadGeometry;
    if (what & (kReadGeometry | kReadFrame | kReadExtents)) {
        r.askAttributes(w);
        r.askGeometry(w);
        if ((what & kReadFrame) || !c.frame) {
            r.askTree(w);   // the frame's place is asked for once it is known
        } else if (c.frame != w) {
            r.askGeometry(c.frame);
            r.askTranslate(w, root_);
            if (what & kReadExtents)
                r.askProperty(w, a_.NET_FRAME_EXTENTS, XA_CARDINAL, 16);
        }
    }
    if (what & kReadTitle) {
        r.askProperty(w, a_.NET_WM_NAME, a_.UTF8_STRING, kTitleLongs);
        r.askProperty(w, XA_WM_NAME, AnyPropertyType, kTitleLongs);
    }
    if (what & kReadClass)
        r.askProperty(w, XA_WM_CLASS, XA_STRING, kClassLongs);
    if (what & kReadPid)
        r.askProperty(w, a_.NET_WM_PID, AnyPropertyType, 1);
    if (what & kReadWmState)
        r.askProperty(w, a_.WM_STATE, AnyPropertyType, 1);
    if (what & kReadNetState)
        r.askProperty(w, a_.NET_WM_STATE, AnyPropertyType, kAtomLongs);
    if (what & kReadType)
        r.askProperty(w, a_.NET_WM_WINDOW_TYPE, AnyPropertyType, kAtomLongs);
}

// Reads where a client and its frame are; false when the client is gone
// (dropped) or is being reparented (read again with the next events).
bool X11Driver::readGeometry(Client &c, unsigned what, Reads &r)
{
    // Errors arrive late and may be about other requests: only the
    // replies themselves say whether this window is still there.
    ::Window w = c.win;
    const xcb_get_window_attributes_reply_t *wa = r.attributes(w);
    const xcb_get_geometry_reply_t *wg = r.geometry(w);
    if (!wa || !wg) {
        dropClient(w);
        return false;
    }
    c.border = wg->border_width;
    c.mapState = wa->map_state;
    c.overrideRedirect = wa->override_redirect;
    // The frame changes only with a reparenting, which is read whole.
    if ((what & kReadFrame) || !c.frame) {
        c.frame = frameOf(w, r);
        if (!c.frame)
            c.frame = w;
    }
    if (c.frame != w && !c.structure) {
        // Inside a frame the root no longer tells its unmapping.
        c.structure = true;
        XSelectInput(dpy_, w, StructureNotifyMask | PropertyChangeMask);
    }
    // Frame geometry, and how far the client sits inside it.
    const int bw2 = 2 * wg->border_width;
    int fx = wg->x, fy = wg->y;
    unsigned fw = wg->width + bw2, fh = wg->height + bw2;
    if (c.frame != w) {
        const xcb_get_geometry_reply_t *fg = r.geometry(c.frame);
        const xcb_translate_coordinates_reply_t *tc = r.translate(w, root_);
        if (!fg || !tc || !tc->same_screen) {
            markDirty(w);
            return false;
        }
        // The client's outer corner on the root.
        int cx = tc->dst_x - wg->border_width, cy = tc->dst_y - wg->border_width;
        fx = fg->x;
        fy = fg->y;
        fw = fg->width + 2 * fg->border_width;
        fh = fg->height + 2 * fg->border_width;
        // The manager's word on its frame where it gives one: the frame
        // window's own geometry is off while it animates an iconify.
        if (what & kReadExtents) {
            std::vector<unsigned long> ext =
                Reads::list32(r.property(w, a_.NET_FRAME_EXTENTS, XA_CARDINAL, 16), XA_CARDINAL);
            c.netExtents = ext.size() == 4 && long(ext[0]) >= 0 && long(ext[1]) >= 0 && long(ext[2]) >= 0 &&
                           long(ext[3]) >= 0;
            if (c.netExtents) {
                c.extLeft = LONG(ext[0]);
                c.extRight = LONG(ext[1]);
                c.extTop = LONG(ext[2]);
                c.extBottom = LONG(ext[3]);
            }
        }
        if (!c.netExtents && wa->map_state == IsViewable) {
            c.extLeft = cx - fx;
            c.extTop = cy - fy;
            c.extRight = LONG(fw) - c.extLeft - (wg->width + bw2);
            c.extBottom = LONG(fh) - c.extTop - (wg->height + bw2);
        }
        if (wa->map_state != IsViewable) {
            // An iconic window's frame says nothing true about its size
            // (a manager may shrink it): the client and the last extents.
            fx = cx - c.extLeft;
            fy = cy - c.extTop;
            fw = unsigned(c.extLeft + wg->width + bw2 + c.extRight);
            fh = unsigned(c.extTop + wg->height + bw2 + c.extBottom);
        }
    } else {
        c.extLeft = c.extTop = c.extRight = c.extBottom = 0;
        c.netExtents = false;
    }
    c.frameRc = rectToPM(fx, fy, int(fw), int(fh));
    return true;
}

// Reads the parts of one client that changed, and reports the change.
void X11Driver::refresh(Client &c, unsigned what, Reads &r)
{
    ::Window w = c.win;
    // A frame moved while shown is where its event says; anything else
    // about the geometry is read.
    if ((what & kFrameMoved) && !(what & kReadGeometry)) {
        if (c.mapState == IsViewable)
            c.frameRc = rectToPM(c.evX, c.evY, c.evW, c.evH);
        else
            what |= kReadGeometry;
    }
    if ((what & (kReadGeometry | kReadFrame | kReadExtents)) && !readGeometry(c, what, r))
        return;
    ForeignInfo before = c.info;
    ForeignInfo &i = c.info;
    i.rc = c.frameRc;

    if (what & kReadTitle) {
        std::string t = Reads::text(r.property(w, a_.NET_WM_NAME, a_.UTF8_STRING, kTitleLongs), kMaxTitleBytes);
        if (t.empty())
            t = Reads::text(r.property(w, XA_WM_NAME, AnyPropertyType, kTitleLongs), kMaxTitleBytes);
        i.title = t;
    }
    if (what & kReadClass) {
        // res_name, NUL, res_class, NUL; a property without the class
        // leaves the name known as it was.
        const xcb_get_property_reply_t *p = r.property(w, XA_WM_CLASS, XA_STRING, kClassLongs);
        if (p && p->format == 8 && p->type == XA_STRING) {
            const char *v = static_cast<const char *>(xcb_get_property_value(p));
            size_t n = size_t(xcb_get_property_value_length(p));
            size_t nameLen = strnlen(v, n);
            if (nameLen < n)
                i.className = cutUtf8(v + nameLen + 1, n - nameLen - 1, 255);
            else
                i.className.clear();
        }
    }
    if (what & kReadPid) {
        long pid = 0;
        i.pid = cardinalProperty(w, a_.NET_WM_PID, &pid, &r) ? PID(pid) : 0;
    }
    if (what & kReadWmState) {
        long wmState = 0;
        c.iconic = cardinalProperty(w, a_.WM_STATE, &wmState, &r) && wmState == IconicState;
    }
    if (what & kReadNetState) {
        std::vector<Atom> net = atomList(w, a_.NET_WM_STATE, &r);
        auto has = [&](Atom a) { return std::find(net.begin(), net.end(), a) != net.end(); };
        c.netHidden = has(a_.NET_WM_STATE_HIDDEN);
        c.netMaxVert = has(a_.NET_WM_STATE_MAXIMIZED_VERT);
        c.netMaxHorz = has(a_.NET_WM_STATE_MAXIMIZED_HORZ);
        c.skipTaskbar = has(a_.NET_WM_STATE_SKIP_TASKBAR);
        c.skipPager = has(a_.NET_WM_STATE_SKIP_PAGER);
    }
    if (what & kReadType) {
        std::vector<Atom> types = atomList(w, a_.NET_WM_WINDOW_TYPE, &r);
        auto isType = [&](Atom a) { return std::find(types.begin(), types.end(), a) != types.end(); };
        c.desktop = isType(a_.NET_WM_WINDOW_TYPE_DESKTOP);
        c.dock = isType(a_.NET_WM_WINDOW_TYPE_DOCK);
    }
    if (lastWm_) {
        // A deiconify the manager has not taken yet: the window is not
        // minimized, and parking it again must iconify it.
        bool iconic = c.iconic || c.netHidden;
        if (c.unparking && (!iconic || std::chrono::steady_clock::now() >= c.unparkUntil))
            c.unparking = false;
        i.minimized = iconic && !c.unparking;
        i.maximized = !i.minimized && c.netMaxVert && c.netMaxHorz;
    } else {
        i.minimized = c.ownMinimized || c.iconic;
        i.maximized = !i.minimized && c.ownMaximized;
    }
    bool mapped = c.mapState != IsUnmapped;
    i.visible = mapped || i.minimized;
    if (c.park != Client::Park::No) {
        if (!lastWm_)
            c.park = Client::Park::No;   // the manager went and gave its windows back
        else if (c.park == Client::Park::Asked && i.minimized)
            c.park = Client::Park::Yes;
        else if (c.park == Client::Park::Yes && !i.minimized)
            c.park = Client::Park::No;   // brought back by the manager or the user
        if (c.park == Client::Park::No) {
            c.parkMinimized = false;
            // Its events were not followed while parked: where it is now.
            markDirty(w, kReadGeometry);
        }
    }
    if (c.park != Client::Park::No) {
        i.rc = c.parkRc;
        i.minimized = c.parkMinimized;
        i.maximized = false;
        i.visible = true;
    }
    i.inSwitchList = !c.skipTaskbar && !c.overrideRedirect && !c.dock && !c.desktop;
    i.jumpable = i.inSwitchList && !c.skipPager;

    // Shown again, by us or by the program itself (our unmap is done by
    // the server at once, so this read is after it).
    if (c.mapState == IsViewable)
        c.hidden = false;
    // The asked size is read back: applied, or refused by the client.
    // Without a manager the server applied it before this read; a manager
    // is given a moment, and a withdrawn window keeps it for its map.
    if (c.askedSize &&
        (!lastWm_ || (!c.placeOnMap && !c.hidden && c.mapState == IsViewable && c.park == Client::Park::No &&
                      ((i.rc.xRight - i.rc.xLeft == c.askedCx && i.rc.yTop - i.rc.yBottom == c.askedCy) ||
                       std::chrono::steady_clock::now() - c.askedAt > std::chrono::seconds(1)))))
        c.askedSize = false;
    // Managed again after a withdrawal: the place asked for meanwhile.
    if (c.placeOnMap && lastWm_ && c.mapState == IsViewable && c.frame != w) {
        c.placeOnMap = false;
        c.askedSize = false;
        bool size = c.placeSize;
        c.placeSize = false;
        moveClient(c, c.placeRc, true, size);
    }
    if (c.desktop)
        return;   // the desktop of a desktop environment stands for ours
    if (!c.reported) {
        c.reported = true;
        Report rep;
        rep.kind = Report::Created;
        rep.info = i;
        queue(std::move(rep));
        needOrder_ = true;
    } else if (!sameInfo(before, i)) {
        Report rep;
        rep.kind = Report::Changed;
        rep.info = i;
        queue(std::move(rep));
    }
}

// At most `most` clients at a time: the rest wait for the next round,
// so that input and other threads' calls are not held up by a long one.
int X11Driver::refreshDirty(size_t most)
{
    // Taken out first: what is marked while reading waits for the next round.
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::pair<::Window, unsigned>> todo;
    auto next = std::chrono::steady_clock::time_point::max();
    size_t reading = 0;
    for (auto it = dirty_.begin(); it != dirty_.end();) {
        if (const Client *c = settling(it->first, it->second, now)) {
            next = std::min(next, c->settleAt);
            ++it;
            continue;
        }
        // What reads nothing (a frame's move told by its event) costs no
        // time: a batch's windows are all reported in one round.
        auto c = clients_.find(it->first);
        bool reads = c != clients_.end() && readsServer(c->second, it->second);
        if (reads && reading >= most) {
            ++it;
            continue;
        }
        reading += reads;
        todo.push_back(*it);
        it = dirty_.erase(it);
    }
    // Everything the round reads is asked for first: one round trip.
    Reads r(dpy_);
    for (auto [w, what] : todo) {
        auto it = clients_.find(w);
        if (it != clients_.end())
            askReads(it->second, what, r);
    }
    for (auto [w, what] : todo) {
        auto it = clients_.find(w);
        if (it != clients_.end())
            refresh(it->second, what, r);
    }
    if (next == std::chrono::steady_clock::time_point::max())
        return -1;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    return int(std::max<long long>(ms, 1));
}

// The client when what is marked of it asks the server and its events
// have not settled yet; nullptr when it can be read now.
const Client *X11Driver::settling(::Window w, unsigned what, std::chrono::steady_clock::time_point now) const
{
    auto c = clients_.find(w);
    if (c == clients_.end() || c->second.settleAt <= now)
        return nullptr;
    return readsServer(c->second, what) ? &c->second : nullptr;
}

bool X11Driver::dueDirty() const
{
    const auto now = std::chrono::steady_clock::now();
    for (const auto &[w, what] : dirty_)
        if (!settling(w, what, now))
            return true;
    return false;
}

// A burst of events about a window (a manager iconifying a batch, or
// animating it) is read once, after the last of them: reads in the middle
// of it only hold the server up. A window that never stops is read at
// least every kSettleMost.
void X11Driver::stirred(Client &c)
{
    constexpr auto kSettle = std::chrono::milliseconds(25);
    constexpr auto kSettleMost = std::chrono::milliseconds(250);
    const auto now = std::chrono::steady_clock::now();
    if (c.settleAt <= now)
        c.stirredAt = now;
    c.settleAt = std::min(now + kSettle, c.stirredAt + kSettleMost);
}

// Stacking, top first: the window manager's list when it keeps one,
// else the order of the root's children (frames).
void X11Driver::updateStacking()
{
    if (needOrder_)
        readRootOrder();
    keepAboveBare();
    std::vector<ULONG> ids;
    auto add = [&](::Window w) {
        Client *c = clientOf(w);
        if (c && c->reported && !c->desktop && std::find(ids.begin(), ids.end(), ULONG(w)) == ids.end())
            ids.push_back(ULONG(w));
    };
    // Read again only when it changes: this runs after every round of events.
    if (needStackList_) {
        needStackList_ = false;
        stackList_ = lastWm_ ? atomList(root_, a_.NET_CLIENT_LIST_STACKING) : std::vector<Atom>{};
    }
    const std::vector<Atom> &list = stackList_;
    if (!list.empty()) {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            add(::Window(*it));
    } else {
        for (auto it = rootOrder_.rbegin(); it != rootOrder_.rend(); ++it)
            if (Client *c = clientOfAny(*it))
                add(c->win);
    }
    // Known but not listed (hidden): below the others.
    for (auto &[w, c] : clients_)
        add(w);
    if (ids != lastStacking_) {
        lastStacking_ = ids;
        Report r;
        r.kind = Report::Stacking;
        r.ids = ids;
        queue(std::move(r));
    }
}

std::vector<ForeignInfo> X11Driver::enumForeign()
{
    std::lock_guard lk(mu_);
    std::vector<ForeignInfo> out;
    for (ULONG id : lastStacking_)
        if (Client *c = clientOf(id))
            out.push_back(c->info);
    return out;
}

// ---- what the window manager asks ------------------------------------------------

void X11Driver::sendRootMessage(::Window w, Atom type, long d0, long d1, long d2, long d3, long d4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    long d[5] = {d0, d1, d2, d3, d4};
    for (int k = 0; k < 5; ++k)
        e.xclient.data.l[k] = d[k];
    XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void X11Driver::setNetState(Client &c, bool add, Atom a1, Atom a2)
{
    sendRootMessage(c.win, a_.NET_WM_STATE, add ? kNetWmStateAdd : kNetWmStateRemove, long(a1), long(a2),
                    kSourcePager, 0);
}

// Asks for the frame's new place: the client's own request where no
// manager holds it, else the manager's move-resize message.
void X11Driver::requestMove(Client &c, const RECTL &frame)
{
    LONG fw = frame.xRight - frame.xLeft, fh = frame.yTop - frame.yBottom;
    int x = frame.xLeft, y = scrH_ - frame.yTop;
    // From what the last read knew: a batch makes no round trip.
    int cw = std::max<LONG>(1, fw - c.extLeft - c.extRight - 2 * c.border);
    int chh = std::max<LONG>(1, fh - c.extTop - c.extBottom - 2 * c.border);
    if (!lastWm_ || c.frame == c.win) {
        XMoveResizeWindow(dpy_, c.win, x, y, cw, chh);
    } else if (supported(a_.NET_MOVERESIZE_WINDOW)) {
        // Gravity NorthWest: x and y are the frame's; sizes the client's.
        long flags = NorthWestGravity | (1L << 8) | (1L << 9) | (1L << 10) | (1L << 11) | (kSourcePager << 12);
        sendRootMessage(c.win, a_.NET_MOVERESIZE_WINDOW, flags, x, y, cw, chh);
    } else {
        XMoveResizeWindow(dpy_, c.win, x, y, cw, chh);
    }
}

// Back from an iconified state without the activation (raise, focus)
// that a map request means to a manager.
void X11Driver::deiconify(Client &c)
{
    c.unparking = true;
    c.unparkUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    if (supported(a_.NET_WM_STATE_HIDDEN))
        setNetState(c, false, a_.NET_WM_STATE_HIDDEN, 0);
    else
        XMapWindow(dpy_, c.win);
}

void X11Driver::moveClient(Client &c, const RECTL &rc, bool move, bool size)
{
    // The frame's new place; unchanged parts from what we know (while
    // parked: the place it was asked to be). A size asked for and not
    // read back yet is the size: a move alone (given by its lower left)
    // must neither undo it nor misplace the top.
    const RECTL &cur = c.info.rc;
    LONG curW = c.askedSize ? c.askedCx : cur.xRight - cur.xLeft;
    LONG curH = c.askedSize ? c.askedCy : cur.yTop - cur.yBottom;
    if (c.placeOnMap && c.placeSize) {
        // Withdrawn with a size still to be given at its map: that size.
        curW = c.placeRc.xRight - c.placeRc.xLeft;
        curH = c.placeRc.yTop - c.placeRc.yBottom;
    }
    LONG fw = size ? rc.xRight - rc.xLeft : curW;
    LONG fh = size ? rc.yTop - rc.yBottom : curH;
    LONG left = move ? rc.xLeft : cur.xLeft;
    LONG bottom = move ? rc.yBottom : (size ? cur.yTop - fh : cur.yBottom);
    RECTL target{left, bottom, left + fw, bottom + fh};
    // What the server does with the request comes back as events; only
    // the place of a parked window changes with no event.
    markDirty(c.win, kRecompute);
    if (size) {
        c.askedSize = true;
        c.askedCx = fw;
        c.askedCy = fh;
        c.askedAt = std::chrono::steady_clock::now();
    }
    if (!lastWm_) {
        requestMove(c, target);
        if (c.ownMaximized)
            c.ownMaximized = false;
        return;
    }
    if (!c.info.visible || c.hidden) {
        // Withdrawn (or not mapped yet): asked again once managed, with
        // the size asked for last (the manager may not have applied it).
        c.placeOnMap = true;
        c.placeSize = c.placeSize || size || c.askedSize;
        c.placeRc = target;
        requestMove(c, target);
        return;
    }
    bool off = target.xRight <= 0 || target.xLeft >= scrW_ || target.yTop <= 0 || target.yBottom >= scrH_;
    if (c.park != Client::Park::No) {
        c.parkRc = target;
        if (!off) {
            // Moved first, so that it comes back where it belongs; until
            // its events say otherwise it is where it was asked to be.
            c.park = Client::Park::No;
            c.frameRc = target;
            requestMove(c, target);
            if (!c.parkMinimized)
                deiconify(c);
        }
        return;
    }
    if (off) {
        // A minimized window is iconic already: only its place is kept.
        c.parkMinimized = c.info.minimized;
        c.park = c.parkMinimized ? Client::Park::Yes : Client::Park::Asked;
        c.parkRc = target;
        if (!c.parkMinimized)
            XIconifyWindow(dpy_, c.win, screen_);
        return;
    }
    requestMove(c, target);
}

void X11Driver::hideClient(Client &c)
{
    if (lastWm_) {
        if (c.park != Client::Park::No) {
            // Shown again later where it was asked to be.
            c.park = Client::Park::No;
            c.parkMinimized = false;
            c.placeOnMap = true;
            c.placeSize = c.placeSize || c.askedSize;   // the parked place holds it
            c.placeRc = c.parkRc;
        }
        c.hidden = true;
        XWithdrawWindow(dpy_, c.win, screen_);
    } else {
        XUnmapWindow(dpy_, c.win);
    }
    markDirty(c.win);
}

void X11Driver::restackClient(Client &c, const ForeignOp &op)
{
    Client *behind = (!op.toTop && !op.toBottom && op.behindId && op.behindId != op.id) ? clientOf(op.behindId)
                                                                                          : nullptr;
    if (!op.toTop && !op.toBottom && !behind)
        return;
    if (lastWm_ && c.frame != c.win && supported(a_.NET_RESTACK_WINDOW)) {
        sendRootMessage(c.win, a_.NET_RESTACK_WINDOW, kSourcePager, behind ? long(behind->win) : 0,
                        op.toTop ? Above : Below, 0, 0);
        return;
    }
    XWindowChanges wc{};
    unsigned mask = CWStackMode;
    wc.stack_mode = op.toTop ? Above : Below;
    if (behind) {
        // Without a manager frames are the clients; with one the request
        // on the client goes to the manager with its sibling.
        wc.sibling = lastWm_ ? behind->win : behind->frame;
        mask |= CWSibling;
    }
    if (lastWm_)
        XReconfigureWMWindow(dpy_, c.win, screen_, mask, &wc);
    else
        XConfigureWindow(dpy_, c.win, mask, &wc);
    needOrder_ = true;
}

void X11Driver::minimizeClient(Client &c)
{
    if (lastWm_ && c.park != Client::Park::No) {
        c.parkMinimized = true;      // iconic already; its place stays kept
    } else if (lastWm_) {
        XIconifyWindow(dpy_, c.win, screen_);
    } else {
        // No manager to iconify: we hide the window and keep the state
        // in WM_STATE, as a manager would.
        if (!c.ownMinimized && !c.ownMaximized)
            c.restoreRc = c.info.rc;
        c.ownMinimized = true;
        long st[2] = {IconicState, None};
        XChangeProperty(dpy_, c.win, a_.WM_STATE, a_.WM_STATE, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(st), 2);
        XUnmapWindow(dpy_, c.win);
    }
    markDirty(c.win);
}

void X11Driver::maximizeClient(Client &c)
{
    if (lastWm_) {
        if (c.park != Client::Park::No) {
            c.park = Client::Park::No;
            deiconify(c);
        } else if (c.info.minimized) {
            XMapWindow(dpy_, c.win);
        }
        setNetState(c, true, a_.NET_WM_STATE_MAXIMIZED_VERT, a_.NET_WM_STATE_MAXIMIZED_HORZ);
    } else {
        if (c.ownMinimized) {
            c.ownMinimized = false;
            XDeleteProperty(dpy_, c.win, a_.WM_STATE);
            XMapWindow(dpy_, c.win);
        } else if (!c.ownMaximized) {
            c.restoreRc = c.info.rc;
        }
        moveClient(c, RECTL{0, 0, scrW_, scrH_}, true, true);
        c.ownMaximized = true;
    }
    markDirty(c.win);
}

void X11Driver::restoreClient(Client &c)
{
    if (lastWm_ && c.park != Client::Park::No) {
        // Off the screen it stays iconic; it is no longer minimized.
        c.parkMinimized = false;
    } else if (lastWm_) {
        if (c.info.minimized)
            XMapWindow(dpy_, c.win);   // deiconify (ICCCM)
        if (c.info.maximized)
            setNetState(c, false, a_.NET_WM_STATE_MAXIMIZED_VERT, a_.NET_WM_STATE_MAXIMIZED_HORZ);
    } else {
        bool was = c.ownMinimized || c.ownMaximized;
        if (c.ownMinimized) {
            c.ownMinimized = false;
            XDeleteProperty(dpy_, c.win, a_.WM_STATE);
            XMapWindow(dpy_, c.win);
        }
        if (c.ownMaximized || was) {
            c.ownMaximized = false;
            moveClient(c, c.restoreRc, true, true);
        }
    }
    markDirty(c.win);
}

void X11Driver::activateLocked(Client &c)
{
    if (lastWm_) {
        sendRootMessage(c.win, a_.NET_ACTIVE_WINDOW, kSourcePager, CurrentTime, 0, 0, 0);
    } else {
        if (c.ownMinimized)
            restoreClient(c);
        XMapRaised(dpy_, c.win);
        XSetInputFocus(dpy_, c.win, RevertToPointerRoot, CurrentTime);
        needOrder_ = true;
    }
    markDirty(c.win);
}

void X11Driver::applyForeign(const std::vector<ForeignOp> &ops)
{
    std::lock_guard lk(mu_);
    if (!usable())
        return;
    // The server takes a batch whole, not between other programs'
    // requests (the windows brought into view repaint meanwhile); no reply
    // is waited for while it is held.
    bool grab = ops.size() > 1;
    if (grab)
        XGrabServer(dpy_);
    for (const ForeignOp &op : ops) {
        // A window gone meanwhile: its requests fail on the server and
        // the error handler ignores them; the batch goes on.
        Client *c = clientOf(op.id);
        if (!c)
            continue;
        if (op.fl & SWP_MINIMIZE)
            minimizeClient(*c);
        else if (op.fl & SWP_MAXIMIZE)
            maximizeClient(*c);
        else if (op.fl & SWP_RESTORE)
            restoreClient(*c);
        if (op.fl & (SWP_MOVE | SWP_SIZE))
            moveClient(*c, op.rc, op.fl & SWP_MOVE, op.fl & SWP_SIZE);
        // A parked window counts as shown; mapping it would bring it back.
        if ((op.fl & SWP_SHOW) && c->park == Client::Park::No) {
            c->hidden = false;
            XMapWindow(dpy_, c->win);
            markDirty(c->win);
        }
        if (op.fl & SWP_HIDE)
            hideClient(*c);
        if (op.fl & SWP_ZORDER)
            restackClient(*c, op);
        if (op.fl & SWP_ACTIVATE)
            activateLocked(*c);
    }
    if (grab)
        XUngrabServer(dpy_);
    // One flush for the whole batch; the results come back as events.
    XFlush(dpy_);
    wake();
}

// Asks politely. A client without WM_DELETE_WINDOW is left to the window
// manager's _NET_CLOSE_WINDOW where one runs, and otherwise left alone:
// destroying its window or killing its connection could lose its data.
void X11Driver::closeForeign(ULONG id)
{
    std::lock_guard lk(mu_);
    Client *c = clientOf(id);
    if (!c || !usable())
        return;
    if (hasProtocol(c->win, a_.WM_DELETE_WINDOW)) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = c->win;
        e.xclient.message_type = a_.WM_PROTOCOLS;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(a_.WM_DELETE_WINDOW);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, c->win, False, NoEventMask, &e);
    } else if (lastWm_ && supported(a_.NET_CLOSE_WINDOW)) {
        sendRootMessage(c->win, a_.NET_CLOSE_WINDOW, CurrentTime, kSourcePager, 0, 0, 0);
    }
    XFlush(dpy_);
}

void X11Driver::activateForeign(ULONG id)
{
    std::lock_guard lk(mu_);
    Client *c = clientOf(id);
    if (!c || !usable())
        return;
    activateLocked(*c);
    XFlush(dpy_);
    wake();
}

// The keyboard focus alone: a window manager's activation would raise
// the window as well, so the focus is set on the client itself.
void X11Driver::focusForeign(ULONG id)
{
    std::lock_guard lk(mu_);
    Client *c = clientOf(id);
    if (!c || !usable())
        return;
    XSetInputFocus(dpy_, c->win, RevertToPointerRoot, CurrentTime);
    XFlush(dpy_);
    wake();
}

} // namespace os2::x11
