// The window-tree dump: every window under the desktop and the object
// window, one line each, indented by depth, the items of every menu
// (through the menu's own messages, so a submenu is listed under its item)
// and the lines of every list box.
//
// SIGUSR1 only posts a semaphore; a thread of the platform waits on it and
// writes the dump to $OS2_DUMP, so nothing but sem_post runs in the
// signal handler. That thread has a message queue of its own, made on the
// first dump, because the window texts and menu items are asked for with
// messages that the windows' own threads answer.
#include "os2.h"
#include "pmframe.h"
#include "frame.hpp"
#include "settings.hpp"
#include "wm.hpp"

#include <csignal>
#include <cstdio>
#include <semaphore.h>
#include <string>
#include <thread>

namespace {

std::string quoted(const char *s)
{
    std::string out = "\"";
    for (; *s; s++) {
        unsigned char c = (unsigned char)*s;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

std::string className(HWND hwnd)
{
    char buf[64] = "";
    WinQueryClassName(hwnd, sizeof buf, buf);
    buf[sizeof buf - 1] = 0;
    return buf;
}

std::string windowText(HWND hwnd)
{
    LONG len = WinQueryWindowTextLength(hwnd);
    if (len <= 0)
        return "";
    std::string s((size_t)len + 1, '\0');
    LONG got = WinQueryWindowText(hwnd, len + 1, s.data());
    s.resize((size_t)std::max(0L, std::min(got, len)));
    return s;
}

void indent(FILE *f, int depth)
{
    for (int i = 0; i < depth; i++)
        std::fputs("  ", f);
}

void dumpMenu(FILE *f, HWND hwndMenu, int depth, int guard);

void dumpList(FILE *f, HWND hwndList, int depth)
{
    SHORT count = SHORT1FROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, 0, 0));
    for (SHORT i = 0; i < count; i++) {
        char text[512] = "";
        WinSendMsg(hwndList, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
        text[sizeof text - 1] = 0;
        indent(f, depth);
        std::fprintf(f, "line %d text %s\n", i, quoted(text).c_str());
    }
}

void dumpWindow(FILE *f, HWND hwnd, int depth)
{
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    std::string cls = className(hwnd);
    indent(f, depth);
    std::fprintf(f, "hwnd 0x%08lx class %s id 0x%04x text %s style 0x%08lx pos %ld,%ld size %ldx%ld %s%s\n", hwnd,
                 quoted(cls.c_str()).c_str(), WinQueryWindowUShort(hwnd, QWS_ID),
                 quoted(windowText(hwnd).c_str()).c_str(), WinQueryWindowULong(hwnd, QWL_STYLE), swp.x, swp.y,
                 swp.cx, swp.cy, WinIsWindowVisible(hwnd) ? "visible" : "hidden",
                 os2::wmIsForeign(hwnd) ? " foreign" : "");
    if (cls == "#4")
        dumpMenu(f, hwnd, depth + 1, 0);
    if (cls == "#7")
        dumpList(f, hwnd, depth + 1);
    HENUM henum = WinBeginEnumWindows(hwnd);
    HWND hwndChild;
    while ((hwndChild = WinGetNextWindow(henum)) != NULLHANDLE)
        dumpWindow(f, hwndChild, depth + 1);
    WinEndEnumWindows(henum);
}

void dumpMenu(FILE *f, HWND hwndMenu, int depth, int guard)
{
    if (guard > 16)
        return;   // a menu that is its own submenu somewhere
    SHORT count = SHORT1FROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMCOUNT, 0, 0));
    for (SHORT pos = 0; pos < count; pos++) {
        SHORT id = SHORT1FROMMR(WinSendMsg(hwndMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(pos), 0));
        MENUITEM mi{};
        WinSendMsg(hwndMenu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi));
        char text[256] = "";
        WinSendMsg(hwndMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
        text[sizeof text - 1] = 0;
        indent(f, depth);
        std::fprintf(f, "item %d id %d text %s style 0x%04x attr 0x%04x", pos, id, quoted(text).c_str(),
                     mi.afStyle, mi.afAttribute);
        if (mi.hwndSubMenu)
            std::fprintf(f, " submenu 0x%08lx", mi.hwndSubMenu);
        std::fputc('\n', f);
        if (mi.hwndSubMenu && mi.hwndSubMenu != hwndMenu)
            dumpMenu(f, mi.hwndSubMenu, depth + 1, guard + 1);
    }
}

sem_t g_dumpSem;

void onSignal(int)
{
    sem_post(&g_dumpSem);
}

void dumpThread()
{
    bool haveQueue = false;
    for (;;) {
        if (sem_wait(&g_dumpSem) != 0)
            continue;
        if (!haveQueue) {
            HAB hab = WinInitialize(0);
            haveQueue = os2::wmCreateServiceQueue(hab) != NULLHANDLE;
        }
        std::string path = os2::setting("OS2_DUMP");
        if (!path.empty())
            WinDumpWindowTree(path.c_str());
    }
}

} // namespace

namespace os2 {

void dumpInstallSignal()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    sem_init(&g_dumpSem, 0, 0);
    std::thread(dumpThread).detach();
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
}

} // namespace os2

extern "C" BOOL APIENTRY WinDumpWindowTree(PCSZ pszFile)
{
    if (!pszFile || !*pszFile) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    FILE *f = std::fopen(pszFile, "w");
    if (!f)
        return FALSE;
    std::fprintf(f, "desktop\n");
    dumpWindow(f, WinQueryDesktopWindow(0, 0), 1);
    std::fprintf(f, "object\n");
    dumpWindow(f, WinQueryObjectWindow(HWND_DESKTOP), 1);
    bool ok = std::ferror(f) == 0;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
