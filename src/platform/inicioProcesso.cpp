#include "platform/inicioProcesso.h"

#include "platform/alocador.h"

#include <cstdlib>
#include <sys/stat.h>

void prepararProcesso()
{
    ajustarAlocadorMemoria();
#ifdef __GLIBC__
    // With TZ unset glibc reads the zone of /etc/localtime, and checks that file again each time;
    // naming it in TZ gives the same zone, read once. Qt takes this value for the system's zone.
    struct stat s;
    if (!std::getenv("TZ") && ::stat("/etc/localtime", &s) == 0) ::setenv("TZ", ":/etc/localtime", 0);
#endif
}
