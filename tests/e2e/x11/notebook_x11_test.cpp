// The notebook on a real X server: a dialog whose notebook holds three
// page dialogs; a click on a tab (xdotool) turns to its page and Alt with
// a tab's mnemonic turns to that one, while the key does not reach the
// page's entry field. The screen is kept as a picture.
#include <gtest/gtest.h>

#include "os2.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The test finds the notebook by its id, 601. Its pages are not listed here, as they are dialogs
// of their own.
const DLGTITEM aBookItems[] = {
    {WC_NOTEBOOK, "", 601, 4, 24, 290, 170, WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~Save", DID_OK, 4, 4, 40, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE},
};
const DLGTEMPLATE dlgBook = DLG_TEMPLATE(9900, "Notebook on X", 20, 20, 300, 200, FS_DLGBORDER,
                                         FCF_TITLEBAR | FCF_SYSMENU, aBookItems);
// One template serves all three pages, so their entry fields share the id 11 and must be looked up
// through the page they belong to.
const DLGTITEM aPageItems[] = {
    {WC_STATIC, "Value:", 10, 4, 100, 40, 8, SS_TEXT | DT_LEFT | WS_VISIBLE},
    {WC_ENTRYFIELD, "", 11, 48, 100, 100, 8, ES_MARGIN | WS_TABSTOP | WS_VISIBLE},
};
const DLGTEMPLATE dlgPage = DLG_TEMPLATE(9910, "", 0, 0, 200, 130, WS_CLIPSIBLINGS, 0, aPageItems);
// Makes both templates known by number, which is how WinLoadDlg finds them when it is given no
// module.
OS2_RESOURCES_BEGIN(notebookx)
    OS2_RESOURCE(RT_DIALOG, 9900, &dlgBook)
    OS2_RESOURCE(RT_DIALOG, 9910, &dlgPage)
OS2_RESOURCES_END(notebookx)

void pump(HAB hab, std::chrono::milliseconds d, const std::function<bool()> &done)
{
    // With a predicate that is never true this simply handles messages for the given time, which
    // the test uses to let windows settle and paint.
    auto end = std::chrono::steady_clock::now() + d;
    QMSG q;
    while (std::chrono::steady_clock::now() < end && !done()) {
        while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
        std::this_thread::sleep_for(5ms);
    }
}

// Keeps the whole screen as the X server has it, so window manager decorations are included. If
// the server gives no image the picture is left out and the test continues.
void screenshot(Display *dpy, const std::string &name)
{
    int W = DisplayWidth(dpy, DefaultScreen(dpy)), H = DisplayHeight(dpy, DefaultScreen(dpy));
    XImage *img = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, W, H, AllPlanes, ZPixmap);
    if (!img)
        return;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    unsigned char *data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Each pixel takes 32 bits in cairo's RGB24 with the top byte unused. Stride is in bytes, so
    // the row is found before the cast.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            reinterpret_cast<uint32_t *>(data + y * stride)[x] = XGetPixel(img, x, y) & 0xFFFFFF;
    cairo_surface_mark_dirty(s);
    // The result is ignored because the directory may already be there. An unset or empty variable
    // gives a name such as x11_bare_notebook_third_page.png.
    mkdir(ZEQ_ARTIFACT_DIR, 0755);
    const char *wm = std::getenv("ZEQ_E2E_WM");
    std::string path = std::string(ZEQ_ARTIFACT_DIR) + "/x11_" + (wm && *wm ? wm : "bare") + "_" + name + ".png";
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    XDestroyImage(img);
}

