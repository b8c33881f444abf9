/*
 * janela() answers through gancho(), so its value is baixo()'s 1.
 */
#include "baixo/baixo.h"
#include "cima/ganchosCima.h"
#include "cima/windows/janelaCima.h"

int janela() { return gancho(); }
