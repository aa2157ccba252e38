// The standard file dialog (WinFileDlg): a dialog of our own template over
// the real file system, seen through the drive map.
//
// The dialog window's QWL_USER holds the caller's FILEDLG, as callers that
// subclass it expect; the dialog's own state (drive, directory, pattern,
// the paths behind the directory list) is kept beside it. The process's
// current drive and directories are not changed by browsing.
//
// Not provided: extended-attribute types (the type combo lists the types
// given but does not filter, Linux files have no .TYPE), multiple
// selection, and custom templates; FDS_PRELOAD_VOLINFO has nothing to
// preload and is accepted as given.
#include "ctlcommon.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

namespace os2::ctl {
namespace {

// What one open dialog knows beyond the caller's FILEDLG. drive must match the letter that dir
// starts with, and changeDir and initialPlace set both.
struct FileDlgState {
    ULONG drive = 3;                     // 1 = A:
    std::string dir;                     // "C:\TMP" (no trailing '\' except at the root)
    std::string pattern = "*";
    // Indexed by list line, as is files. Lines are therefore added with LIT_END in the same order
    // as the entries here; a sorted list box would break the link.
    std::vector<std::string> dirRows;    // full path of each directory list line
    std::vector<std::string> files;      // names in the file list
};

// Guards the map, not the states in it.
std::mutex gLock;
std::map<HWND, FileDlgState> &states()
{
    // Allocated once and never deleted, so it remains usable while static objects are destroyed at
    // process exit.
    static auto *m = new std::map<HWND, FileDlgState>;
    return *m;
}

// The pointer stays valid after the lock is released, because a std::map does not move its
// elements when others come or go. It ends when WM_DESTROY erases the entry. Returns nullptr for a
// window that has no state.
FileDlgState *stateOf(HWND hwnd)
{
    std::lock_guard<std::mutex> g(gLock);
    auto it = states().find(hwnd);
    return it == states().end() ? nullptr : &it->second;
}

PFILEDLG fileDlgOf(HWND hwnd) { return (PFILEDLG)WinQueryWindowPtr(hwnd, QWL_USER); }

bool hasWildcard(const std::string &s) { return s.find_first_of("*?") != std::string::npos; }

std::string upper(std::string s)
{
    // The cast matters: toupper is undefined for negative values, which a plain char above 0x7f
    // can have.
    for (char &c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

// Adds a backslash only where dir lacks one: "C:\" and "A" give "C:\A", "C:\TMP" and "A" give
// "C:\TMP\A". Dots are left for normalize.
std::string joinPath(const std::string &dir, const std::string &name)
{
    if (dir.empty())
        return name;
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

// "C:\A\..\B\.\C" -> "C:\B\C"; never above the root.
std::string normalize(const std::string &path)
{
    // The path must begin with a drive and colon; these two characters are taken over unchanged.
    std::string drive = path.substr(0, 2);
    std::vector<std::string> parts;
    size_t i = 2;
    while (i <= path.size()) {
        size_t e = path.find_first_of("\\/", i);
        if (e == std::string::npos)
            e = path.size();
        std::string part = path.substr(i, e - i);
        // Splitting at either slash, doubled or trailing separators give empty parts, which are
        // dropped. "C:/A//B/../" collects A and B, removes B again and yields "C:\A". A ".." with
        // nothing left to remove is ignored.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = e + 1;
    }
    // Only the root comes out with a trailing backslash, the form that FileDlgState::dir needs.
    std::string out = drive + "\\";
    for (size_t k = 0; k < parts.size(); ++k)
        out += (k ? "\\" : "") + parts[k];
    return out;
}

// A name as typed, made absolute against the dialog's drive and directory.
std::string absolute(const FileDlgState *s, const std::string &name)
{
    if (name.size() >= 2 && name[1] == ':' && isalpha((unsigned char)name[0])) {
        if (name.size() >= 3 && (name[2] == '\\' || name[2] == '/'))
            return normalize(name);
        // "D:NAME": relative to that drive's current directory.
        ULONG disk = toupper((unsigned char)name[0]) - 'A' + 1;
        char buf[CCHMAXPATH];
        ULONG cb = sizeof buf;
        std::string base = std::string(1, (char)toupper((unsigned char)name[0])) + ":\\";
        // The directory comes back without drive or leading backslash, so it is appended to "D:\".
        // With WORK current there, "D:NAME" becomes "D:\WORK\NAME"; if the query fails, the name
        // is taken from the root.
        if (DosQueryCurrentDir(disk, (PBYTE)buf, &cb) == NO_ERROR)
            base += buf;
        return normalize(joinPath(base, name.substr(2)));
    }
    // A leading slash means the root of the dialog's drive, not of the process's current one.
    if (!name.empty() && (name[0] == '\\' || name[0] == '/'))
        return normalize(s->dir.substr(0, 2) + name);
    return normalize(joinPath(s->dir, name));
}

// A path that cannot be queried counts as no directory, and isFile likewise says no. Both being
// false therefore means missing or unreachable.
bool isDirectory(const std::string &path)
{
    FILESTATUS3 fs;
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs) == NO_ERROR &&
           (fs.attrFile & FILE_DIRECTORY);
}

bool isFile(const std::string &path)
{
    FILESTATUS3 fs;
    return DosQueryPathInfo(path.c_str(), FIL_STANDARD, &fs, sizeof fs) == NO_ERROR &&
           !(fs.attrFile & FILE_DIRECTORY);
}

// Names in dir matching pattern: directories or files, sorted without case.
std::vector<std::string> listDir(const std::string &dir, const std::string &pattern, bool dirs)
{
    std::vector<std::string> out;
    std::string spec = joinPath(dir, pattern);
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 fb;
    ULONG n = 1;
    // Hidden directories are listed but hidden files are not, as only the first mask includes
    // FILE_HIDDEN.
    ULONG attr = dirs ? (MUST_HAVE_DIRECTORY | FILE_DIRECTORY | FILE_READONLY | FILE_ARCHIVED | FILE_HIDDEN)
                      : (FILE_READONLY | FILE_ARCHIVED);
    APIRET rc = DosFindFirst(spec.c_str(), &h, attr, &fb, sizeof fb, &n, FIL_STANDARD);
    while (rc == NO_ERROR && n == 1) {
        std::string name(fb.achName, strnlen(fb.achName, sizeof fb.achName));
        bool isDir = (fb.attrFile & FILE_DIRECTORY) != 0;
        // The attribute is checked again for each entry found. "." and ".." are dropped because
        // fillLists shows the parent directories itself.
        if (isDir == dirs && name != "." && name != "..")
            out.push_back(name);
        // The count is input and output: it asks for one entry and returns how many came, so it is
        // set again before each call.
        n = 1;
        rc = DosFindNext(h, &fb, sizeof fb, &n);
    }
    DosFindClose(h);
    // The file system's own order is not relied on; names are compared in upper case.
    std::sort(out.begin(), out.end(), [](const std::string &a, const std::string &b) {
        return upper(a) < upper(b);
    });
    return out;
}

void fillDrives(HWND hwnd, FileDlgState *s)
{
    HWND cb = WinWindowFromID(hwnd, DID_DRIVE_CB);
    WinSendMsg(cb, LM_DELETEALL, MPVOID, MPVOID);
    PFILEDLG pfd = fileDlgOf(hwnd);
    ULONG cur = 0, map = 0;
    DosQueryCurrentDisk(&cur, &map);
    LONG sel = -1, row = 0;
    for (ULONG d = 1; d <= 26; ++d) {
        // Bit 0 stands for A:, so C:, number 3, is tested with bit 2.
        if (!(map & (1UL << (d - 1))))
            continue;
        char name[3] = {(char)('A' + d - 1), ':', 0};
        if (pfd && pfd->papszIDriveList) {
            bool listed = false;
            // The caller's list narrows the drives in the map but cannot add to them. Only the
            // first letter of an entry counts, in either case, and a null pointer ends the list.
            for (PSZ *p = pfd->papszIDriveList; *p; ++p)
                listed |= toupper((unsigned char)(*p)[0]) == name[0];
            if (!listed)
                continue;
        }
        WinSendMsg(cb, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(name));
        if (d == s->drive)
            sel = row;
        ++row;
    }
    if (sel >= 0)
        WinSendMsg(cb, LM_SELECTITEM, MPFROMSHORT(sel), MPFROMSHORT(TRUE));
}

// The directory list: the path from the root down to the current
// directory, then its subdirectories one level further in.
void fillLists(HWND hwnd, FileDlgState *s)
{
    HWND lbDir = WinWindowFromID(hwnd, DID_DIRECTORY_LB);
    HWND lbFile = WinWindowFromID(hwnd, DID_FILES_LB);
    WinSendMsg(lbDir, LM_DELETEALL, MPVOID, MPVOID);
    WinSendMsg(lbFile, LM_DELETEALL, MPVOID, MPVOID);
    s->dirRows.clear();

    // dir must be absolute, with the root as its first three characters. For "C:\A\B" the chain is
    // "C:\", "A", "B".
    std::string root = s->dir.substr(0, 3);
    std::vector<std::string> chain{root};
    for (size_t i = 3; i < s->dir.size();) {
        size_t e = s->dir.find('\\', i);
        if (e == std::string::npos)
            e = s->dir.size();
        chain.push_back(s->dir.substr(i, e - i));
        i = e + 1;
    }
    std::string path;
    std::string indent;
    LONG current = 0;
    for (size_t k = 0; k < chain.size(); ++k) {
        // The line shows the bare name with two more blanks per level, while dirRows gets the full
        // path. For "C:\A\B" the third line reads "B" behind four blanks and stands for "C:\A\B".
        path = k == 0 ? chain[0] : joinPath(path, chain[k]);
        std::string line = indent + chain[k];
        WinSendMsg(lbDir, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(line.c_str()));
        s->dirRows.push_back(path);
        current = (LONG)k;
        indent += "  ";
    }
    for (const std::string &d : listDir(s->dir, "*", true)) {
        std::string line = indent + d;
        WinSendMsg(lbDir, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(line.c_str()));
        s->dirRows.push_back(joinPath(s->dir, d));
    }
    // Selects the line of the current directory. This cannot start another fill, as
    // WinDefFileDlgProc acts on this list only for LN_ENTER.
    WinSendMsg(lbDir, LM_SELECTITEM, MPFROMSHORT(current), MPFROMSHORT(TRUE));

    PFILEDLG pfd = fileDlgOf(hwnd);
    s->files.clear();
    for (const std::string &f : listDir(s->dir, s->pattern, false)) {
        // The caller's procedure may leave names out.
        if (pfd && !LONGFROMMR(WinSendMsg(hwnd, FDM_FILTER, MPFROMP(f.c_str()), MPFROMP(pfd->pszIType))))
            continue;
        WinSendMsg(lbFile, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(f.c_str()));
        // Stored only after the filter has accepted the name, so list lines and entries keep the
        // same numbers.
        s->files.push_back(f);
    }
}

void changeDir(HWND hwnd, FileDlgState *s, const std::string &dir)
{
    // Drops a trailing backslash except from a root, which is just three characters long.
    s->dir = dir.size() > 3 && dir.back() == '\\' ? dir.substr(0, dir.size() - 1) : dir;
    ULONG d = toupper((unsigned char)dir[0]) - 'A' + 1;
    if (d != s->drive) {
        // Must be set before fillDrives, which uses it to choose the line to select. The drive
        // list is rebuilt only when the drive differs.
        s->drive = d;
        fillDrives(hwnd, s);
    }
    fillLists(hwnd, s);
}

// Where the dialog starts: szFullFile may name a drive, a directory, a
// pattern or a file, each relative or absolute.
void initialPlace(HWND hwnd, FileDlgState *s, PFILEDLG pfd)
{
    ULONG cur = 0, map = 0;
    DosQueryCurrentDisk(&cur, &map);
    // The process's current directory on a drive, or the root if it cannot be queried.
    auto driveDir = [&](ULONG d) {
        char buf[CCHMAXPATH];
        ULONG cb = sizeof buf;
        std::string dir = std::string(1, (char)('A' + d - 1)) + ":\\";
        if (DosQueryCurrentDir(d, (PBYTE)buf, &cb) == NO_ERROR)
            dir += buf;
        return normalize(dir);
    };
    // The caller's drive wins if the map has it, then the current drive, then C: (3).
    ULONG start = cur ? cur : 3;
    if (pfd->pszIDrive && isalpha((unsigned char)pfd->pszIDrive[0])) {
        ULONG d = toupper((unsigned char)pfd->pszIDrive[0]) - 'A' + 1;
        if (map & (1UL << (d - 1)))
            start = d;
    }
    s->drive = start;
    // Set before szFullFile is looked at, since absolute resolves relative names against it.
    s->dir = driveDir(start);

    std::string given(pfd->szFullFile, strnlen(pfd->szFullFile, sizeof pfd->szFullFile));
    std::string name;
    if (!given.empty()) {
        // A drive that the map does not have: stay where we are.
        if (given.size() >= 2 && given[1] == ':') {
            ULONG d = toupper((unsigned char)given[0]) - 'A' + 1;
            // d is unsigned, so a character below 'A' wraps to a huge number and is caught by d >
            // 26 before the shift. With no X: in the map, "X:A.TXT" is treated as "A.TXT" in the
            // start directory.
            if (d < 1 || d > 26 || !(map & (1UL << (d - 1))))
                given = given.substr(2);
        }
        std::string full = absolute(s, given);
        if (isDirectory(full)) {
            s->dir = full;
        } else {
            size_t cut = full.find_last_of('\\');
            // A backslash at index 2 belongs to the root and is kept: "C:\A.TXT" splits into "C:\"
            // and "A.TXT", but "C:\TMP\*.C" into "C:\TMP" and "*.C". If the directory does not
            // exist, the start directory and the "*" pattern stay.
            std::string dir = full.substr(0, cut == 2 ? 3 : cut);
            std::string last = full.substr(cut + 1);
            if (isDirectory(dir)) {
                s->dir = dir;
                if (hasWildcard(last))
                    s->pattern = last;
                else
                    name = last;
            }
        }
        if (s->dir.size() > 3 && s->dir.back() == '\\')
            s->dir.pop_back();
        // szFullFile may have named another drive, so the number is taken again from the final
        // directory.
        s->drive = toupper((unsigned char)s->dir[0]) - 'A' + 1;
    }
    fillDrives(hwnd, s);
    fillLists(hwnd, s);
    HWND ef = WinWindowFromID(hwnd, DID_FILENAME_ED);
    // An entry field starts with a limit of 32 characters and cuts longer text, so the limit is
    // raised before the name is set.
    WinSendMsg(ef, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXPATH - 1), MPVOID);
    WinSetWindowText(ef, (name.empty() ? s->pattern : name).c_str());
    // The end is clamped to the text length, which selects everything: the first key typed
    // replaces the suggestion.
    WinSendMsg(ef, EM_SETSEL, MPFROM2SHORT(0, 0x7fff), MPVOID);
}

std::string itemText(HWND lb, LONG i)
{
    char buf[CCHMAXPATH];
    // Leaves an empty string if the query writes nothing.
    buf[0] = 0;
    WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
    return buf;
}

void finish(HWND hwnd, LONG result)
{
    PFILEDLG pfd = fileDlgOf(hwnd);
    if (pfd) {
        // Stored before the dialog is dismissed, because WinFileDlg looks at lReturn as soon as
        // WinProcessDlg returns.
        pfd->lReturn = result;
        pfd->lSRC = FDS_SUCCESSFUL;
    }
    WinDismissDlg(hwnd, result);
}

// OK: a pattern or a directory browses; a file ends the dialog.
void pressOk(HWND hwnd, FileDlgState *s)
{
    PFILEDLG pfd = fileDlgOf(hwnd);
    HWND ef = WinWindowFromID(hwnd, DID_FILENAME_ED);
    char buf[CCHMAXPATH];
    WinQueryWindowText(ef, sizeof buf, buf);
    std::string typed = buf;
    // Outer blanks go first, then one pair of quotes, so blanks inside the quotes survive.
    size_t b = typed.find_first_not_of(' ');
    typed = b == std::string::npos ? std::string() : typed.substr(b);
    while (!typed.empty() && typed.back() == ' ')
        typed.pop_back();
    if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"')
        typed = typed.substr(1, typed.size() - 2);
    if (typed.empty())
        return;
    // Checked before absolute, which does not consult the drive map. For an unknown drive the text
    // is only selected again and the dialog stays where it was.
    if (typed.size() >= 2 && typed[1] == ':') {
        ULONG cur = 0, map = 0;
        DosQueryCurrentDisk(&cur, &map);
        ULONG d = toupper((unsigned char)typed[0]) - 'A' + 1;
        if (d < 1 || d > 26 || !(map & (1UL << (d - 1)))) {
            WinSendMsg(ef, EM_SETSEL, MPFROM2SHORT(0, 0x7fff), MPVOID);
            return;
        }
    }
    std::string full = absolute(s, typed);
    if (isDirectory(full)) {
        changeDir(hwnd, s, full);
        // Entering a directory keeps the pattern and shows it again in place of the typed name.
        WinSetWindowText(ef, s->pattern.c_str());
        WinSendMsg(ef, EM_SETSEL, MPFROM2SHORT(0, 0x7fff), MPVOID);
        return;
    }
    size_t cut = full.find_last_of('\\');
    std::string dir = full.substr(0, cut == 2 ? 3 : cut);
    std::string last = full.substr(cut + 1);
    if (hasWildcard(last)) {
        if (isDirectory(dir)) {
            // Stored before changeDir, as fillLists reads it to choose the files. If the directory
            // does not exist, neither pattern nor lists change.
            s->pattern = last;
            changeDir(hwnd, s, dir);
            WinSetWindowText(ef, last.c_str());
        }
        return;
    }
    bool open = !pfd || !(pfd->fl & FDS_SAVEAS_DIALOG);
    // Opening needs an existing file. Saving needs an existing directory and a name that is not
    // itself a directory; whether the file exists makes no difference here.
    bool ok = open ? isFile(full) : (isDirectory(dir) && !isDirectory(full));
    // The strict comparison leaves room for the terminating zero that memcpy copies too.
    // FDM_VALIDATE is sent only for a path that passed these tests, and an answer of 0 keeps the
    // dialog open.
    if (ok && full.size() < sizeof pfd->szFullFile &&
        LONGFROMMR(WinSendMsg(hwnd, FDM_VALIDATE, MPFROMP(full.c_str()), MPFROM2SHORT(DID_FILENAME_ED, 0)))) {
        if (pfd) {
            memcpy(pfd->szFullFile, full.c_str(), full.size() + 1);
            pfd->ulFQFCount = 1;
        }
        finish(hwnd, DID_OK);
        return;
    }
    WinSendMsg(ef, EM_SETSEL, MPFROM2SHORT(0, 0x7fff), MPVOID);
    WinSetFocus(HWND_DESKTOP, ef);
}

// In dialog units.
const DLGTITEM kItems[] = {
    {WC_STATIC, "~File name:", DID_FILENAME_TXT, 8, 202, 120, 8, SS_TEXT | DT_LEFT | DT_MNEMONIC | WS_VISIBLE | WS_GROUP},
    {WC_ENTRYFIELD, "", DID_FILENAME_ED, 10, 190, 280, 8, ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_VISIBLE},
    {WC_STATIC, "Type of file:", DID_FILTER_TXT, 8, 176, 120, 8, SS_TEXT | DT_LEFT | WS_VISIBLE | WS_GROUP},
    {WC_COMBOBOX, "", DID_FILTER_CB, 8, 126, 136, 48, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE},
    {WC_STATIC, "~Drive:", DID_DRIVE_TXT, 156, 176, 120, 8, SS_TEXT | DT_LEFT | DT_MNEMONIC | WS_VISIBLE | WS_GROUP},
    {WC_COMBOBOX, "", DID_DRIVE_CB, 156, 126, 136, 48, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE},
    {WC_STATIC, "Dir~ectory:", DID_DIRECTORY_TXT, 8, 116, 136, 8, SS_TEXT | DT_LEFT | DT_MNEMONIC | WS_VISIBLE | WS_GROUP},
    {WC_LISTBOX, "", DID_DIRECTORY_LB, 8, 26, 136, 88, LS_NOADJUSTPOS | LS_HORZSCROLL | WS_TABSTOP | WS_VISIBLE},
    {WC_STATIC, "F~ile:", DID_FILES_TXT, 156, 116, 136, 8, SS_TEXT | DT_LEFT | DT_MNEMONIC | WS_VISIBLE | WS_GROUP},
    {WC_LISTBOX, "", DID_FILES_LB, 156, 26, 136, 88, LS_NOADJUSTPOS | LS_HORZSCROLL | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "OK", DID_OK, 8, 6, 50, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE | WS_GROUP},
    {WC_BUTTON, "Cancel", DID_CANCEL, 62, 6, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "Help", DID_HELP_PB, 116, 6, 50, 14, BS_PUSHBUTTON | BS_HELP | WS_TABSTOP},
};

} // namespace
} // namespace os2::ctl

using namespace os2::ctl;

extern "C" MRESULT APIENTRY WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    FileDlgState *s = stateOf(hwnd);
    // Applies to messages during creation, before WinFileDlg has stored a state, and after
    // WM_DESTROY has erased it.
    if (!s)
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    // Default answers that accept each name; a caller's procedure sees these messages first and
    // may answer otherwise.
    case FDM_FILTER:
    case FDM_VALIDATE:
        return MRFROMLONG(TRUE);
    case FDM_ERROR:
        return 0;
    case WM_CONTROL: {
        USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
        if (id == DID_FILES_LB && (code == LN_SELECT || code == LN_ENTER)) {
            HWND lb = WinWindowFromID(hwnd, DID_FILES_LB);
            LONG i = LONGFROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
            if (i >= 0 && i < (LONG)s->files.size()) {
                // The name must be in the entry field before pressOk, which reads it from there
                // and not from the list.
                WinSetDlgItemText(hwnd, DID_FILENAME_ED, s->files[i].c_str());
                if (code == LN_ENTER)
                    pressOk(hwnd, s);
            }
        } else if (id == DID_DIRECTORY_LB && code == LN_ENTER) {
            HWND lb = WinWindowFromID(hwnd, DID_DIRECTORY_LB);
            LONG i = LONGFROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
            if (i >= 0 && i < (LONG)s->dirRows.size()) {
                // A copy, because fillLists clears dirRows during the call.
                std::string to = s->dirRows[i];
                changeDir(hwnd, s, to);
                WinSetDlgItemText(hwnd, DID_FILENAME_ED, s->pattern.c_str());
            }
        } else if (id == DID_DRIVE_CB && code == CBN_LBSELECT) {
            HWND cb = WinWindowFromID(hwnd, DID_DRIVE_CB);
            LONG i = LONGFROMMR(WinSendMsg(cb, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
            std::string d = i >= 0 ? itemText(cb, i) : "";
            // Choosing the drive already shown does nothing, so the selection made by fillDrives
            // cannot set off another reload.
            if (d.size() == 2 && toupper((unsigned char)d[0]) - 'A' + 1 != (int)s->drive) {
                ULONG disk = toupper((unsigned char)d[0]) - 'A' + 1;
                char buf[CCHMAXPATH];
                ULONG cbuf = sizeof buf;
                std::string dir = d + "\\";
                if (DosQueryCurrentDir(disk, (PBYTE)buf, &cbuf) == NO_ERROR)
                    dir += buf;
                std::string n = normalize(dir);
                // Falls back to the root when the drive's current directory cannot be confirmed.
                changeDir(hwnd, s, isDirectory(n) ? n : d + "\\");
            }
        }
        return 0;
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            pressOk(hwnd, s);
            return 0;
        case DID_CANCEL:
            finish(hwnd, DID_CANCEL);
            return 0;
        }
        // Other commands end here too, since WinDefDlgProc would dismiss the dialog on any
        // WM_COMMAND.
        return 0;
    case WM_DESTROY: {
        // Default handling runs first, while the state can still be found. After the erase s
        // points to freed memory and must not be used.
        MRESULT r = WinDefDlgProc(hwnd, msg, mp1, mp2);
        std::lock_guard<std::mutex> g(gLock);
        states().erase(hwnd);
        return r;
    }
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

extern "C" HWND APIENTRY WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild)
{
    if (!pfild)
        return NULLHANDLE;
    if (pfild->cbSize != sizeof(FILEDLG)) {
        pfild->lReturn = 0;
        pfild->lSRC = FDS_ERR_INVALID_VERSION;
        return NULLHANDLE;
    }
    if (pfild->fl & (FDS_CUSTOM | FDS_MULTIPLESEL)) {
        pfild->lReturn = 0;
        pfild->lSRC = FDS_ERR_INVALID_DIALOG;
        return NULLHANDLE;
    }
    pfild->szFullFile[sizeof pfild->szFullFile - 1] = '\0';
    // 0 means that no result has been stored yet; the end of this function relies on it.
    pfild->lReturn = 0;
    pfild->lSRC = FDS_SUCCESSFUL;
    pfild->ulFQFCount = 0;
    bool save = (pfild->fl & FDS_SAVEAS_DIALOG) != 0;
    PCSZ title = pfild->pszTitle ? pfild->pszTitle : (save ? "Save As" : "Open");
    DLGTEMPLATE t = DLG_TEMPLATE(DID_FILE_DIALOG, title, 0, 0, 300, 214, FS_DLGBORDER,
                                 FCF_TITLEBAR | FCF_SYSMENU, kItems);
    if (hwndParent == NULLHANDLE)
        hwndParent = HWND_DESKTOP;

    // The state exists before WM_INITDLG reaches the caller's procedure.
    PFNWP proc = pfild->pfnDlgProc ? pfild->pfnDlgProc : (PFNWP)WinDefFileDlgProc;
    // Created without the caller's procedure, which is put in place only when the state, QWL_USER
    // and the controls are ready.
    HWND hwnd = WinCreateDlg(hwndParent, hwndOwner, NULL, &t, NULL);
    if (!hwnd) {
        pfild->lSRC = FDS_ERR_DIALOG_LOAD_ERROR;
        return NULLHANDLE;
    }
    WinSetWindowPtr(hwnd, QWL_USER, pfild);
    {
        // The lock ends with this block. stateOf takes the same mutex below, and a std::mutex
        // locked twice by one thread would hang.
        std::lock_guard<std::mutex> g(gLock);
        states()[hwnd] = FileDlgState();
    }
    if (pfild->pszOKButton)
        WinSetDlgItemText(hwnd, DID_OK, pfild->pszOKButton);
    if (pfild->fl & FDS_HELPBUTTON)
        WinShowWindow(WinWindowFromID(hwnd, DID_HELP_PB), TRUE);
    HWND cbType = WinWindowFromID(hwnd, DID_FILTER_CB);
    WinSendMsg(cbType, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("<All Files>"));
    for (PSZ *p = pfild->papszITypeList; p && *p; ++p)
        WinSendMsg(cbType, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(*p));
    WinSendMsg(cbType, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));

    // Must come before initialPlace, which fills the file list and sends FDM_FILTER, so that the
    // caller's procedure can filter the first listing as well.
    WinSubclassWindow(hwnd, proc);
    initialPlace(hwnd, stateOf(hwnd), pfild);

    // Placement: centred in the parent, or at x, y in it.
    SWP swp;
    WinQueryWindowPos(hwnd, &swp);
    RECTL rp;
    WinQueryWindowRect(hwndParent, &rp);
    LONG x = pfild->x, y = pfild->y;
    if (pfild->fl & FDS_CENTER) {
        // In a parent 1024 wide a dialog of 600 starts at 212. y is counted from the bottom edge,
        // and without FDS_CENTER the caller's x and y are used as given.
        x = (rp.xRight - swp.cx) / 2;
        y = (rp.yTop - swp.cy) / 2;
    }
    WinSetWindowPos(hwnd, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
    WinSendMsg(hwnd, WM_INITDLG, MPFROMHWND(WinWindowFromID(hwnd, DID_FILENAME_ED)), MPFROMP(pfild));
    // The caller's procedure may have destroyed the window while handling WM_INITDLG.
    if (!WinIsWindow(0, hwnd))
        return NULLHANDLE;
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_FILENAME_ED));
    // A modeless dialog outlives this call and keeps using pfild through QWL_USER, so the caller
    // must keep the structure until the window is gone.
    if (pfild->fl & FDS_MODELESS) {
        WinShowWindow(hwnd, TRUE);
        return hwnd;
    }
    ULONG r = WinProcessDlg(hwnd);
    // Still 0 if the dialog was dismissed without finish, for instance by the caller's own
    // procedure; the result is then derived from the dismissal code, with anything but DID_OK
    // counting as cancel.
    if (pfild->lReturn == 0)
        pfild->lReturn = r == DID_OK ? DID_OK : DID_CANCEL;
    WinDestroyWindow(hwnd);
    // The window is already destroyed, so for a modal dialog the handle only tells success from
    // NULLHANDLE.
    return hwnd;
}

// Multiple selection is refused, so no list is ever handed out.
extern "C" BOOL APIENTRY WinFreeFileDlgList(PAPSZ_FD papszFQFilename)
{
    return TRUE;
}
