#pragma once

// Tunes the C library's memory allocator for a program that holds long lists of rows and drops
// them whole: called first in main, before any thread starts. With glibc, small freed blocks
// are otherwise kept apart in quick lists, and the next larger request on that thread merges
// them all at once (20 to 70 ms after a list of 50,000 to 100,000 rows was freed, on the GUI
// thread in the middle of a keystroke); merged as they are freed, the cost is spread over the
// frees. Elsewhere it does nothing.
void ajustarAlocadorMemoria();
