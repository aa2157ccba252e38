// wpsinternal.hpp - what the object model's files share: the state behind
// every object, the objects kept by path and handle, the profile records
// and the desktop entry reader.
#pragma once

#define INCL_WIN
#include "os2.h"
#include "dosinternal.hpp"
#include "settings.hpp"
#include "desktopentry.hpp"

#include <cstring>
#include <strings.h>

#include <string>
#include <vector>

#ifndef DOR_NODROP
#define DOR_NODROP     0
#define DOR_DROP       1
#define DOR_NODROPOP   2
#define DOR_NEVERDROP  3
#endif

namespace os2::wps {

enum class Kind { Abstract, DataFile, Folder, Desktop, Applications, Program, Shadow };

// Everything an object knows, whatever its class; each class uses its part.
struct ObjState {
    Kind kind = Kind::Abstract;
    HOBJECT handle = 0;
    std::string title;
    std::string objectId;
    std::string path;                     // host path of a file system object or shadow
    WPObject *folder = nullptr;           // the folder holding it
    PUSEITEM useList = nullptr;
    std::vector<std::pair<HWND, std::string>> views;   // registered views
    // folders
    bool populated = false;
    std::vector<std::string> dirs;        // directories shown (several for applications)
    std::vector<WPObject *> contents;
    // program objects
    DesktopEntry entry;
    // shadows
    std::string linkTarget;               // "" when the link does not resolve
    // abstract objects: the folder's path they were created in
    std::string location;
};

ObjState *state(WPObject *obj);

// Classes by name for the runtime (built-in classes are created on first
// use) and the class table's module of a registered class.
SOMClass *builtinClass(const char *name);
std::string classTableModule(const char *name);
std::vector<std::pair<std::string, std::string>> classTable();
void writeClassTable(const std::vector<std::pair<std::string, std::string>> &table);

// Objects kept in this process.
WPObject *objectByHandle(HOBJECT h);
HOBJECT assignHandle(WPObject *obj, HOBJECT wanted = 0);
void forgetObject(WPObject *obj);
// The object of a host path (a file, directory or link), made when first
// asked for; folder is its container when known. 0 when the path is absent.
WPObject *objectForPath(const std::string &hostPath, WPObject *folder);
WPObject *desktopFolder();
WPObject *applicationsFolder();
std::string desktopDirectory();
std::vector<std::string> applicationDirectories();

// Object identifiers: the index in the profile, and the search that
// finds an identifier kept with a file when the index has lost it.
std::string indexLookup(const std::string &id);
void indexStore(const std::string &id, const std::string &where);
void indexRemove(const std::string &id);
WPObject *objectById(const std::string &id);
bool storeFileObjectId(ObjState *st, const std::string &id);

// Abstract objects in the profile.
bool saveAbstract(WPObject *obj);
void removeAbstract(WPObject *obj);
WPObject *loadAbstract(HOBJECT h);
std::vector<HOBJECT> abstractHandlesIn(const std::string &location);
HOBJECT newAbstractHandle();

// The objects' profile, opened for one batch of calls.
class Profile {
public:
    Profile();
    ~Profile();
    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;
    HINI hini() const { return hini_; }
    std::string read(const char *app, const char *key) const;
    bool write(const char *app, const char *key, const std::string &data);
    bool remove(const char *app, const char *key);
    std::vector<std::string> keys(const char *app) const;

private:
    HINI hini_ = NULLHANDLE;
    bool opened_ = false;
};

// Opening.
HWND openFolderView(WPObject *folder, ULONG view);
bool startProgram(WPObject *program);
bool openWithOpener(const std::string &hostPath);
bool openInHost(const std::string &what);
bool isHost();

// Method tables of the built-in classes, one per file.
const std::vector<somMethodEntry> &abstractOverrides();
const std::vector<somMethodEntry> &abstractClassOverrides();
// The parent's method table of a built-in class, for its parent calls.
somMethodTab *parentTable(const char *className);

} // namespace os2::wps
