// help.cpp - the help manager: help instances, help tables, help
// libraries and the help window.
//
// A help library is a text file in a small IPF-like form (see
// resources/README.md):
//     :h1 res=950.Startup Parameters
//     First paragraph, joined across lines.
//     :p.
//     Second paragraph.
// A help instance is an object window holding its tables and panels; the
// windows associated with it (frames) and everything they own find it
// through WinQueryHelpInstance.
#include "os2.h"
#include "resources.hpp"
#include "settings.hpp"
#include "wm.hpp"
#include "dosinternal.hpp"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace os2 {
namespace {

const char kInstanceClass[] = "Os2HelpInstance";
const char kClientClass[] = "Os2HelpText";

struct Panel {
    std::string title;
    std::string text;
};

struct TableEntry {
    USHORT idApp = 0;
    std::vector<std::pair<USHORT, USHORT>> sub;   // item id -> panel
    USHORT idExt = 0;
};

struct Instance {
    HWND hwnd = NULLHANDLE;
    std::string title;
    ULONG showId = CMIC_HIDE_PANEL_ID;
    std::map<USHORT, Panel> panels;
    std::vector<TableEntry> table;
    HWND active = NULLHANDLE;
    HWND frame = NULLHANDLE;      // help window
    HWND client = NULLHANDLE;
    USHORT shown = 0;
};

std::mutex gLock;
std::map<HWND, Instance *> &instances()
{
    static auto *m = new std::map<HWND, Instance *>;
    return *m;
}
std::map<HWND, HWND> &associations()   // app window -> instance
{
    static auto *m = new std::map<HWND, HWND>;
    return *m;
}

Instance *instanceOf(HWND h)
{
    std::lock_guard<std::mutex> g(gLock);
    auto it = instances().find(h);
    return it == instances().end() ? nullptr : it->second;
}

std::string trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Parses a library; false on a malformed heading.
bool parseLibrary(std::istream &in, std::map<USHORT, Panel> *out)
{
    std::string line;
    Panel *cur = nullptr;
    bool paraOpen = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(".*", 0) == 0)
            continue;   // comment
        if (line.size() >= 3 && line[0] == ':' && (line[1] == 'h' || line[1] == 'H') && isdigit((unsigned char)line[2])) {
            // :hN res=NNN.Title
            size_t dot = line.find('.');
            if (dot == std::string::npos)
                return false;
            std::string attrs = line.substr(3, dot - 3);
            size_t r = attrs.find("res=");
            if (r == std::string::npos)
                r = attrs.find("RES=");
            if (r == std::string::npos) {
                cur = nullptr;   // a heading without a panel id: not addressable
                continue;
            }
            char *end = nullptr;
            long id = strtol(attrs.c_str() + r + 4, &end, 10);
            if (end == attrs.c_str() + r + 4 || id <= 0 || id > 65535)
                return false;
            cur = &(*out)[(USHORT)id];
            cur->title = trim(line.substr(dot + 1));
            cur->text.clear();
            paraOpen = false;
            continue;
        }
        if (!cur)
            continue;
        std::string t = line;
        // :p. starts a paragraph; the rest of the line belongs to it.
        while (true) {
            size_t p = t.find(":p.");
            if (p == std::string::npos)
                break;
            std::string before = trim(t.substr(0, p));
            if (!before.empty()) {
                if (paraOpen)
                    cur->text += ' ';
                cur->text += before;
            }
            if (!cur->text.empty())
                cur->text += "\n\n";
            paraOpen = false;
            t = t.substr(p + 3);
        }
        t = trim(t);
        if (t.empty())
            continue;
        if (paraOpen)
            cur->text += ' ';
        cur->text += t;
        paraOpen = true;
    }
    for (auto &kv : *out)
        while (kv.second.text.size() >= 2 && kv.second.text.compare(kv.second.text.size() - 2, 2, "\n\n") == 0)
            kv.second.text.resize(kv.second.text.size() - 2);
    return true;
}

