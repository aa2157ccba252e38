// A thread that waits for another keeps answering what that one sends to
// its windows: a working thread may end its work with a send to the window
// of the thread that waits for it.
#include "wmtest.hpp"
#include "bsedos.h"

using namespace wmtest;

namespace {

class Wait : public WmTest {};

HWND g_target;
MRESULT g_answer;

VOID APIENTRY SendThenEnd(ULONG)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    DosSleep(50);                    // the other thread is waiting by now
    g_answer = WinSendMsg(g_target, WM_USER + 7, MPFROMLONG(21), MPVOID);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

MRESULT EXPENTRY AnswerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_USER + 7)
        return MRFROMLONG(LONGFROMMP(mp1) * 2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(Wait, WaitingForAThreadAnswersItsSends)
{
    WinRegisterClass(hab(), "WaitTestAnswer", AnswerProc, 0, 0);
    g_target = track(WinCreateWindow(HWND_OBJECT, "WaitTestAnswer", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1,
                                     nullptr, nullptr));
    ASSERT_NE(g_target, NULLHANDLE);
    g_answer = 0;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, SendThenEnd, 0, 0, 65536), NO_ERROR);
    ASSERT_EQ(DosWaitThread(&tid, DCWW_WAIT), NO_ERROR);
    EXPECT_EQ(LONGFROMMR(g_answer), 42UL);
}

} // namespace
