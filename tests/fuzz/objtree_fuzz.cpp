// Fuzz target: the check of a dropped object tree on arbitrary block
// contents. The input is the start of a 128 KB block that the sender has at
// a fixed address; whatever the check lets through is then walked as the
// import walks it (every node, record, text and environment string), here
// through the local view, so a read outside the block is caught by ASan.
#include "objtree.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

static const ULONG ulBase = 0x00010000;

static const UCHAR *At(const UCHAR *pb, ULONG ulAddr) { return pb + (ulAddr - ulBase); }

static size_t Walk(const UCHAR *pb, ULONG ulAddr)
{
    size_t c = 0;
    while (ulAddr) {
        OBJECTNODE n;
        memcpy(&n, At(pb, ulAddr), sizeof(n));
        if (n.Type == OBJECT_PROGRAM) {
            PROGDETAILS d;
            memcpy(&d, At(pb, n.Data), sizeof(d));
            for (PSZ psz : {d.pszTitle, d.pszExecutable, d.pszParameters, d.pszStartupDir})
                if (psz)
                    c += strlen((const char *)At(pb, (ULONG)(uintptr_t)psz));
            if (d.pszEnvironment) {
                const char *pc = (const char *)At(pb, (ULONG)(uintptr_t)d.pszEnvironment);
                while (*pc)
                    pc += strlen(pc) + 1;
            }
        } else {
            c += strlen((const char *)At(pb, n.Data));
            if (n.Type == OBJECT_FOLDER)
                c += Walk(pb, n.Child);
        }
        ulAddr = n.Next;
    }
    return c;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The block exactly as large as the input, so ASan sees its end.
    size_t cb = size > OBJTREE_BLOCKSIZE ? OBJTREE_BLOCKSIZE : size;
    UCHAR *pb = (UCHAR *)malloc(cb ? cb : 1);
    memcpy(pb, data, cb);
    if (!ObjTreeCheck(pb, ulBase, (ULONG)cb))
        Walk(pb, ulBase);
    free(pb);
    return 0;
}
