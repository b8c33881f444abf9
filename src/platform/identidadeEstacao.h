#pragma once
#include <QString>

// This installation's own name as a station, wherever a station is named (a card charge in
// flight, a production ticket's reservation): made once, the first time it is asked for, and
// kept in the program's folder ("estacao.id"), so that two PCs made from one image, or a PC
// renamed, stay two stations and the same station. It reads "<host name>-<8 hex digits>": the
// host name only helps a person tell the stations apart; the whole text is the identity.
//
// The file also notes the machine it was made on (/etc/machine-id): a program folder copied to
// another machine with its file makes an identity of its own there. The three programs of one
// installation share the folder, and so the identity.
QString identidadeEstacao();

// The file's name in the program's folder.
inline constexpr const char* kArquivoIdentidadeEstacao = "estacao.id";
