/*
 * Creates the nfdados.db tables by running the statements of kTabelasNotas in order; the overload
 * without a database first points ConexaNF at the working folder's file.
 */
#include "fiscal/cadastros/funcaoCriarTabelasNotas.h"

#include "core/data/conexao/uBanco.h"
#include "fiscal/emissor/arquivosEmissor.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
#include "fiscal/cadastros/tabelasNotas.inc"
}

QString arquivoTabelasNotas() { return pastasEmissor().trabalho + QStringLiteral("nfdados.db"); }

bool criarTabelasNotas(QString* erro)
{
    const QString arquivo = arquivoTabelasNotas();
    if (formBanco().arquivoNF() != arquivo) formBanco().definirArquivoNF(arquivo);
    return criarTabelasNotas(formBanco().ConexaNF(), erro);
}

bool criarTabelasNotas(QSqlDatabase db, QString* erro)
{
    if (!db.isOpen() && !db.open()) {
        if (erro) *erro = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // No transaction is opened here, so a failure does not undo tables created by earlier
    // statements.
    for (const char* sql : kTabelasNotas) {
        if (!q.exec(QString::fromUtf8(sql))) {
            if (erro) *erro = q.lastError().text();
            return false;
        }
    }
    return true;
}
