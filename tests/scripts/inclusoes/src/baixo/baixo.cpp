/*
 * Bottom of the call chain: janela() and gancho() both answer this 1.
 */
#include "baixo/baixo.h"

int baixo() { return 1; }
