// pmvdmp.cpp - PMVDMP, the system's DOS support module; entry 11 shows the
// DOS settings dialog on a settings list and answers the edited list.
//
// The dialog lists the known DOS settings (the ones the DOS runners are
// handed as DOSSETTING_NAME) with their values and a short description,
// then every other setting of the list as it came. The answer holds, in
// that order, the settings that came in (values as edited) and the known
// settings the user gave a value other than their default; known
// settings that did not come in and keep their default are left out.
#include "os2.h"
#include "os2module.h"
#include "pmvdmp.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr USHORT kDialog = 1100, kList = 1101, kDescription = 1102, kValue = 1103, kDefault = 1104;
constexpr USHORT kValueLabel = 1105;

struct Known {
    const char *name;
    const char *value;          // the default
    const char *description;
};

const Known kKnown[] = {
    {"DOS_AUTOEXEC", "C:\\AUTOEXEC.BAT", "The batch file the DOS session runs when it starts."},
    {"DOS_BACKGROUND_EXECUTION", "1", "1: the session keeps running while it is in the background."},
    {"DOS_BREAK", "0", "1: DOS checks for Ctrl+Break at every system call."},
    {"DOS_DEVICE", "", "Device drivers loaded into the session, one per line."},
    {"DOS_FILES", "20", "How many files the session may have open at once."},
    {"DOS_HIGH", "0", "1: DOS is loaded into the high memory area."},
    {"DOS_LASTDRIVE", "Z", "The last drive letter the session knows."},
    {"DOS_SHELL", "C:\\COMMAND.COM", "The command processor of the session."},
    {"DOS_STARTUP_DRIVE", "", "A drive or image file the session boots from instead of C:."},
    {"DOS_UMB", "0", "1: DOS owns the upper memory blocks."},
    {"DOS_VERSION", "", "Version numbers reported to named programs, one program per line."},
    {"DPMI_MEMORY_LIMIT", "4", "Megabytes of DPMI memory for protected-mode programs."},
    {"EMS_MEMORY_LIMIT", "2048", "Kilobytes of expanded (EMS) memory."},
    {"XMS_MEMORY_LIMIT", "2048", "Kilobytes of extended (XMS) memory."},
    {"IDLE_SECONDS", "0", "Seconds a program may wait for input before it is treated as idle."},
    {"IDLE_SENSITIVITY", "75", "Percent of polling above which a program is treated as idle."},
    {"HW_TIMER", "0", "1: the session programs the timer hardware itself."},
    {"VIDEO_MODE_RESTRICTION", "NONE", "CGA or MONO: more conventional memory in exchange for graphics."},
};

// The settings vector, the list box and build() all use one order, so the index of a setting is
// also its index in the list box.
struct Setting {
    std::string name;           // as it came (or the known name)
    std::string value;          // lines separated by LF
    bool hasValue = false;      // a "NAME=value" string; otherwise kept as it came
    bool given = false;         // it was in the list handed in
    const Known *known = nullptr;
};

struct State {
    std::vector<Setting> settings;
    // Index of the setting whose value the edit field holds; -1 until the first selection, which
    // makes the first store() do nothing.
    LONG current = -1;
};

const Known *findKnown(const std::string &name)
{
    for (const Known &k : kKnown)
        if (strcasecmp(k.name, name.c_str()) == 0)
            return &k;
    return nullptr;
}

// Splits cb bytes of NUL-terminated strings and merges them with the table. From DOS_HIGH=1 and
// FOO=x come all table entries, DOS_HIGH with 1 and the rest with their defaults, and then FOO.
std::vector<Setting> parse(PCSZ pList, ULONG cb)
{
    std::vector<Setting> given;
    size_t i = 0;
    while (pList && i < cb) {
        // The bound lets the last string lack its NUL; the step of len + 1 then moves i past cb
        // and ends the loop.
        size_t len = strnlen(pList + i, cb - i);
        std::string s(pList + i, len);
        i += len + 1;
        if (s.empty())
            continue;
        Setting st;
        size_t eq = s.find('=');
        st.given = true;
        // Without a name before an equals sign the string stays whole and is not looked up, so a
        // bare DOS_HIGH is listed as a setting of its own beside the table's DOS_HIGH.
        if (eq == std::string::npos || eq == 0) {
            st.name = s;
        } else {
            st.name = s.substr(0, eq);
            st.value = s.substr(eq + 1);
            st.hasValue = true;
            st.known = findKnown(st.name);
        }
        given.push_back(std::move(st));
    }
    // The known settings first, in table order, then the others as they came.
    std::vector<Setting> all;
    for (const Known &k : kKnown) {
        // The first entry for a known setting is the one used; a later one still has known set and
        // is filtered out by the last loop.
        auto it = std::find_if(given.begin(), given.end(), [&](const Setting &g) { return g.known == &k; });
        if (it != given.end()) {
            all.push_back(*it);
            it->name.clear();           // taken
        } else {
            Setting st;
            st.name = k.name;
            st.value = k.value;
            st.hasValue = true;
            st.known = &k;
            all.push_back(std::move(st));
        }
    }
    for (Setting &g : given)
        if (!g.name.empty() && !g.known)
            all.push_back(std::move(g));
    return all;
}

