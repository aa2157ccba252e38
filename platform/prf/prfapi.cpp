// prfapi.cpp - the Prf* calls: handles, the user and system profiles, and
// the mapping of queries and writes onto a profile file's state.
#include "pmprf.h"
#include "pmerr.h"

#include "profilefile.hpp"
#include "prfpath.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

using os2::prf::IniApp;
using os2::prf::IniData;
using os2::prf::IniKey;
using os2::prf::ProfileFile;

namespace {

using Change = ProfileFile::Change;
using FilePtr = std::shared_ptr<ProfileFile>;

// The process-wide table behind the HINI values: handles maps each opened handle to its file,
// while user and system hold the two well-known profiles, which are not entered in handles. The
// mutex guards all the members and must be held to touch the map or a slot. Several handles may
// share one ProfileFile, since openProfileFile returns the live object for a file that is already
// open.
struct Registry {
    std::mutex mutex;
    std::map<HINI, FilePtr> handles;
    HINI nextHandle = 0x00F10001;       // away from 0, -1 and -2
    FilePtr user, system;
};

Registry &registry()
{
    static Registry r;
    return r;
}

void fail(ULONG code)
{
    os2::prf::setError(code);
}

// The well-known profiles are opened on first use and live as long as the
// process; their directory is made on the first save.
FilePtr wellKnown(bool system)
{
    // The caller must hold r.mutex, as filesFor does; locking it here again would deadlock,
    // because std::mutex is not recursive.
    Registry &r = registry();
    FilePtr &slot = system ? r.system : r.user;
    // A failed open leaves the slot empty, so the next call tries again. The file itself need not
    // exist: loading a missing one gives an empty state.
    if (!slot) {
        std::string path = os2::prf::wellKnownProfilePath(system);
        if (!path.empty())
            slot = os2::prf::openProfileFile(path, true, nullptr);
    }
    return slot;
}

// The files a query of hini consults, in order.
bool filesFor(HINI hini, std::vector<FilePtr> &out)
{
    Registry &r = registry();
    // The pointers copied into out keep the files alive after the lock is released, even if
    // another thread closes the handle in the middle of a query.
    std::lock_guard<std::mutex> lock(r.mutex);
    if (hini == HINI_PROFILE || hini == HINI_USERPROFILE || hini == HINI_SYSTEMPROFILE) {
        // HINI_PROFILE passes both tests and yields the user file, then the system file; the other
        // two pass one test each. A profile that cannot be opened is skipped, and the call fails
        // when nothing is left.
        if (hini != HINI_SYSTEMPROFILE)
            if (FilePtr f = wellKnown(false))
                out.push_back(f);
        if (hini != HINI_USERPROFILE)
            if (FilePtr f = wellKnown(true))
                out.push_back(f);
        return !out.empty();
    }
    auto it = r.handles.find(hini);
    if (it == r.handles.end())
        return false;
    out.push_back(it->second);
    return true;
}

// The file a write to hini changes.
FilePtr fileForWrite(HINI hini)
{
    // The combined profile is read from two files but written to one, the user file. Deleting
    // through HINI_PROFILE a key that is only in the system file is therefore refused.
    if (hini == HINI_PROFILE)
        hini = HINI_USERPROFILE;
    std::vector<FilePtr> files;
    if (!filesFor(hini, files))
        return nullptr;
    return files.front();
}

void appendName(std::string &list, const std::string &name)
{
    list += name;
    list += '\0';
}

// The value (or list) a query asks for; nullopt when it does not exist.
std::optional<std::string> lookup(const std::vector<FilePtr> &files, PCSZ app, PCSZ key)
{
    std::optional<std::string> result;
    if (!app) {
        // Application list: every name once, first file first.
        std::string list;
        std::unordered_set<std::string> seen;
        for (const FilePtr &f : files)
            f->read([&](const IniData &d) {
                for (const IniApp &a : d.apps())
                    if (seen.insert(a.name).second)
                        appendName(list, a.name);
            });
        // The extra NUL closes the list: files with applications A, B and B, C give A, NUL, B,
        // NUL, C, NUL, NUL. Without any application the result is a single NUL, not nullopt.
        list += '\0';
        return list;
    }
    if (!key) {
        std::string list;
        bool found = false;
        std::unordered_set<std::string> seen;
        for (const FilePtr &f : files)
            f->read([&](const IniData &d) {
                const IniApp *a = d.findApp(app);
                if (!a)
                    return;
                // Set before the keys are walked, so an application without keys gives an empty
                // list, while one absent from all the files gives nullopt.
                found = true;
                for (const IniKey &k : a->keys)
                    if (seen.insert(k.name).second)
                        appendName(list, k.name);
            });
        if (!found)
            return std::nullopt;
        list += '\0';
        return list;
    }
    for (const FilePtr &f : files) {
        // The value is copied inside the callback because the key pointer refers to state that is
        // guarded only while read runs.
        f->read([&](const IniData &d) {
            if (const IniKey *k = d.findKey(app, key))
                result = k->data;
        });
        // The first file holding the key wins, so a user value hides the system value of the same
        // name.
        if (result)
            break;
    }
    return result;
}

// Looks up for a query call, setting the error on failure.
std::optional<std::string> query(HINI hini, PCSZ app, PCSZ key)
{
    std::vector<FilePtr> files;
    if (!filesFor(hini, files)) {
        fail(PMERR_INVALID_INI_FILE_HANDLE);
        return std::nullopt;
    }
    std::optional<std::string> v = lookup(files, app, key);
    if (!v)
        fail(PMERR_NOT_IN_IDX);
    return v;
}

bool validWrite(PCSZ app, PCSZ key, const char *data, ULONG len)
{
    // A null key or null data asks for a deletion and passes, but the application name is required
    // in either case. The length limit applies only when there is data.
    return app && os2::prf::validName(app) && (!key || os2::prf::validName(key)) &&
           (!data || len <= os2::prf::kMaxDataLength);
}

// One write applied to the image: Save, Unchanged (the key holds the value
// already) or Refuse (deleting what is not there).
Change applyWrite(IniData &d, PCSZ app, PCSZ key, const char *data, ULONG len)
{
    // The key is tested before the data: a null key removes the whole application, whatever data
    // says.
    if (!key)
        return d.eraseApp(app) ? Change::Save : Change::Refuse;
    if (!data)
        return d.eraseKey(app, key) ? Change::Save : Change::Refuse;
    std::string_view value(data, len);
    const IniKey *old = d.findKey(app, key);
    if (old && old->data == value)
        return Change::Unchanged;
    return d.set(app, key, value) ? Change::Save : Change::Refuse;
}

// Applies writes [0, count) to hini's file in one save: all or none.
BOOL changeList(HINI hini, ULONG count, const PRFWRITEITEM *items)
{
    if (count && !items) {
        fail(PMERR_INVALID_PARM);
        return FALSE;
    }
    // All items are checked before the file is looked up or locked, so a bad last item leaves the
    // earlier ones unapplied.
    for (ULONG i = 0; i < count; i++) {
        const PRFWRITEITEM &w = items[i];
        if (!validWrite(w.pszApp, w.pszKey, static_cast<const char *>(w.pData), w.cchDataLen)) {
            fail(PMERR_INVALID_PARM);
            return FALSE;
        }
    }
    FilePtr file = fileForWrite(hini);
    if (!file) {
        fail(PMERR_INVALID_INI_FILE_HANDLE);
        return FALSE;
    }
    int err = 0;
    bool ok = file->update(
        [&](IniData &d) {
            // One Save makes the whole result Save, and later Unchanged items do not reset it.
            // Each item works on the copy as the items before it left it, so a list may write a
            // key and then delete it. If item 0 writes a key and item 1 deletes a missing one,
            // Refuse drops the copy and the write with it. An empty list stays Unchanged and
            // succeeds on a valid handle.
            Change result = Change::Unchanged;
            for (ULONG i = 0; i < count; i++) {
                const PRFWRITEITEM &w = items[i];
                switch (applyWrite(d, w.pszApp, w.pszKey, static_cast<const char *>(w.pData),
                                   w.cchDataLen)) {
                case Change::Refuse:
                    return Change::Refuse;
                case Change::Save:
                    result = Change::Save;
                    break;
                case Change::Unchanged:
                    break;
                }
            }
            return result;
        },
        &err);
    // A refused change leaves err at 0 while a failed save gives an errno value, which is how the
    // two error codes are told apart.
    if (!ok)
        fail(err ? PMERR_INI_WRITE_FAIL : PMERR_NOT_IN_IDX);
    return ok ? TRUE : FALSE;
}

BOOL change(HINI hini, PCSZ app, PCSZ key, const char *data, ULONG len)
{
    PRFWRITEITEM item = {app, key, data, len};
    return changeList(hini, 1, &item);
}

} // namespace

