// The program's help tables against its help library: every panel a table
// names is in the library, and so F1 on any item the tables know shows
// help instead of "Help request failed".
#include "zeqmain.h"
#include "os2test_wm.h"
#include "helplib.hpp"

#include <gtest/gtest.h>
#include <set>

namespace {

const void *Resource(ULONG type, ULONG id)
{
    return os2test::resourceData(NULLHANDLE, type, id);
}

bool IsResourceRef(const void *p)
{
    return ((ULONG)p & 0xffff0000UL) == 0xffff0000UL;
}

TEST(HelpTables, EveryPanelTheTablesNameIsInTheLibrary)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 50);
    ULONG ulCode = 0;
    HWND hwndHelp = os2test::CreateProgramHelp(hab, &ulCode);
    ASSERT_NE(hwndHelp, NULLHANDLE) << ulCode;

    const HELPTABLE *pht = static_cast<const HELPTABLE *>(Resource(RT_HELPTABLE, ZEQ_HELPTABLE_ID));
    ASSERT_NE(pht, nullptr);
    std::set<ULONG> panels;
    size_t nEntries = 0;
    for (; pht->idAppWindow != 0; ++pht, ++nEntries) {
        if (pht->idExtPanel)
            panels.insert(pht->idExtPanel);
        const USHORT *sub = pht->phstHelpSubTable;
        ASSERT_TRUE(IsResourceRef(sub)) << pht->idAppWindow;
        sub = static_cast<const USHORT *>(Resource(RT_HELPSUBTABLE, LOUSHORT((ULONG)sub)));
        ASSERT_NE(sub, nullptr) << "window " << pht->idAppWindow << " names a subtable the program lacks";
        ASSERT_GE(sub[0], 2);
        for (const USHORT *p = sub + 1; p[0] != 0; p += sub[0])
            panels.insert(p[1]);
    }
    EXPECT_GE(nEntries, 17u);
    // The popup menu's commands have panels of their own.
    for (ULONG id = ID_CONFIGMENU; id <= ID_EXITNOW; id++)
        EXPECT_TRUE(panels.count(id)) << "command " << id << " has no help";
    for (ULONG panel : panels) {
        MRESULT mr = WinSendMsg(hwndHelp, HM_DISPLAY_HELP, MPFROMSHORT(panel), MPFROMSHORT(HM_RESOURCEID));
        EXPECT_EQ(LONGFROMMR(mr), 0) << "panel " << panel << " is not in the library";
    }
    WinDestroyHelpInstance(hwndHelp);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
