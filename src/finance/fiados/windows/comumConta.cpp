/*
 * Runs the person search and, after a pick, looks the name up by id, so the id and the name box of
 * the calling window change together or not at all.
 */
#include "finance/fiados/windows/comumConta.h"

#include "core/records/funcaoObterNomeID.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"

#include <QLineEdit>

QString escolherPessoaConta(QWidget* pai) { return escolherNaPesquisa<TformPessoasPesquisa>(pai); }

bool trocarPessoaConta(QWidget* pai, QString* pessoaid, QLineEdit* nome)
{
    const QString id = escolherPessoaConta(pai);
    if (id.isEmpty()) return false;
    *pessoaid = id;
    nome->setText(obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), id, {}));
    return true;
}
