/* configfile.h - the configuration file: reading it into the menu tree
 * (and the popup menu and hotkey table), writing the tree back.
 */
#ifndef CONFIGFILE_H
#define CONFIGFILE_H

#include "zeq.h"

#define CFG_LINE_SIZE           512     /* the reader's line buffer */
#define CFG_SCAN_SIZE           256     /* lines before "PROFILE START" */
#define CFG_LEVEL_ITEMS         32767   /* items of one PM menu window at most */

#define CFG_TEXT_NOOPEN_READ    "Cannot open confguration file - assuming empty file"
#define CFG_TEXT_INVALID        "Configuration file does not contain valid data - assuming empty file"
#define CFG_TEXT_TOOMANY        "The menu holds more entries than the popup menu can show - the rest is kept but not shown - continuing..."
#define CFG_TEXT_NOSAVE         "Cannot open confguration file - changes won't be saved"

#ifdef __cplusplus
extern "C" {
#endif

/* The session types by the names the file uses, for the reader and the
 * writer alike. */
typedef struct _CFGNAMEDVALUE {
    PCSZ   pszName;
    USHORT usValue;
} CFGNAMEDVALUE;
extern const CFGNAMEDVALUE aCfgSessionTypes[];
extern const ULONG ulCfgSessionTypes;

/* Reads the entries after "PROFILE START" from HookParameters.pConfigFile
 * into the level that starts at pMenuData, a fresh node: links the nodes,
 * inserts each into the popup menu and binds hotkeys into pKeyData. The
 * stream is read in blocks and is best opened binary ("rb"): the reader
 * takes every line end itself, and gives back what it read ahead, so the
 * stream stands right after the last line used. */
VOID LoadMenuData(PMENUDATA pMenuData);
/* The whole read of pszConfigFile: sets DS_NOCONFIGMENU, opens the file
 * (binary) into pConfigFile, allocates pMenuRoot, finds "PROFILE START",
 * reads, closes, reports a missing file, invalid data or entries beyond
 * what the popup menu holds, sets pMenuCurrent. */
VOID ReadConfiguration(HWND hwndOwner);

/* Writes the level that starts at pFirst with all its submenus to
 * HookParameters.pConfigFile; FALSE when a write failed. */
BOOL SaveMenuData(PMENUDATA pFirst);
/* Writes pMenuRoot to pszConfigFile: a new file beside it that replaces
 * the old one only once it is complete. A failure leaves the old file,
 * is reported, and gives FALSE. */
BOOL SaveConfiguration(HWND hwndOwner);

#ifdef __cplusplus
}
#endif

#endif /* CONFIGFILE_H */
