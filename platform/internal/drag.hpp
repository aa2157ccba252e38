// drag.hpp - direct manipulation between processes of the platform.
//
// A drag over a window of another platform process (a foreign window whose
// process runs the platform) is carried to that process over a Unix socket
// in the user's runtime directory ("drg-<pid>"): the drag information and
// its strings are already in shared memory at the same address there, so
// only the message, the handle and the point travel.
#pragma once

#include "os2def.h"

namespace os2 {

enum DragRemoteKind : ULONG { DRAG_REMOTE_OVER = 1, DRAG_REMOTE_LEAVE = 2, DRAG_REMOTE_DROP = 3 };

// Starts this process's listener (once; later calls do nothing).
void dragStartListener();
// Asks process pid about a drag at pt (desktop coordinates): the answer of
// its window there (DM_DRAGOVER's result, DM_DROP's), or false when the
// process does not listen or does not answer in time.
bool dragRemote(PID pid, DragRemoteKind kind, PVOID pdinfo, POINTL pt, ULONG *result);

} // namespace os2
