/*
 * checked_mem's compatibility interface for code written against the other Annex K libraries:
 * the status names such code tests. checked_mem's functions return only EOK, ESNULLP, ESZEROL,
 * ESLEMAX and ESOVRLP (0, 400, 401, 403, 404: MEM_OK and its kin); the other names are defined
 * so that code which mentions them compiles. A name already defined is kept.
 */
#ifndef CHECKED_MEM_SAFECLIB_SAFE_LIB_ERRNO_H
#define CHECKED_MEM_SAFECLIB_SAFE_LIB_ERRNO_H

#ifndef EOK
#define EOK 0 /* MEM_OK */
#endif
#ifndef ESNULLP
#define ESNULLP 400 /* MEM_ENULLPTR: a null pointer */
#endif
#ifndef ESZEROL
#define ESZEROL 401 /* MEM_EZEROLEN: a zero length */
#endif
#ifndef ESLEMIN
#define ESLEMIN 402 /* never returned here */
#endif
#ifndef ESLEMAX
#define ESLEMAX 403 /* MEM_EBOUNDS: a length above the limit, or smax above dmax */
#endif
#ifndef ESOVRLP
#define ESOVRLP 404 /* MEM_EOVERLAP: the ranges of a copy overlap */
#endif
#ifndef ESEMPTY
#define ESEMPTY 405 /* never returned here */
#endif
#ifndef ESNOSPC
#define ESNOSPC 406 /* never returned here: smax above dmax is ESLEMAX */
#endif
#ifndef ESUNTERM
#define ESUNTERM 407 /* never returned here */
#endif
#ifndef ESNODIFF
#define ESNODIFF 408 /* never returned here */
#endif
#ifndef ESNOTFND
#define ESNOTFND 409 /* never returned here */
#endif
#ifndef ESLEWRNG
#define ESLEWRNG 410 /* never returned here */
#endif

#endif /* CHECKED_MEM_SAFECLIB_SAFE_LIB_ERRNO_H */
