/*
 * Turns glibc's fastbins off by setting their size limit to zero.
 */
#include "platform/alocador.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void ajustarAlocadorMemoria()
{
#ifdef __GLIBC__
    mallopt(M_MXFAST, 0);
#endif
}