std::string programDir()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = '\0';
    std::string s(buf);
    size_t sl = s.rfind('/');
    return sl == std::string::npos ? "." : s.substr(0, sl);
}

// A file in dir whose name matches case-insensitively.
std::string findInDir(const std::string &dir, const std::string &name)
{
    std::string exact = dir + "/" + name;
    if (access(exact.c_str(), R_OK) == 0)
        return exact;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return "";
    std::string found;
    while (struct dirent *e = readdir(d))
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = dir + "/" + e->d_name;
            break;
        }
    closedir(d);
    return found;
}

std::string locateLibrary(const std::string &name)
{
    bool hasPath = name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
                   (name.size() > 1 && name[1] == ':');
    if (hasPath) {
        std::string host = name;
        if (name.find('\\') != std::string::npos || (name.size() > 1 && name[1] == ':')) {
            std::string h;
            if (hostPath(name.c_str(), h) == 0)
                host = h;
        }
        if (access(host.c_str(), R_OK) == 0)
            return host;
        size_t sl = host.rfind('/');
        if (sl != std::string::npos)
            return findInDir(host.substr(0, sl), host.substr(sl + 1));
        return "";
    }
    std::string p = findInDir(".", name);
    if (p.empty())
        p = findInDir(programDir(), name);
    // Then the directories of the HELP path, as the system's help does.
    std::string path = setting("HELP");
    size_t start = 0;
    while (p.empty() && start < path.size()) {
        size_t semi = path.find(';', start);
        std::string dir = path.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        start = semi == std::string::npos ? path.size() : semi + 1;
        if (dir.empty())
            continue;
        std::string host;
        if ((dir.find('\\') != std::string::npos || (dir.size() > 1 && dir[1] == ':')) && hostPath(dir.c_str(), host) == 0)
            dir = host;
        p = findInDir(dir, name);
    }
    return p;
}

ULONG loadLibraries(PCSZ names, std::map<USHORT, Panel> *panels)
{
    if (!names)
        return 0;
    std::istringstream ss(names);
    std::string name;
    while (ss >> name) {
        std::string path = locateLibrary(name);
        if (path.empty())
            return HMERR_OPEN_LIB_FILE;
        std::ifstream f(path);
        if (!f)
            return HMERR_OPEN_LIB_FILE;
        if (!parseLibrary(f, panels))
            return HMERR_INVALID_LIB_FILE;
    }
    return 0;
}

bool isResourceRef(const void *p)
{
    return ((ULONG)p & 0xffff0000UL) == 0xffff0000UL;
}

ULONG loadTable(PHELPTABLE pht, HMODULE hmod, std::vector<TableEntry> *out)
{
    out->clear();
    if (!pht)
        return 0;
    const HELPTABLE *t = pht;
    if (isResourceRef(pht)) {
        const ResourceEntry *e = findResource(hmod, RT_HELPTABLE, LOUSHORT((ULONG)pht));
        if (!e || !e->data)
            return HMERR_HELPTABLE_UNDEFINE;
        t = static_cast<const HELPTABLE *>(e->data);
    }
    for (int n = 0; t->idAppWindow != 0 && n < 4096; ++t, ++n) {
        TableEntry te;
        te.idApp = t->idAppWindow;
        te.idExt = t->idExtPanel;
        const USHORT *sub = t->phstHelpSubTable;
        if (isResourceRef(sub)) {
            const ResourceEntry *e = findResource(hmod, RT_HELPSUBTABLE, LOUSHORT((ULONG)sub));
            sub = e ? static_cast<const USHORT *>(e->data) : nullptr;
        }
        if (sub) {
            USHORT per = sub[0] >= 2 ? sub[0] : 2;
            for (const USHORT *p = sub + 1; p[0] != 0; p += per)
                te.sub.push_back({p[0], p[1]});
        }
        out->push_back(std::move(te));
    }
    return 0;
}

