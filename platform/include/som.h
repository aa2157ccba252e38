/* som.h - the class runtime of the Workplace Shell: classes and metaclasses
 * with versions, parents and instance data, method tables with overrides
 * and parent calls, resolution by name, descent tests, the error handler,
 * the trace level and the class manager.
 *
 * Every object begins with its class; a class is itself an object whose
 * class is its metaclass, so class methods (wpcls*) resolve through the
 * metaclass exactly as instance methods resolve through the class. Methods
 * are plain functions taking the object first (somSelf); a class's method
 * table maps method names to functions, built from the parent's table, the
 * methods the class introduces and its overrides.
 */
#ifndef SOM_H
#define SOM_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"

#define SOMLINK

typedef struct SOMAny SOMAny;
typedef SOMAny SOMObject;
typedef SOMAny SOMClass;
typedef SOMAny SOMClassMgr;

/* A method's function; every call site casts it to the method's type. */
typedef void (SOMLINK *somMethodPtr)(void);

/* A class's method table, as handed to a subclass for parent calls. */
typedef struct somMethodTabStruct somMethodTab;

/* Where a class's own instance data lies in its objects. */
typedef ULONG somDToken;

/* A class library's class data: the class object once created. */
typedef struct somClassDataStructure {
    SOMClass *classObject;
} somClassDataStructure;

/* A class library's auxiliary class data: the parent's method table for
 * parent calls, and the token of the class's instance data. */
typedef struct somCClassDataStructure {
    somMethodTab *parentMtab;
    somDToken     instanceDataToken;
} somCClassDataStructure;

typedef struct somMethodEntry {
    PCSZ         pszMethod;
    somMethodPtr pfn;
} somMethodEntry;

/* What somBuildClass needs to construct a class. metaclass 0 takes the
 * parent's metaclass; otherwise it must descend from it. */
typedef struct somStaticClassInfo {
    PCSZ                    pszClassName;
    ULONG                   ulMajorVersion;
    ULONG                   ulMinorVersion;
    SOMClass               *parentClass;
    SOMClass               *metaClass;
    ULONG                   cbInstanceData;
    const somMethodEntry   *aNewMethods;      /* methods the class introduces */
    ULONG                   cNewMethods;
    const somMethodEntry   *aOverrides;       /* inherited methods replaced */
    ULONG                   cOverrides;
    somClassDataStructure  *pClassData;       /* may be 0 */
    somCClassDataStructure *pCClassData;      /* may be 0 */
} somStaticClassInfo;

/* Error codes; the last digit 9 marks an error SOM calls fatal. */
#define SOMERROR_BadVersion      20079  /* class asked for at a version it lacks */
#define SOMERROR_NoClassMgr      20149  /* no class manager */
#define SOMERROR_NoParentClass   20219  /* parent class not available */
#define SOMERROR_NoMetaClass     20229  /* metaclass not available */
#define SOMERROR_BadMetaClass    20239  /* metaclass not derived from the parent's */
#define SOMERROR_MethodNotFound  20049  /* override of a method nobody introduced */
#define SOMERROR_ClassExists     20059  /* a class of that name exists already */

OS2_BEGIN_DECLS

/* The error handler: called by SOM_Error with the code, source file and
 * line. The default one prints a line to stderr and records the code; it
 * does not end the process, even for fatal codes: the caller's creation
 * function then returns no class. Replaceable. */
typedef void SOMLINK somTD_SOMError(int code, PCSZ pszFile, int lineNum);
extern somTD_SOMError *SOMError;
#define SOM_Error(code) SOMError((code), __FILE__, __LINE__)
/* The code of the last error the default handler saw, 0 when none. */
int SOMLINK somLastErrorCode(void);
void SOMLINK somClearLastError(void);

/* Trace level: methods print their trace lines when it is above 0. */
extern int SOM_TraceLevel;
/* printf to the trace output (stdout). */
int SOMLINK somPrintf(PCSZ fmt, ...) __attribute__((format(printf, 1, 2)));

/* The class manager, created by somEnvironmentNew (0 until then). */
extern SOMClassMgr *SOMClassMgrObject;
SOMClassMgr *SOMLINK somEnvironmentNew(void);

/* Builds and registers a class; 0 (after SOM_Error) when the parent is
 * missing, the metaclass does not fit, an override names no inherited
 * method or the name is taken. Fills pClassData and pCClassData. */
SOMClass *SOMLINK somBuildClass(const somStaticClassInfo *pInfo);

/* A class by name at a version: loaded classes, the built-in classes, and
 * classes of the class table (their library is loaded by module name).
 * Version 0.0 asks for any; otherwise the major must match and the minor
 * be at least the one asked for. 0 when not found or too old. */
SOMClass *SOMLINK _somFindClass(SOMClassMgr *mgr, PCSZ pszClassName, ULONG major, ULONG minor);
/* A loaded class by name, any version; 0 when none. */
SOMClass *SOMLINK _somClassFromName(SOMClassMgr *mgr, PCSZ pszClassName);
/* Loads the module (by module name, "WPS2ZEQ") and creates the class by its
 * creation function "<class>NewClass" from the module's export table. */
SOMClass *SOMLINK _somLoadClassFromModule(SOMClassMgr *mgr, PCSZ pszClassName, PCSZ pszModule);

/* Method resolution. */
somMethodPtr SOMLINK somResolveByName(SOMObject *obj, PCSZ pszMethod);
somMethodPtr SOMLINK somClassResolveByName(SOMClass *cls, PCSZ pszMethod);
somMethodPtr SOMLINK somParentResolveByName(somMethodTab *parentMtab, PCSZ pszMethod);
SOMClass *SOMLINK somMethodTabClass(somMethodTab *mtab);

/* Objects and classes. */
SOMObject *SOMLINK _somNew(SOMClass *cls);           /* zeroed, somInit run */
void SOMLINK _somFree(SOMObject *obj);               /* somUninit run */
SOMClass *SOMLINK _somGetClass(SOMObject *obj);
PCSZ SOMLINK _somGetName(SOMClass *cls);
PCSZ SOMLINK _somGetClassName(SOMObject *obj);
SOMClass *SOMLINK _somGetParent(SOMClass *cls);
BOOL SOMLINK _somGetVersionNumbers(SOMClass *cls, PULONG pulMajor, PULONG pulMinor);
ULONG SOMLINK _somGetInstanceSize(SOMClass *cls);    /* whole object, header included */
BOOL SOMLINK _somDescendedFrom(SOMClass *cls, SOMClass *ancestor);  /* cls itself counts */
BOOL SOMLINK _somIsA(SOMObject *obj, SOMClass *cls);
BOOL SOMLINK _somIsClass(SOMObject *obj);
PVOID SOMLINK somDataResolve(SOMObject *obj, somDToken token);
/* The classes of the runtime itself. */
SOMClass *SOMLINK SOMObjectNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK SOMClassNewClass(ULONG major, ULONG minor);

OS2_END_DECLS

#define somIsA(obj, cls) _somIsA((obj), (cls))

#pragma GCC visibility pop
#endif /* SOM_H */
