// The program's start-up run in this process on a thread of its own: the
// shared record holds exactly what the start-up writes and zeros elsewhere.
#include "zeqmain.h"
#include "profile.h"
#include "os2test_dlg.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

ULONG APIENTRY AnswerDefault(PVOID, const OS2TESTBOX *pbox)
{
    return pbox->idDefault ? pbox->idDefault : MBID_OK;
}

bool AllZero(const void *p, size_t cb)
{
    const BYTE *b = static_cast<const BYTE *>(p);
    for (size_t i = 0; i < cb; i++)
        if (b[i])
            return false;
    return true;
}

#define EXPECT_ZERO(field) EXPECT_TRUE(AllZero(&hp.field, sizeof hp.field)) << #field

// The record as it stands when the main window is about to run its first
// start-up message: what steps 1 to 22 wrote, and nothing else yet.
HOOKPARAMETERS hpAtStartup;
bool fSeenStartup;

BOOL EXPENTRY SnapshotAtStartup(HAB, PQMSG pqmsg, ULONG)
{
    if (pqmsg->msg == WM_STARTUP && !fSeenStartup) {
        std::memcpy(&hpAtStartup, pHookParameters, sizeof hpAtStartup);
        fSeenStartup = true;
    }
    return FALSE;
}

TEST(ZeqMain, RecordAfterStartHoldsOnlyWhatTheStartWrites)
{
    OS2TESTRESPONDER r{AnswerDefault, nullptr, nullptr, nullptr};
    Os2TestSetResponder(&r);
    HAB habTest = WinInitialize(0);
    ASSERT_TRUE(WinSetHook(habTest, NULLHANDLE, HK_INPUT, (PFN)SnapshotAtStartup, NULLHANDLE));
    int iResult = -1;
    std::thread program([&] { iResult = ZeqMain(); });

    for (int i = 0; i < 500 && !fSeenStartup; i++)
        DosSleep(10);
    ASSERT_TRUE(fSeenStartup);
    DosSleep(300);
    WinReleaseHook(habTest, NULLHANDLE, HK_INPUT, (PFN)SnapshotAtStartup, NULLHANDLE);
    const HOOKPARAMETERS &hp = hpAtStartup;
    ASSERT_NE(hp.hwndPopupMenu, NULLHANDLE);

    // Written by the start-up.
    EXPECT_NE(hp.ptib, nullptr);
    EXPECT_NE(hp.ppib, nullptr);
    EXPECT_NE(hp.pKeyData, nullptr);
    EXPECT_NE(hp.hab, NULLHANDLE);
    EXPECT_NE(hp.hmq, NULLHANDLE);
    EXPECT_NE(hp.hwndFrame, NULLHANDLE);
    EXPECT_NE(hp.hwndClient, NULLHANDLE);
    EXPECT_NE(hp.hDLLHook, NULLHANDLE);
    EXPECT_EQ(hp.ulProcessId, (ULONG)getpid());
    EXPECT_EQ(hp.MenuDataId, 1500);
    EXPECT_EQ(hp.ulOverviewFCF, 0x4100d80dUL);
    EXPECT_EQ(hp.ulOverviewFCFDefault, 0x41005009UL);
    EXPECT_EQ(hp.ulClickFlag, 115UL);
    EXPECT_NE(std::strstr((char *)hp.ucIniPath, ".ini"), nullptr) << hp.ucIniPath;
    EXPECT_NE(hp.ucProgramPath[0], 0);
    for (ULONG i = 0; i < ZEQ_KEYCOUNT; i++)
        EXPECT_EQ(hp.pKeyData[i].ulBound, 0UL);
    EXPECT_EQ(hp.ulStatusFlag & ~DS_PROFILEMASK, 0UL) << "no run-time bits without options";

    // Nobody else has written yet.
    EXPECT_ZERO(ulUnused20);
    EXPECT_ZERO(ulUnused24);
    EXPECT_ZERO(hwndThread);
    EXPECT_ZERO(hwndSpooler);
    EXPECT_ZERO(hwndSpoolerContainer);
    EXPECT_ZERO(hwndWPSContainer);
    EXPECT_ZERO(hwndDesktop);
    EXPECT_ZERO(hwndWindowList);
    EXPECT_ZERO(hwndActive);
    EXPECT_ZERO(pMenuRoot);
    EXPECT_ZERO(pMenuCurrent);
    EXPECT_ZERO(pSpoolerRecord);
    EXPECT_ZERO(pSpoolerSelected);
    EXPECT_ZERO(lLastWindow);
    EXPECT_ZERO(wdWindow);
    EXPECT_ZERO(ulLogicalDrives);
    EXPECT_ZERO(lHorizontalScroll);
    EXPECT_ZERO(lVerticalScroll);
    EXPECT_ZERO(fScaleX);
    EXPECT_ZERO(fScaleY);
    EXPECT_ZERO(ulUnused26148);
    EXPECT_ZERO(ucUnused26160);
    EXPECT_ZERO(swpOverviewClient);
    EXPECT_ZERO(lDisplayX);
    EXPECT_ZERO(lDisplayY);
    EXPECT_ZERO(pConfigFile);
    // The spooler library's handle: the start-up loaded it (it is built
    // beside the platform; without a scheduler it is unloaded later).
    EXPECT_NE(hp.hDLLSpooler, NULLHANDLE);

    // A font dropped on the smarticon bar becomes the popup menu's font.
    ASSERT_NE(hp.hwndSmarticonBar, NULLHANDLE);
    static const char szFont[] = "10.Courier";
    WinSetPresParam(hp.hwndSmarticonBar, PP_FONTNAMESIZE, sizeof szFont, (PVOID)szFont);
    EXPECT_STREQ((char *)HookParameters.ucPopupMenuFont, szFont);
    char szMenuFont[64] = "";
    ULONG ulId = 0;
    WinQueryPresParam(hp.hwndPopupMenu, PP_FONTNAMESIZE, 0, &ulId, sizeof szMenuFont, szMenuFont, QPF_NOINHERIT);
    EXPECT_STREQ(szMenuFont, szFont);

    WinPostMsg(hp.hwndClient, WM_CLOSE, MPVOID, MPVOID);
    HookParameters.ulStatusFlag |= DS_QUIT;
    program.join();
    EXPECT_EQ(iResult, 0);
    Os2TestSetResponder(nullptr);
    DosDelete((PCSZ)hp.ucIniPath);
    WinTerminate(habTest);
}

} // namespace
