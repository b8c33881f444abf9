#pragma once
#include "servers/comum/servidorHttp.h"

#include <memory>

// Zambrel's route table: the web app's files under "comandas/" in the program folder, the two
// answers made here (/utils_servidor.js, /site_obter), the table reads and the login. The
// write routes of later modules are added to the same router with RoteadorHttp::adicionar.
std::shared_ptr<RoteadorHttp> montarRoteadorZambrel();
