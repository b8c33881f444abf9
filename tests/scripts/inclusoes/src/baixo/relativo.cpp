// Out of place, written from its own folder: the lower library reaches the upper one's hooks.
#include "../baixo/./baixo.h"
#include "../cima/ganchosCima.h"
