// The program installation notebook on a real X server: the user clicks
// "Find Application...", types a program's path into the file dialog and
// presses Enter, then OK; page 1 then holds the program, its directory,
// its title and its session type. All input goes through xdotool.
#include "os2.h"
#include "os2test_dlg.h"
#include "proginst.h"
#include "zeqmain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct Point { LONG x, y; };

// A control's centre in X coordinates relative to the dialog's window.
Point centreOf(HWND dlg, ULONG id)
{
    SWP dlgPos, swp;
    WinQueryWindowPos(dlg, &dlgPos);
    HWND h = WinWindowFromID(dlg, id);
    WinQueryWindowPos(h, &swp);
    POINTL pt = {swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(h, dlg, &pt, 1);
    return {pt.x, dlgPos.cy - 1 - pt.y};
}

int Xdo(const std::string &args)
{
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
}

// A screenshot of the whole X screen, one per variant (bare, openbox).
bool Shot(const char *name)
{
    const char *wm = std::getenv("ZEQ_E2E_WM");
    std::string path = std::string(ZEQ_ARTIFACT_DIR) + "/" + name + "_" + (wm && *wm ? wm : "bare") + ".png";
    return std::system(("import -window root '" + path + "' >/dev/null 2>&1").c_str()) == 0;
}

struct Script {
    Point find{}, ok{};
    std::thread th;
    std::atomic<bool> done{false};
    std::atomic<bool> shot{false};
} script;

VOID APIENTRY OnDialog(PVOID, HWND dlg, ULONG id)
{
    if (id != IDD_PROGRAMINSTALLATION)
        return;
    WinUpdateWindow(dlg);
    // Page 1's button lies inside the notebook; reach it through the page.
    HWND book = WinWindowFromID(dlg, IDNB_PROGRAM);
    ULONG first = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
    HWND page = (HWND)LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(first), MPVOID));
    SWP dlgPos, swp;
    WinQueryWindowPos(dlg, &dlgPos);
    HWND btn = WinWindowFromID(page, IDPB_FINDAPPLICATION);
    WinQueryWindowPos(btn, &swp);
    POINTL pt = {swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(btn, dlg, &pt, 1);
    script.find = {pt.x, dlgPos.cy - 1 - pt.y};
    script.ok = centreOf(dlg, DID_OK);
    script.th = std::thread([] {
        const std::string win = "$(xdotool search --sync --onlyvisible --name 'Program Installation' | head -1)";
        Xdo("mousemove --window " + win + " " + std::to_string(script.find.x) + " " + std::to_string(script.find.y) +
            " click 1");
        Xdo("search --sync --onlyvisible --name 'Zeq File Search'");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Xdo("type --delay 20 'C:\\usr\\bin\\xclock'");
        Xdo("key Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        script.shot = Shot("proginst_x11_found");
        Xdo("mousemove --window " + win + " " + std::to_string(script.ok.x) + " " + std::to_string(script.ok.y) +
            " click 1");
        script.done = true;
    });
}

const OS2TESTRESPONDER responder{nullptr, OnDialog, nullptr, nullptr};

KEYDATA keys[ZEQ_KEYCOUNT];

TEST(ProgramInstallationOnX, FindApplicationByMouseAndKeyboardFillsPageOne)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    setenv("OS2_DRIVES", "C:=/", 1);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    std::memset(&HookParameters, 0, sizeof(HookParameters));
    HookParameters.hab = hab;
    HookParameters.lScreenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    HookParameters.lScreenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    HookParameters.lVirtualDesktopRight = HookParameters.lScreenCx * 3;
    HookParameters.lVirtualDesktopTop = HookParameters.lScreenCy;
    for (ULONG i = 0; i < ZEQ_KEYCOUNT; i++) {
        keys[i].usFlags = i < 36 ? KC_CTRL : KC_ALT;
        keys[i].usCharacter = (UCHAR)"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[i % 36];
    }
    HookParameters.pKeyData = keys;
    Os2TestSetResponder(&responder);

    SESSIONDATA sd;
    std::memset(&sd, 0, sizeof(sd));
    std::strcpy((char *)sd.PgmTitle, "Insert here please");
    std::strcpy((char *)sd.PgmInputs, "-old");
    sd.PgmDosSettings = strdup("");
    sd.PgmEnvironment = strdup("");
    sd.SessionType = 0;
    sd.KeyControl = KC_CTRL;
    sd.WindowControl = SWP_RESTORE;
    ULONG ul = ProgramInstallation(HWND_DESKTOP, &sd);
    if (script.th.joinable())
        script.th.join();
    Os2TestSetResponder(nullptr);

    EXPECT_TRUE(script.done);
    EXPECT_TRUE(script.shot);
    EXPECT_EQ(ul, (ULONG)DID_OK);
    EXPECT_STREQ((PCSZ)sd.PgmName, "C:\\usr\\bin\\xclock");
    EXPECT_STREQ((PCSZ)sd.PgmDirectory, "C:\\usr\\bin");
    EXPECT_STREQ((PCSZ)sd.PgmTitle, "xclock");
    EXPECT_STREQ((PCSZ)sd.PgmInputs, "");         // the typed path went to the file dialog only
    EXPECT_EQ(sd.SessionType, PROG_PM);
    free(sd.PgmDosSettings);
    free(sd.PgmEnvironment);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
