// Out of place: the lower library reaches a header of the upper one.
#include "baixo.h"
#include "cima/ganchosCima.h"
