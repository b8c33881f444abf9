#pragma once

// What every program, and every benchmark that runs one, does first in main, before any thread
// starts (it changes the environment, which no other thread may read meanwhile):
// - the memory allocator's tuning (ajustarAlocadorMemoria);
// - the local time zone taken once, as the system has it at the start. The C library otherwise
//   looks at the zone file again on every conversion to local time (each QDateTime of "now",
//   several in every order a phone sends); a zone changed on the machine later takes effect when
//   the program starts again.
void prepararProcesso();
