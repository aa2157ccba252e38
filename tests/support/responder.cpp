// responder.cpp - the test responder of message boxes and dialogs.
#include "responder.hpp"

#include <gtest/gtest.h>

namespace os2test {

// Answers message boxes and dialogs from lists the test fills beforehand, and keeps a journal of
// what was shown. The constructor registers three callbacks with this object as their context.
// onBox and onDlg take the first fitting answer and use it up, while onEnd writes the result into
// the journal once the box or dialog has ended.
Responder::Responder()
{
    OS2TESTRESPONDER r = {&Responder::onBox, &Responder::onDlg, &Responder::onEnd, this};
    Os2TestSetResponder(&r);
}

Responder::~Responder()
{
    Os2TestSetResponder(nullptr);
    EXPECT_EQ(pendingAnswers(), 0u) << "answers given to the responder were never used";
}

void Responder::answerBox(ULONG mbid) { boxAnswers_.push_back({true, 0, mbid}); }
void Responder::answerBox(ULONG id, ULONG mbid) { boxAnswers_.push_back({false, id, mbid}); }
void Responder::onDialog(ULONG id, std::function<void(HWND)> fn) { dlgAnswers_.push_back({id, std::move(fn)}); }

void Responder::dismissDialog(ULONG id, ULONG result)
{
    dlgAnswers_.push_back({id, [result](HWND hwnd) { WinDismissDlg(hwnd, result); }});
}

void Responder::clear()
{
    boxes_.clear();
    dialogs_.clear();
}

ULONG APIENTRY Responder::onBox(PVOID self, const OS2TESTBOX *box)
{
    auto *r = static_cast<Responder *>(self);
    BoxSeen seen;
    seen.hwndParent = box->hwndParent;
    seen.hwndOwner = box->hwndOwner;
    seen.id = box->idWindow;
    seen.title = box->pszTitle ? box->pszTitle : "";
    seen.text = box->pszText ? box->pszText : "";
    seen.style = box->flStyle;
    r->boxes_.push_back(seen);
    r->openBoxes_.push_back(box->hwndBox);
    // Runs parallel to openBoxes_ and holds the box's place in boxes_, where onEnd fills in the
    // result.
    r->openBoxIndex_.push_back(r->boxes_.size() - 1);
    // Answers are tried in the order given: with one for id 3101 and then one for any id, box 3102
    // takes the second.
    for (auto it = r->boxAnswers_.begin(); it != r->boxAnswers_.end(); ++it)
        if (it->anyId || it->id == box->idWindow) {
            ULONG mbid = it->mbid;
            r->boxAnswers_.erase(it);
            return mbid;
        }
    ADD_FAILURE() << "unanswered message box " << box->idWindow << " \"" << seen.title << "\": " << seen.text;
    return box->idDefault ? box->idDefault : MBID_ERROR;
}

VOID APIENTRY Responder::onDlg(PVOID self, HWND hwnd, ULONG id)
{
    auto *r = static_cast<Responder *>(self);
    for (auto it = r->dlgAnswers_.begin(); it != r->dlgAnswers_.end(); ++it)
        if (it->id == id) {
            // Moved out and erased before the call, because fn may open another dialog that comes
            // back here and changes the list.
            auto fn = std::move(it->fn);
            r->dlgAnswers_.erase(it);
            fn(hwnd);
            return;
        }
    ADD_FAILURE() << "unanswered dialog " << id;
    WinDismissDlg(hwnd, DID_ERROR);
}

VOID APIENTRY Responder::onEnd(PVOID self, HWND hwnd, ULONG id, ULONG result)
{
    auto *r = static_cast<Responder *>(self);
    // Searches from the newest box back. A window not found among the open boxes is journalled as
    // a dialog.
    for (size_t k = r->openBoxes_.size(); k-- > 0;)
        if (r->openBoxes_[k] == hwnd) {
            r->boxes_[r->openBoxIndex_[k]].result = result;
            r->openBoxes_.erase(r->openBoxes_.begin() + (long)k);
            r->openBoxIndex_.erase(r->openBoxIndex_.begin() + (long)k);
            return;
        }
    r->dialogs_.push_back({id, result});
}

} // namespace os2test