// ---- the help window --------------------------------------------------------------

MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT: {
        RECTL rc;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
        WinQueryWindowRect(hwnd, &rc);
        WinFillRect(hps, &rc, SYSCLR_HELPBACKGROUND);
        LONG len = WinQueryWindowTextLength(hwnd);
        std::string text((size_t)len + 1, '\0');
        WinQueryWindowText(hwnd, len + 1, text.data());
        text.resize((size_t)len);
        TextMetrics tm = windowTextMetrics(hwnd);
        RECTL box = {rc.xLeft + 8, rc.yBottom + 4, rc.xRight - 8, rc.yTop - 6};
        size_t pos = 0;
        bool first = true;
        while (pos <= text.size() && box.yTop > box.yBottom) {
            size_t nl = text.find('\n', pos);
            std::string para = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            if (para.empty()) {
                box.yTop -= tm.cyChar / 2;
            } else {
                const char *p = para.c_str();
                LONG left = (LONG)para.size();
                while (left > 0 && box.yTop > box.yBottom) {
                    RECTL rl = box;
                    LONG n = WinDrawText(hps, left, p, &rl, first ? SYSCLR_HELPHILITE : SYSCLR_HELPTEXT,
                                         SYSCLR_HELPBACKGROUND, DT_LEFT | DT_TOP | DT_WORDBREAK);
                    if (n <= 0)
                        break;
                    p += n;
                    left -= n;
                    while (left > 0 && *p == ' ') { ++p; --left; }
                    box.yTop -= tm.cyChar;
                }
            }
            first = false;
            if (nl == std::string::npos)
                break;
            pos = nl + 1;
        }
        WinEndPaint(hps);
        return 0;
    }
    case WM_CLOSE:
        // Closing the help window hides it; the program goes on.
        WinShowWindow(WinQueryWindow(hwnd, QW_PARENT), FALSE);
        return 0;
    case WM_SIZE:
        WinInvalidateRect(hwnd, NULL, FALSE);
        break;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void ensureWindow(Instance *in)
{
    if (in->frame && WinIsWindow(0, in->frame))
        return;
    FRAMECDATA fcd;
    memset(&fcd, 0, sizeof fcd);
    fcd.cb = sizeof fcd;
    fcd.flCreateFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX;
    LONG cxScr = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyScr = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG cx = std::min<LONG>(440, cxScr), cy = std::min<LONG>(320, cyScr);
    in->frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, in->title.c_str(), 0, (cxScr - cx) / 2,
                                (cyScr - cy) / 2, cx, cy, NULLHANDLE, HWND_TOP, 0, &fcd, NULL);
    if (!in->frame)
        return;
    in->client = WinCreateWindow(in->frame, kClientClass, "", WS_VISIBLE, 0, 0, 0, 0, in->frame, HWND_TOP,
                                 FID_CLIENT, NULL, NULL);
    WinSendMsg(in->frame, WM_UPDATEFRAME, MPFROMLONG(fcd.flCreateFlags), MPVOID);
}

// Notifications go to the active window's client when it is a frame.
HWND notifyTarget(Instance *in)
{
    if (!in->active || !WinIsWindow(0, in->active))
        return NULLHANDLE;
    HWND c = WinWindowFromID(in->active, FID_CLIENT);
    return c ? c : in->active;
}

void notifyError(Instance *in, ULONG code)
{
    if (HWND t = notifyTarget(in))
        WinSendMsg(t, HM_ERROR, MPFROMLONG(code), MPVOID);
}

