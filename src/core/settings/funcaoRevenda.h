#pragma once
#include <QString>

// A reseller's branding: revenda.ini beside the program, section revendedor, read once when the
// main window is made. A missing file or key gives the program's own names.
//   uid                    -> revendaUid (non-empty: a reseller installation)
//   sistema_nome           -> sistemaNome ("Quorvel")
//   sistema_titulo         -> sistemaTitulo (the product's web title)
//   sistema_site           -> sistemaSite (host name, no scheme)
//   sistema_videosdeajuda  -> sistemaVideosAjuda (empty)
inline constexpr const char* kTituloWebPadrao = "Quorvel";
inline constexpr const char* kSitePadrao = "www.quorvel.com.br";
inline constexpr const char* kNomeFabricante = "Quorvel Sistemas";

void carregarDadosRevenda();
// icon.ico beside the program when it exists (empty otherwise).
QString arquivoIconePersonalizado();
