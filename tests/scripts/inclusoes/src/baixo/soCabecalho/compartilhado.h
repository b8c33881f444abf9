#pragma once
// Out of place: a header of the lower library reaches the upper windows.
#include "cima/windows/janelaCima.h"