TEST(NotebookOnX11, TabClickAndMnemonicTurnPages)
{
    setenv("OS2_DRIVER", "x11", 1);
    // Stays open to the end, since the picture is taken through it.
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    int H = DisplayHeight(dpy, DefaultScreen(dpy));
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, NULL, NULLHANDLE, 9900, NULL);
    ASSERT_NE(dlg, NULLHANDLE);
    HWND book = WinWindowFromID(dlg, 601);
    // The new style bit is added to those already there; writing it alone would drop WS_VISIBLE
    // and WS_TABSTOP.
    WinSetWindowULong(book, QWL_STYLE, WinQueryWindowULong(book, QWL_STYLE) | BKS_SPIRALBIND);
    PCSZ tabs[] = {"~General", "~Screen", "~Desktop"};
    HWND pages[3];
    ULONG ids[3];
    // Pages are added at the end, so ids[i], pages[i] and tabs[i] belong together. tabs[i] + 1
    // steps over the tilde: "~General" marks G as the mnemonic on the tab, while the status line
    // and the entry field get "General".
    for (int i = 0; i < 3; ++i) {
        pages[i] = WinLoadDlg(dlg, dlg, NULL, NULLHANDLE, 9910, NULL);
        ids[i] = LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, MPVOID,
                                       MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE, BKA_LAST)));
        WinSendMsg(book, BKM_SETTABTEXT, MPFROMLONG(ids[i]), MPFROMP(tabs[i]));
        WinSendMsg(book, BKM_SETSTATUSLINETEXT, MPFROMLONG(ids[i]), MPFROMP(tabs[i] + 1));
        // Ties the page dialog to its notebook page, so that turning pages shows and hides it.
        WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids[i]), MPFROMHWND(pages[i]));
        WinSetDlgItemText(pages[i], 11, tabs[i] + 1);
    }
    WinSendMsg(book, BKM_SETDIMENSIONS, MPFROM2SHORT(80, 22), MPFROMSHORT(BKA_MAJORTAB));
    // The two zeros are not a size: without SWP_SIZE the dialog keeps the one from its template.
    WinSetWindowPos(dlg, HWND_TOP, 40, 40, 0, 0, SWP_MOVE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    // Asks the notebook anew at each call, so it can serve both as the pump's condition and in the
    // checks.
    auto top = [&] { return (ULONG)LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_TOP, 0))); };
    pump(hab, 1500ms, [] { return false; });

    // The third tab: right of the page, third from the top (22 + 2 apart).
    RECTL rc;
    WinQueryWindowRect(book, &rc);
    // Measured from the notebook's top right corner: 6 to the first tab, 11 to its middle and two
    // steps of 24, together 65 down. The first tab's middle would be 17 down and the second's 41.
    // 20 in from the right is within the 80 wide tab.
    POINTL pt = {rc.xRight - 20, rc.yTop - 6 - 11 - 2 * 24};
    WinMapWindowPoints(book, HWND_DESKTOP, &pt, 1);
    // xdotool has finished when this returns, but the click still waits in the queue; the pump
    // below is what acts on it.
    std::system(("xdotool mousemove " + std::to_string(pt.x) + " " + std::to_string(H - 1 - pt.y) + " click 1")
                    .c_str());
    pump(hab, 3000ms, [&] { return top() == ids[2]; });
    // The pump does not tell a timeout from success, so the page is checked again.
    EXPECT_EQ(top(), ids[2]);
    EXPECT_TRUE(WinIsWindowVisible(pages[2]));
    EXPECT_FALSE(WinIsWindowVisible(pages[0]));
    pump(hab, 500ms, [] { return false; });
    screenshot(dpy, "notebook_third_page");

    // Alt+S from the page's entry field turns to "~Screen"; the field keeps its text.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(pages[2], 11));
    // Lets the focus change be handled before the key is sent, as the key must arrive while the
    // third page's field has the focus.
    pump(hab, 200ms, [] { return false; });
    std::system("xdotool key alt+s");
    pump(hab, 3000ms, [&] { return top() == ids[1]; });
    EXPECT_EQ(top(), ids[1]);
    // The third page is hidden by now but still exists, so its text can be read. An "s" that had
    // reached the field would have changed "Desktop".
    char buf[32] = "";
    WinQueryDlgItemText(pages[2], 11, sizeof buf, buf);
    EXPECT_STREQ(buf, "Desktop");
    // Turning the page must also move the focus to the new page's field, or typing would go to a
    // hidden one.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(pages[1], 11));

    // Takes the notebook and the page dialogs with it, so they are not destroyed one by one. The
    // queue goes after its windows.
    WinDestroyWindow(dlg);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    XCloseDisplay(dpy);
}

} // namespace
