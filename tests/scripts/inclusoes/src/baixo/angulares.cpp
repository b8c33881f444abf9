// Out of place in angle brackets: the lower library reaches the upper windows. A system header
// is none of ours.
#include <string>
#include <baixo/baixo.h>
#include <cima/windows/janelaCima.h>
