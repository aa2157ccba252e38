// Registration of the standard control classes under their WC_* atoms.
#include "ctlcommon.hpp"
#include "ctlclasses.hpp"
#include "sysclasses.hpp"

namespace os2 {

// Registers the standard control window classes by walking one table that pairs a class name with
// a getter for its window procedure and its class style. Each class reserves the same kWindowWords
// bytes of per-window storage.
void registerControlClasses(HAB hab)
{
    struct Entry { PCSZ cls; PFNWP (*proc)(); ULONG cs; };
    // Two rows differ from the common style: WC_STATIC adds CS_HITTEST, so it is sent WM_HITTEST,
    // and WC_NOTEBOOK adds CS_CLIPCHILDREN, so its painting leaves child windows alone.
    const Entry entries[] = {
        {WC_BUTTON, ctl::buttonWindowProc, CS_PARENTCLIP | CS_SYNCPAINT},
        {WC_STATIC, ctl::staticWindowProc, CS_PARENTCLIP | CS_SYNCPAINT | CS_HITTEST},
        {WC_ENTRYFIELD, ctl::entryFieldWindowProc, CS_PARENTCLIP | CS_SYNCPAINT},
        {WC_LISTBOX, ctl::listBoxWindowProc, CS_PARENTCLIP | CS_SYNCPAINT},
        {WC_SCROLLBAR, ctl::scrollBarWindowProc, CS_PARENTCLIP | CS_SYNCPAINT},
        {WC_TITLEBAR, ctl::titleBarWindowProc, CS_PARENTCLIP | CS_SYNCPAINT},
        {WC_SPINBUTTON, ctl::spinButtonWindowProc, CS_PARENTCLIP | CS_SYNCPAINT},
        {WC_COMBOBOX, ctl::comboBoxWindowProc, CS_PARENTCLIP | CS_SYNCPAINT},
        {WC_MLE, ctl::mleWindowProc, CS_PARENTCLIP | CS_SYNCPAINT},
        {WC_NOTEBOOK, ctl::notebookWindowProc, CS_PARENTCLIP | CS_SYNCPAINT | CS_CLIPCHILDREN},
        {WC_CONTAINER, ctl::containerWindowProc, CS_PARENTCLIP | CS_SYNCPAINT},
    };
    // The table stores getters, so proc is called here to obtain the procedure itself.
    for (const Entry &e : entries)
        WinRegisterClass(hab, (PSZ)e.cls, e.proc(), e.cs, ctl::kWindowWords);
}

} // namespace os2