ULONG display(Instance *in, USHORT panel)
{
    auto it = in->panels.find(panel);
    if (it == in->panels.end()) {
        notifyError(in, HMERR_PANEL_NOT_FOUND);
        return HMERR_PANEL_NOT_FOUND;
    }
    ensureWindow(in);
    if (!in->frame)
        return HMERR_NO_MEMORY;
    std::string head = it->second.title;
    if (in->showId == CMIC_SHOW_PANEL_ID)
        head = std::to_string(panel) + "  " + head;
    std::string text = head + "\n\n" + it->second.text;
    WinSetWindowText(in->client, text.c_str());
    WinSetWindowText(in->frame, in->title.empty() ? it->second.title.c_str() : in->title.c_str());
    in->shown = panel;
    WinSetWindowPos(in->frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
    WinInvalidateRect(in->client, NULL, FALSE);
    return 0;
}

const TableEntry *entryFor(Instance *in, USHORT idApp)
{
    for (const TableEntry &e : in->table)
        if (e.idApp == idApp)
            return &e;
    return nullptr;
}

USHORT subLookup(const TableEntry *e, USHORT id)
{
    for (auto &p : e->sub)
        if (p.first == id)
            return p.second;
    return 0;
}

// The panel for item id within the table entry; asks the active window
// first when the item has none, then falls back to the extended panel.
bool showFor(Instance *in, const TableEntry *e, USHORT item)
{
    USHORT panel = subLookup(e, item);
    if (!panel && notifyTarget(in)) {
        if (LONGFROMMR(WinSendMsg(notifyTarget(in), HM_HELPSUBITEM_NOT_FOUND, MPFROMLONG((ULONG)HLPM_WINDOW),
                                  MPFROM2SHORT(e->idApp, item))))
            return true;   // the program handled it
    }
    if (!panel)
        panel = e->idExt;
    if (!panel) {
        notifyError(in, HMERR_HELPITEM_NOT_FOUND);
        return false;
    }
    return display(in, panel) == 0;
}

MRESULT EXPENTRY instanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Instance *in = instanceOf(hwnd);
    if (!in)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case HM_DISPLAY_HELP:
        if (LONGFROMMP(mp2) == HM_PANELNAME) {
            PCSZ name = (PCSZ)PVOIDFROMMP(mp1);
            for (auto &kv : in->panels)
                if (name && strcasecmp(kv.second.title.c_str(), name) == 0)
                    return MRFROMLONG(display(in, kv.first));
            notifyError(in, HMERR_PANEL_NOT_FOUND);
            return MRFROMLONG(HMERR_PANEL_NOT_FOUND);
        }
        return MRFROMLONG(display(in, SHORT1FROMMP(mp1)));
    case HM_EXT_HELP: {
        USHORT id = in->active ? WinQueryWindowUShort(in->active, QWS_ID) : 0;
        const TableEntry *e = entryFor(in, id);
        if (!e || !e->idExt) {
            if (HWND t = notifyTarget(in))
                WinSendMsg(t, HM_EXT_HELP_UNDEFINED, MPVOID, MPVOID);
            return MRFROMLONG(HMERR_HELPITEM_NOT_FOUND);
        }
        return MRFROMLONG(display(in, e->idExt));
    }
    case HM_KEYS_HELP: {
        HWND t = notifyTarget(in);
        USHORT panel = t ? SHORT1FROMMR(WinSendMsg(t, HM_QUERY_KEYS_HELP, MPVOID, MPVOID)) : 0;
        return MRFROMLONG(panel ? display(in, panel) : HMERR_PANEL_NOT_FOUND);
    }
    case HM_HELP_CONTENTS:
    case HM_HELP_INDEX: {
        if (in->panels.empty())
            return MRFROMLONG(msg == HM_HELP_INDEX ? HMERR_INDEX_NOT_FOUND : HMERR_CONTENT_NOT_FOUND);
        return MRFROMLONG(display(in, in->panels.begin()->first));
    }
    case HM_SET_ACTIVE_WINDOW:
        in->active = HWNDFROMMP(mp1);
        return 0;
    case HM_SET_HELP_WINDOW_TITLE:
        in->title = PVOIDFROMMP(mp1) ? (PCSZ)PVOIDFROMMP(mp1) : "";
        if (in->frame)
            WinSetWindowText(in->frame, in->title.c_str());
        return 0;
    case HM_SET_SHOW_PANEL_ID: {
        ULONG v = LONGFROMMP(mp1);
        in->showId = v == CMIC_TOGGLE_PANEL_ID ? (in->showId == CMIC_SHOW_PANEL_ID ? CMIC_HIDE_PANEL_ID : CMIC_SHOW_PANEL_ID) : v;
        return 0;
    }
    case HM_DISMISS_WINDOW:
        if (in->frame)
            WinShowWindow(in->frame, FALSE);
        return 0;
    case HM_LOAD_HELP_TABLE:
        return MRFROMLONG(loadTable((PHELPTABLE)(0xffff0000UL | SHORT1FROMMP(mp1)), (HMODULE)LONGFROMMP(mp2), &in->table));
    case HM_CREATE_HELP_TABLE:
        return MRFROMLONG(loadTable((PHELPTABLE)PVOIDFROMMP(mp1), NULLHANDLE, &in->table));
    case HM_SET_HELP_LIBRARY_NAME: {
        std::map<USHORT, Panel> panels;
        ULONG rc = loadLibraries((PCSZ)PVOIDFROMMP(mp1), &panels);
        if (rc == 0)
            in->panels = std::move(panels);
        return MRFROMLONG(rc);
    }
    case HM_REPLACE_HELP_FOR_HELP:
        return 0;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The first window from hwnd along its owners (then parents) whose id has a
// help table entry.
const TableEntry *entryAlong(Instance *in, HWND hwnd, HWND *where)
{
    for (int n = 0; hwnd && hwnd != HWND_DESKTOP && n < 32; ++n) {
        if (const TableEntry *e = entryFor(in, WinQueryWindowUShort(hwnd, QWS_ID))) {
            *where = hwnd;
            return e;
        }
        HWND o = WinQueryWindow(hwnd, QW_OWNER);
        hwnd = o ? o : WinQueryWindow(hwnd, QW_PARENT);
    }
    return nullptr;
}

} // namespace

