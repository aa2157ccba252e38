/* objtree.h - the tree of extracted Workplace Shell objects that the
 * extractor hands over in a 128 KB shared block, and its reader's check.
 *
 * The block comes from another process: before anything follows its
 * addresses, ObjTreeCheck makes sure every node, record and string lies
 * inside the block at the address the sender gave it, every string ends
 * inside it, every node type is known and no node is reached twice (a
 * loop) or nested deeper than a real tree.
 */
#ifndef OBJTREE_H
#define OBJTREE_H

#include "zeq.h"

#define OBJTREE_BLOCKSIZE       131072UL  /* the shared block */
#define OBJTREE_MAXDEPTH        64        /* folder levels a real tree has at most */

#ifdef __cplusplus
extern "C" {
#endif

/* Checks the tree of a block that the sender has at ulBase and that this
 * process reads at pBlock (cbBlock bytes, at most OBJTREE_BLOCKSIZE); the
 * first node lies at the block's start. NULL when the tree is sound,
 * otherwise a short text of what is wrong. */
PCSZ ObjTreeCheck(const VOID *pBlock, ULONG ulBase, ULONG cbBlock);

#ifdef __cplusplus
}
#endif

#endif /* OBJTREE_H */