extern "C" {

HINI APIENTRY PrfOpenProfile(HAB hab, PCSZ pszFileName)
{
    if (!pszFileName || !*pszFileName) {
        fail(PMERR_INVALID_PARM);
        return NULLHANDLE;
    }
    std::string host = os2::prf::profileHostPath(pszFileName);
    int err = 0;
    // Opened before the registry lock is taken, so this disk access does not hold up other Prf
    // calls. The file may be missing, in which case it starts empty and the first save creates it,
    // but its directory must exist.
    FilePtr file = host.empty() ? nullptr : os2::prf::openProfileFile(host, false, &err);
    if (!file) {
        fail(PMERR_OPEN_INI_FILE);
        return NULLHANDLE;
    }
    Registry &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    HINI h = r.nextHandle++;
    if (r.nextHandle >= 0x7FFFFFFF)
        r.nextHandle = 0x00F10001;
    r.handles[h] = std::move(file);
    return h;
}

BOOL APIENTRY PrfCloseProfile(HINI hini)
{
    // Every change is already on disk: closing only drops the handle.
    Registry &r = registry();
    // Declared outside the locked block so that, if this was the last reference, the ProfileFile
    // is destroyed after the mutex is released.
    FilePtr last;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.handles.find(hini);
        if (it != r.handles.end()) {
            last = std::move(it->second);
            r.handles.erase(it);
        }
    }
    if (!last) {
        fail(PMERR_INVALID_INI_FILE_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PVOID pBuffer,
                                  PULONG pulBufferLength)
{
    // A null buffer is accepted only together with a length of 0.
    if (!pulBufferLength || (!pBuffer && *pulBufferLength)) {
        fail(PMERR_INVALID_PARM);
        return FALSE;
    }
    std::optional<std::string> v = query(hini, pszApp, pszKey);
    if (!v)
        return FALSE;
    // A value longer than the buffer is cut and the call still succeeds: a 10-byte value with a
    // buffer of 4 copies 4 bytes and reports 4. PrfQueryProfileSize gives the full length.
    ULONG n = ULONG(std::min<size_t>(v->size(), *pulBufferLength));
    if (n)
        std::memcpy(pBuffer, v->data(), n);
    *pulBufferLength = n;
    return TRUE;
}

BOOL APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey, PULONG pulReqLen)
{
    if (!pulReqLen) {
        fail(PMERR_INVALID_PARM);
        return FALSE;
    }
    std::optional<std::string> v = query(hini, pszApp, pszKey);
    if (!v)
        return FALSE;
    *pulReqLen = ULONG(v->size());
    return TRUE;
}

ULONG APIENTRY PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault,
                                     PVOID pBuffer, ULONG cchBufferMax)
{
    if (!pBuffer || cchBufferMax == 0)
        return 0;
    char *out = static_cast<char *>(pBuffer);
    std::optional<std::string> v = query(hini, pszApp, pszKey);
    bool list = !pszApp || !pszKey;
    std::string text;
    if (v)
        // A stored string ends at its terminator; a list keeps its NULs.
        text = list ? *v : v->substr(0, std::min(v->size(), std::strlen(v->c_str())));
    else if (pszDefault)
        text = pszDefault;
    else {
        out[0] = '\0';
        return 0;
    }
    // One byte is kept back for the terminator, and the returned count includes it: "abc" in a
    // buffer of 10 returns 4, while in a buffer of 3 it becomes "ab" and returns 3.
    size_t n = std::min<size_t>(text.size(), cchBufferMax - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    // A cut list still ends in its double NUL when room allows.
    if (list && v && n < text.size() && n >= 1)
        out[n - 1] = '\0';
    return ULONG(n + 1);
}

LONG APIENTRY PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault)
{
    if (!pszApp || !pszKey)
        return sDefault;
    std::optional<std::string> v = query(hini, pszApp, pszKey);
    if (!v)
        return sDefault;
    const char *p = v->c_str();
    const char *end = p + std::strlen(p);
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+'))
        neg = *p++ == '-';
    // At least one digit must follow the blanks and the sign, otherwise the default is returned.
    // Text after the digits is ignored, so " -12px" gives -12.
    if (p >= end || *p < '0' || *p > '9')
        return sDefault;
    long long acc = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        acc = acc * 10 + (*p - '0');
        if (acc > (long long)LONG_MAX + 1)
            acc = (long long)LONG_MAX + 1;
    }
    if (neg)
        acc = -acc;
    if (acc > LONG_MAX)
        acc = LONG_MAX;
    return LONG(acc);
}

BOOL APIENTRY PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey, PCVOID pData,
                                  ULONG cchDataLen)
{
    return change(hini, pszApp, pszKey, static_cast<const char *>(pData), cchDataLen);
}

BOOL APIENTRY PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData)
{
    // The terminator is stored with the string, so "abc" takes 4 bytes and an empty string takes
    // 1. A null pointer stays null and deletes instead.
    return change(hini, pszApp, pszKey, pszData,
                  pszData ? ULONG(std::strlen(pszData) + 1) : 0);
}

BOOL APIENTRY PrfWriteProfileDataList(HINI hini, ULONG cItems, const PRFWRITEITEM *paItems)
{
    return changeList(hini, cItems, paItems);
}

} // extern "C"