void registerHelpClasses(HAB hab)
{
    WinRegisterClass(hab, kInstanceClass, instanceProc, 0, 0);
    WinRegisterClass(hab, kClientClass, clientProc, CS_SIZEREDRAW, 0);
}

bool helpForWindow(HWND hwndDlg, ULONG idControl)
{
    HWND hi = WinQueryHelpInstance(hwndDlg);
    Instance *in = instanceOf(hi);
    if (!in)
        return false;
    USHORT idDlg = WinQueryWindowUShort(hwndDlg, QWS_ID);
    USHORT item = (USHORT)idControl;
    if (!item) {
        HWND f = WinQueryFocus(HWND_DESKTOP);
        if (f && f != hwndDlg && WinIsChild(f, hwndDlg)) {
            while (WinQueryWindow(f, QW_PARENT) != hwndDlg)
                f = WinQueryWindow(f, QW_PARENT);
            item = WinQueryWindowUShort(f, QWS_ID);
        }
    }
    if (const TableEntry *e = entryFor(in, idDlg))
        return showFor(in, e, item ? item : idDlg);
    // A dialog without an entry of its own is an item of its owner frame.
    HWND where = NULLHANDLE;
    HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
    if (const TableEntry *e = entryAlong(in, owner, &where)) {
        USHORT panel = subLookup(e, idDlg);
        if (panel)
            return display(in, panel) == 0;
        return showFor(in, e, item);
    }
    notifyError(in, HMERR_HELPITEM_NOT_FOUND);
    return false;
}

