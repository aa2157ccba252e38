// drag.hpp - direct manipulation between processes of the platform.
//
// A drag over a window of another platform process (a foreign window whose
// process runs the platform) is carried to that process over a Unix socket
// in the user's runtime directory ("drg-<pid>"): the drag information and
// its strings are already in shared memory at the same address there, so
// only the message, the handle and the point travel.
#pragma once

#include "os2def.h"

#include <string>
#include <vector>

namespace os2 {

enum DragRemoteKind : ULONG { DRAG_REMOTE_OVER = 1, DRAG_REMOTE_LEAVE = 2, DRAG_REMOTE_DROP = 3 };

// Starts this process's listener (once; later calls do nothing).
void dragStartListener();
// Asks process pid about a drag at pt (desktop coordinates): the answer of
// its window there (DM_DRAGOVER's result, DM_DROP's), or false when the
// process does not listen or does not answer in time.
bool dragRemote(PID pid, DragRemoteKind kind, PVOID pdinfo, POINTL pt, ULONG *result);

// ---- Drags from other programs (the X11 driver's XDND) ------------------------
// The driver tells what happens; a thread of the window manager turns it
// into a drag of DRM_OS2FILE items (container: the file's directory in
// OS/2 form with its '\\', source: its name) and the DM_* messages to the
// window at the point. Answers come back through reply, on that thread:
// for OVER whether the window there would take the drop, for DROP whether
// it got it. Calls only queue the work: they may come with the driver's
// own lock held.
enum ExternalDragKind : ULONG { EXT_ENTER = 1, EXT_OVER = 2, EXT_LEAVE = 3, EXT_DROP = 4 };
using ExternalDragReply = void (*)(void *ctx, ULONG kind, ULONG token, bool yes);
// EXT_ENTER carries the host paths of the files; the others pt (desktop
// coordinates). token comes back with the reply.
void dragExternal(ExternalDragKind kind, ULONG token, const std::vector<std::string> &hostPaths, POINTL pt,
                  ExternalDragReply reply, void *ctx);

// ---- Our drags of files over other programs (the X11 driver's XDND) ---------
// Set by a driver that can offer files to other programs. The drag loop
// calls it on its own thread: over() for each move over another program's
// window (pt in desktop coordinates, the files as host paths) and answers
// whether that program takes them so far; leave() when the pointer goes;
// drop() ends the drag there and answers whether the program took them.
struct ExternalTarget {
    bool (*over)(POINTL pt, const std::vector<std::string> &hostPaths);
    void (*leave)();
    bool (*drop)();
};
void dragSetExternalTarget(const ExternalTarget *t);

} // namespace os2
