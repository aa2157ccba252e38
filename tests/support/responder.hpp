// responder.hpp - answers message boxes and modal dialogs in tests, and
// keeps a journal of every box shown and every dialog run.
//
//     os2test::Responder r;
//     r.answerBox(3101, MBID_OK);
//     r.onDialog(800, [](HWND dlg) { WinSetDlgItemText(dlg, 801, "x");
//                                    WinDismissDlg(dlg, DID_OK); });
//     ... code under test ...
//     EXPECT_EQ(r.boxes().at(0).title, "Zeq: User Information");
//
// A box or dialog that the test did not answer fails the test and is
// ended at once (a box with its default button, a dialog with
// DID_ERROR), so a forgotten answer never hangs the test.
#pragma once

#include "os2.h"
#include "os2test_dlg.h"

#include <functional>
#include <string>
#include <vector>

namespace os2test {

struct BoxSeen {
    HWND hwndParent = NULLHANDLE;
    HWND hwndOwner = NULLHANDLE;
    ULONG id = 0;
    std::string title;
    std::string text;
    ULONG style = 0;
    ULONG result = 0;
};

struct DialogSeen {
    ULONG id = 0;
    ULONG result = 0;
};

class Responder {
public:
    Responder();
    ~Responder();
    Responder(const Responder &) = delete;
    Responder &operator=(const Responder &) = delete;

    // The next box (of any id) is answered with mbid.
    void answerBox(ULONG mbid);
    // The next box with window id `id` is answered with mbid.
    void answerBox(ULONG id, ULONG mbid);
    // The next dialog with id `id`: fn gets the dialog after WM_INITDLG. It
    // may set controls, post input and dismiss; if it does not dismiss, the
    // dialog's loop runs (on the input it queued).
    void onDialog(ULONG id, std::function<void(HWND)> fn);
    // The next dialog with id `id` is dismissed with result.
    void dismissDialog(ULONG id, ULONG result);
    // Answers not used so far.
    size_t pendingAnswers() const { return boxAnswers_.size() + dlgAnswers_.size(); }

    const std::vector<BoxSeen> &boxes() const { return boxes_; }
    const std::vector<DialogSeen> &dialogs() const { return dialogs_; }
    void clear();

private:
    struct BoxAnswer { bool anyId; ULONG id; ULONG mbid; };
    struct DlgAnswer { ULONG id; std::function<void(HWND)> fn; };
    static ULONG APIENTRY onBox(PVOID self, const OS2TESTBOX *box);
    static VOID APIENTRY onDlg(PVOID self, HWND hwnd, ULONG id);
    static VOID APIENTRY onEnd(PVOID self, HWND hwnd, ULONG id, ULONG result);

    std::vector<BoxAnswer> boxAnswers_;
    std::vector<DlgAnswer> dlgAnswers_;
    std::vector<BoxSeen> boxes_;
    std::vector<DialogSeen> dialogs_;
    std::vector<HWND> openBoxes_;
    std::vector<size_t> openBoxIndex_;
};

} // namespace os2test
