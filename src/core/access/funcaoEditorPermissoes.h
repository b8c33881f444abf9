#pragma once
#include "core/access/tabelaPermissoes.h"

#include <QList>
#include <QSet>
#include <QString>

// What the permission editor does to the database, apart from its window: the rights of one
// person in the selected company, read and saved as a whole, and the cash registers linked to
// that person.

using ConjuntoPermissoes = QSet<Permissao>;

// The rights stored as granted to the person (the administrator holds them all), whether or not
// she is active now: saving them back never revokes an inactive employee's rights.
ConjuntoPermissoes lerPermissoesPessoa(const QString& pessoaId);

// Writes every right of the table for the person: the given ones granted, the others revoked
// where a row exists. All or nothing, in one transaction: false, with the reason in erro and
// nothing written, when any write or the commit failed.
bool gravarPermissoesPessoa(const QString& pessoaId, const ConjuntoPermissoes& concedidas, QString* erro = nullptr);

// The editor's ticks after a profile is chosen.
ConjuntoPermissoes aplicarPerfil(PerfilPermissoes perfil, ConjuntoPermissoes atuais);

struct VinculoCaixa
{
    QString vinculoid;
    QString caixanome;
};

// The person's linked registers ("pessoasvinculos" rows of "caixas" with status 1), by register
// name; every company's. False, with the reason, when the list could not be read.
bool listarCaixasVinculados(const QString& pessoaId, QList<VinculoCaixa>* vinculos, QString* erro = nullptr);

// The link's id: one row per person and register, reused when the link is made again.
QString idVinculoCaixa(const QString& pessoaId, const QString& caixaId);

// Links the register to the person in the selected company (a link removed before comes back).
bool vincularCaixa(const QString& pessoaId, const QString& caixaId, QString* erro = nullptr);

// Removes the link (status -1, kept so the removal travels). False, with the reason, when no
// such link exists or the write failed.
bool desvincularCaixa(const QString& vinculoId, QString* erro = nullptr);

inline constexpr int kStatusVinculoAtivo = 1;
inline constexpr int kStatusVinculoRemovido = -1;