// The value as the MLE shows it (CR LF between lines) and back.
std::string shown(const std::string &v)
{
    std::string o;
    for (char c : v) {
        if (c == '\n')
            o += '\r';
        o += c;
    }
    return o;
}

std::string fromShown(const std::string &v)
{
    // Undoes shown() and trims line ends at the tail: A CR LF B CR LF becomes A LF B. A value of
    // blank lines alone becomes empty.
    std::string o;
    for (char c : v)
        if (c != '\r')
            o += c;
    while (!o.empty() && o.back() == '\n')
        o.pop_back();
    return o;
}

std::string windowText(HWND hwnd)
{
    LONG n = WinQueryWindowTextLength(hwnd);
    std::string s(n + 1, '\0');
    n = WinQueryWindowText(hwnd, n + 1, s.data());
    s.resize(n > 0 ? n : 0);
    return s;
}

void store(HWND dlg, State *st)
{
    // current, not the list's selection, names the setting to write to: when LN_SELECT arrives the
    // list has already moved on while the field still holds the old value.
    if (st->current < 0 || st->current >= (LONG)st->settings.size())
        return;
    Setting &s = st->settings[st->current];
    if (s.hasValue)
        s.value = fromShown(windowText(WinWindowFromID(dlg, kValue)));
}

void show(HWND dlg, State *st, LONG index)
{
    // Recorded before the range check, so an index outside the list leaves the fields alone and
    // makes the next store() do nothing.
    st->current = index;
    if (index < 0 || index >= (LONG)st->settings.size())
        return;
    const Setting &s = st->settings[index];
    WinSetDlgItemText(dlg, kDescription, s.known ? s.known->description : "A setting of its own, kept as it is.");
    WinSetDlgItemText(dlg, kValue, s.hasValue ? shown(s.value).c_str() : "");
    WinEnableWindow(WinWindowFromID(dlg, kValue), s.hasValue);
    WinEnableWindow(WinWindowFromID(dlg, kDefault), s.known != nullptr);
}

// The answer in list form; every string NUL-terminated.
std::string build(const State &st)
{
    std::string out;
    for (const Setting &s : st.settings) {
        // Setting DOS_HIGH from 0 to 1 makes it appear although it did not come in. A DOS_FILES=30
        // that came in and is put back to 20 is still written, as DOS_FILES=20, because given
        // alone is enough.
        bool changed = s.known && s.value != s.known->value;
        if (!s.given && !changed)
            continue;
        out += s.hasValue ? s.name + "=" + s.value : s.name;
        out += '\0';
    }
    return out;
}

