/*
 * gancho() takes its value from baixo(), the upper library calling down.
 */
#include "baixo/baixo.h"
#include "cima/ganchosCima.h"

int gancho() { return baixo(); }
