// queuewriter QUEUE TEXT REQUEST - writes TEXT to the queue QUEUE the way
// the debug output client does: in a giveable shared block given to the
// queue's owner, with the request word REQUEST; releases its own access
// and exits (0 on success, the failing step's number otherwise).
#include "os2.h"
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 1;
    PID owner = 0;
    HQUEUE hq = 0;
    if (DosOpenQueue(&owner, &hq, argv[1]) != NO_ERROR)
        return 2;
    ULONG len = (ULONG)std::strlen(argv[2]) + 1;
    PVOID p = nullptr;
    if (DosAllocSharedMem(&p, nullptr, len, PAG_COMMIT | OBJ_GIVEABLE | PAG_READ | PAG_WRITE) != NO_ERROR)
        return 3;
    std::memcpy(p, argv[2], len);
    if (DosGiveSharedMem(p, owner, PAG_READ) != NO_ERROR)
        return 4;
    if (DosWriteQueue(hq, (ULONG)std::strtoul(argv[3], nullptr, 10), len, p, 0) != NO_ERROR)
        return 5;
    if (DosFreeMem(p) != NO_ERROR)
        return 6;
    DosCloseQueue(hq);
    return 0;
}
