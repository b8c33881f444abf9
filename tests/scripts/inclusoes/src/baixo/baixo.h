/*
 * Declares baixo(), which the upper library may call from above.
 */
#pragma once
int baixo();