MRESULT EXPENTRY dosSettingsProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    State *st = (State *)WinQueryWindowPtr(dlg, QWL_USER);
    switch (msg) {
    case WM_INITDLG: {
        st = (State *)PVOIDFROMMP(mp2);
        // Must precede the selection below: the LN_SELECT branch finds the state through this
        // pointer and ignores the notification without it.
        WinSetWindowPtr(dlg, QWL_USER, st);
        HWND list = WinWindowFromID(dlg, kList);
        for (const Setting &s : st->settings)
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(s.name.c_str()));
        // Nothing here fills the fields directly; show() runs from the LN_SELECT that the
        // selection brings. Item 0 exists because parse() lists every table entry.
        WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        SWP swp;
        if (WinQueryWindowPos(dlg, &swp))
            WinSetWindowPos(dlg, HWND_TOP, (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - swp.cx) / 2,
                            (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - swp.cy) / 2, 0, 0, SWP_MOVE);
        return (MRESULT)FALSE;
    }
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == kList && SHORT2FROMMP(mp1) == LN_SELECT && st) {
            // The old value has to be saved before show() overwrites the field and current.
            store(dlg, st);
            show(dlg, st, SHORT1FROMMR(WinSendDlgItemMsg(dlg, kList, LM_QUERYSELECTION,
                                                         MPFROMSHORT(LIT_FIRST), MPVOID)));
        }
        return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            // The setting on display has its edits only in the field, whether typed or put there
            // by Default, so they are fetched before the window goes.
            store(dlg, st);
            WinDismissDlg(dlg, DID_OK);
            break;
        case DID_CANCEL:
            WinDismissDlg(dlg, DID_CANCEL);
            break;
        case kDefault:
            if (st && st->current >= 0 && st->settings[st->current].known)
                WinSetDlgItemText(dlg, kValue, shown(st->settings[st->current].known->value).c_str());
            break;
        }
        // Not passed on to WinDefDlgProc, which would dismiss the dialog for any command; this
        // keeps it open after Default.
        return 0;
    }
    return WinDefDlgProc(dlg, msg, mp1, mp2);
}

#define LABEL (SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE)
// The origin is the lower left corner, so y = 6 is the button row at the bottom. Each mnemonic
// label stands right before its control, because a static's mnemonic moves the focus to the
// control that follows.
const DLGTITEM aItems[] = {
    {WC_STATIC, "~Settings:", 0xffff, 6, 150, 100, 8, LABEL | DT_MNEMONIC},
    {WC_LISTBOX, "", kList, 6, 26, 130, 122, LS_NOADJUSTPOS | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WC_STATIC, "", kDescription, 142, 112, 136, 36, SS_TEXT | DT_LEFT | DT_TOP | DT_WORDBREAK | WS_VISIBLE},
    {WC_STATIC, "~Value:", kValueLabel, 142, 100, 100, 8, LABEL | DT_MNEMONIC},
    {WC_MLE, "", kValue, 142, 26, 136, 72, MLS_BORDER | MLS_VSCROLL | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~OK", DID_OK, 6, 6, 50, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "Cancel", DID_CANCEL, 60, 6, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "~Default", kDefault, 142, 6, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
};
const DLGTEMPLATE dlgDosSettings = DLG_TEMPLATE(kDialog, "DOS Settings", 40, 40, 284, 162,
                                                FS_DLGBORDER | WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU, aItems);

} // namespace

OS2_RESOURCES_BEGIN(pmvdmp)
    OS2_RESOURCE(RT_DIALOG, kDialog, &dlgDosSettings)
OS2_RESOURCES_END(pmvdmp)

extern "C" PSZ APIENTRY VDMDOSSETTINGS(HWND hwndParent, HWND hwndOwner, PSZ pSettings, USHORT cbSettings,
                                       PUSHORT pcbResult, PUSHORT pusReserved)
{
    // Set first, so that each null return below also reports a length of 0.
    if (pcbResult)
        *pcbResult = 0;
    HMODULE hmod = NULLHANDLE;
    if (DosQueryModuleHandle(PMVDMP_MODULE, &hmod) != NO_ERROR)
        return nullptr;
    State st;
    st.settings = parse(pSettings, cbSettings);
    // A top-level dialog owned by the caller: as a child of the page it
    // would be clipped to the page.
    if (WinDlgBox(HWND_DESKTOP, hwndOwner ? hwndOwner : hwndParent, dosSettingsProc, hmod, kDialog, &st) != DID_OK)
        return nullptr;
    std::string out = build(st);
    // If nothing came in and nothing was changed the answer is empty, which the caller sees as it
    // sees Cancel. The upper bound is what a USHORT length can report: 65536 would come out as 0.
    if (out.empty() || out.size() > 0xffff)
        return nullptr;
    // The block is not freed here; it passes to the caller with the returned pointer.
    PVOID p = nullptr;
    if (DosAllocMem(&p, out.size(), PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR)
        return nullptr;
    std::memcpy(p, out.data(), out.size());
    if (pcbResult)
        *pcbResult = (USHORT)out.size();
    return (PSZ)p;
}

OS2_ORDINALS_BEGIN
    OS2_ORDINAL(PMVDMP_ORD_DOSSETTINGS, VDMDOSSETTINGS)
OS2_ORDINALS_END