bool helpForMenuItem(HWND hwndOwner, ULONG idItem)
{
    Instance *in = instanceOf(WinQueryHelpInstance(hwndOwner));
    if (!in)
        return false;
    HWND where = NULLHANDLE;
    if (const TableEntry *e = entryAlong(in, hwndOwner, &where))
        return showFor(in, e, (USHORT)idItem);
    notifyError(in, HMERR_HELPITEM_NOT_FOUND);
    return false;
}

} // namespace os2

using namespace os2;

extern "C" HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT phinit)
{
    if (!phinit) {
        wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return NULLHANDLE;
    }
    if (phinit->cb < sizeof(HELPINIT)) {
        phinit->ulReturnCode = HMERR_HELP_INST_CALLED_INVALID;
        return NULLHANDLE;
    }
    auto *in = new Instance;
    ULONG rc = loadLibraries(phinit->pszHelpLibraryName, &in->panels);
    if (rc == 0)
        rc = loadTable(phinit->phtHelpTable, phinit->hmodHelpTableModule, &in->table);
    if (rc != 0) {
        phinit->ulReturnCode = rc;
        delete in;
        return NULLHANDLE;
    }
    in->title = phinit->pszHelpWindowTitle ? phinit->pszHelpWindowTitle : "Help";
    in->showId = phinit->fShowPanelId;
    HWND hwnd = WinCreateWindow(HWND_OBJECT, kInstanceClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 0, NULL, NULL);
    if (!hwnd) {
        phinit->ulReturnCode = HMERR_NO_MEMORY;
        delete in;
        return NULLHANDLE;
    }
    in->hwnd = hwnd;
    {
        std::lock_guard<std::mutex> g(gLock);
        instances()[hwnd] = in;
    }
    phinit->ulReturnCode = 0;
    return hwnd;
}

extern "C" BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance)
{
    Instance *in = nullptr;
    {
        std::lock_guard<std::mutex> g(gLock);
        auto it = instances().find(hwndHelpInstance);
        if (it == instances().end()) {
            wmSetError(HMERR_INVALID_DESTROY_HELP_INST);
            return FALSE;
        }
        in = it->second;
        instances().erase(it);
        for (auto a = associations().begin(); a != associations().end();)
            a = a->second == hwndHelpInstance ? associations().erase(a) : std::next(a);
    }
    if (in->frame && WinIsWindow(0, in->frame))
        WinDestroyWindow(in->frame);
    WinDestroyWindow(hwndHelpInstance);
    delete in;
    return TRUE;
}

extern "C" BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp)
{
    if (!hwndApp || !WinIsWindow(0, hwndApp)) {
        wmSetError(HMERR_INVALID_ASSOC_APP_WND);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(gLock);
    if (!hwndHelpInstance) {
        associations().erase(hwndApp);
        return TRUE;
    }
    auto it = instances().find(hwndHelpInstance);
    if (it == instances().end()) {
        wmSetError(HMERR_INVALID_ASSOC_HELP_INST);
        return FALSE;
    }
    associations()[hwndApp] = hwndHelpInstance;
    if (!it->second->active)
        it->second->active = hwndApp;
    return TRUE;
}

extern "C" HWND APIENTRY WinQueryHelpInstance(HWND hwndApp)
{
    for (int n = 0; hwndApp && hwndApp != HWND_DESKTOP && hwndApp != HWND_OBJECT && n < 64; ++n) {
        {
            std::lock_guard<std::mutex> g(gLock);
            auto it = associations().find(hwndApp);
            if (it != associations().end())
                return it->second;
        }
        HWND o = WinQueryWindow(hwndApp, QW_OWNER);
        hwndApp = o ? o : WinQueryWindow(hwndApp, QW_PARENT);
    }
    return NULLHANDLE;
}

extern "C" HWND APIENTRY WinQueryHelpWindow(HWND hwndHelpInstance)
{
    Instance *in = instanceOf(hwndHelpInstance);
    if (!in || !in->frame || !WinIsWindowVisible(in->frame))
        return NULLHANDLE;
    return in->frame;
}
