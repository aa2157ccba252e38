// dialog_responder.cpp - the test responder hook of boxes and dialogs.
#include "os2.h"
#include "os2test_dlg.h"
#include "resources.hpp"

#include <mutex>

namespace os2 {
namespace {
std::mutex gLock;
OS2TESTRESPONDER gResp = {nullptr, nullptr, nullptr, nullptr};

// Hands out a copy, so the lock is already released when a callback runs. A callback can therefore
// call Os2TestSetResponder without deadlocking on this non-recursive mutex, while a call in
// progress keeps the old set.
OS2TESTRESPONDER current()
{
    std::lock_guard<std::mutex> g(gLock);
    return gResp;
}
} // namespace

ULONG responderBox(const OS2TESTBOX &box)
{
    OS2TESTRESPONDER r = current();
    // With no box callback the result is 0, the same as a callback that returns 0.
    return r.pfnBox ? r.pfnBox(r.pUser, &box) : 0;
}

void responderDialog(HWND hwndDlg, ULONG idDlg)
{
    OS2TESTRESPONDER r = current();
    if (r.pfnDialog)
        r.pfnDialog(r.pUser, hwndDlg, idDlg);
}

void responderEnd(HWND hwndDlg, ULONG idDlg, ULONG ulResult)
{
    OS2TESTRESPONDER r = current();
    if (r.pfnEnd)
        r.pfnEnd(r.pUser, hwndDlg, idDlg, ulResult);
}

} // namespace os2

// Replaces the whole set under the lock; null clears it. Only the previous pUser comes back.
extern "C" PVOID APIENTRY Os2TestSetResponder(const OS2TESTRESPONDER *presp)
{
    std::lock_guard<std::mutex> g(os2::gLock);
    PVOID prev = os2::gResp.pUser;
    if (presp)
        os2::gResp = *presp;
    else
        os2::gResp = OS2TESTRESPONDER{nullptr, nullptr, nullptr, nullptr};
    return prev;
}
