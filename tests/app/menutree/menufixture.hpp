// The fixture of the menu tests: a message queue, the program's shared
// record reset, a popup menu window, a hotkey table, a configuration file
// in a private directory, and a responder that fails on unexpected boxes.
#pragma once

#include "zeqmain.h"
#include "menutree.h"
#include "popupmenu.h"
#include "configfile.h"
#include "responder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace menutest {

// A copy of what the control reports for one item. hwndSub lets a test go one level down by
// calling itemsOf again on that window.
struct PmItem {
    USHORT id;
    USHORT style;
    USHORT attr;
    HWND hwndSub;
    std::string text;
};

// The items of one menu window as the menu control holds them.
inline std::vector<PmItem> itemsOf(HWND hwndMenu)
{
    std::vector<PmItem> v;
    LONG c = LONGFROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < c; i++) {
        // The control is asked by id, so the position is turned into an id first. FALSE keeps the
        // queries to this window and out of its submenus.
        USHORT id = (USHORT)LONGFROMMR(WinSendMsg(hwndMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), 0));
        MENUITEM mi{};
        WinSendMsg(hwndMenu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi));
        char sz[300] = "";
        WinSendMsg(hwndMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof(sz)), MPFROMP(sz));
        v.push_back({id, mi.afStyle, mi.afAttribute, mi.hwndSubMenu, sz});
    }
    return v;
}

// Puts a CR before each LF: "A\nB" becomes "A\r\nB". Text that already has CR LF would get a
// second CR.
inline std::string crlf(const std::string &s)
{
    std::string o;
    for (char c : s) {
        if (c == '\n')
            o += '\r';
        o += c;
    }
    return o;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        // The record is global and outlives a test, so it is cleared before the fields below are
        // filled in.
        memset(&HookParameters, 0, sizeof(HOOKPARAMETERS));
        HookParameters.hab = hab;
        HookParameters.MenuDataId = ID_FIRSTENTRY;
        // Default positions in the tests follow from this size: 150 is 15 % of 1000, and 560 is 70
        // % of 800.
        HookParameters.lScreenCx = 1000;
        HookParameters.lScreenCy = 800;
        for (int i = 0; i < ZEQ_KEYCOUNT; i++) {
            keys[i] = KEYDATA{};
            // Entries 0 to 35 are Ctrl with A to Z and 0 to 9. From 36 on the characters start
            // again with Alt, so entry 36 is Alt+A.
            keys[i].usFlags = i < 36 ? KC_CTRL : KC_ALT;
            keys[i].usCharacter = (USHORT)("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[i % 36]);
        }
        HookParameters.pKeyData = keys;
        HookParameters.hwndPopupMenu = WinCreateMenu(HWND_DESKTOP, NULL);
        // mkdtemp writes the final name into this array, so it can't be a string literal.
        char tmpl[] = "/tmp/zeqmenuXXXXXX";
        dir = mkdtemp(tmpl);
        cfgHost = dir + "/zeq.cfg";
        // The program gets the same file under a drive path: /tmp/x/zeq.cfg becomes
        // C:\tmp\x\zeq.cfg.
        std::string os2 = "C:" + cfgHost;
        for (char &c : os2)
            if (c == '/')
                c = '\\';
        CopyText(szConfigFile, os2.c_str(), sizeof(szConfigFile));
    }
    void TearDown() override
    {
        // The tree goes first and the queue last, as the window belongs to the queue.
        FreeMenuTree(HookParameters.pMenuRoot);
        HookParameters.pMenuRoot = nullptr;
        WinDestroyWindow(HookParameters.hwndPopupMenu);
        std::string cmd = "rm -rf '" + dir + "'";
        (void)!system(cmd.c_str());
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    void writeFile(const std::string &bytes, const std::string &path = "")
    {
        std::ofstream f(path.empty() ? cfgHost : path, std::ios::binary);
        f << bytes;
    }
    std::string readFile(const std::string &path = "")
    {
        // A file that can't be opened reads as an empty string.
        std::ifstream f(path.empty() ? cfgHost : path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Reads a file of these bytes as the main window does; no box expected.
    PMENUDATA load(const std::string &bytes)
    {
        writeFile(bytes);
        ReadConfiguration(NULLHANDLE);
        return HookParameters.pMenuRoot;
    }
    std::string save()
    {
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // method that returns one.
        EXPECT_TRUE(SaveConfiguration(NULLHANDLE));
        return readFile();
    }

    HAB hab = 0;
    HMQ hmq = 0;
    // HookParameters.pKeyData points into this array, so it is valid only as long as the fixture.
    KEYDATA keys[ZEQ_KEYCOUNT];
    std::string dir, cfgHost;
    os2test::Responder responder;
};

} // namespace menutest
