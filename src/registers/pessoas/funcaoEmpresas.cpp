/*
 * Queries and rules for the companies table, built around two concerns: which company the program
 * is working with, and that at least one stays active. The selection lives both in the session and
 * in a local INI file, so a renamed company has to be updated in both before the windows are
 * notified. The status rule only decides and returns a value; writing it to the row is left to the
 * caller.
 */
#include "registers/pessoas/funcaoEmpresas.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoEmpresaImovel.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/session/notificacaoSessao.h"
#include "core/records/statusRegistro.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"

#include <QSqlQuery>

ConsultaSQL consultaEmpresas(const QString& texto, bool mostrarExcluidas)
{
    FiltroSQL f;
    if (mostrarExcluidas)
        f.maior("status", -2);
    else
        f.igual("status", 1);
    f.contem({"descricao", "nome", "apelido", "docfin"}, texto);
    return f.montar(QStringLiteral("SELECT \"id\", \"descricao\", \"nome\", \"apelido\", \"docfin\", \"docid\", \"fone1\", "
                                   "\"email\", \"slogan\", \"status\" FROM \"empresas\""),
                    QStringLiteral(" ORDER BY \"nome\""));
}

int contarEmpresasAtivas()
{
    QSqlQuery q(formBanco().Banco());
    if (!q.exec("SELECT COUNT(*) FROM \"empresas\" WHERE \"status\" = 1") || !q.next()) return -1;
    return q.value(0).toInt();
}

bool selecionarEmpresaDaPesquisa(const QString& id, const QString& nome, int status, bool modoTroca, QString* mensagem)
{
    // The status is taken from the caller, not read again from the table. Outside change mode an
    // active company is simply approved and the session stays untouched.
    if (status != 1) {
        if (mensagem) *mensagem = QStringLiteral("Esta empresa não está \"Ativa\"");
        return false;
    }
    if (modoTroca) selecionarEmpresa(id, nome);
    return true;
}

int statusEmpresaAoSalvar(const QString& id, int statusGravado, bool ativaEscolhida, QString* mensagem)
{
    if (ativaEscolhida) return 1;
    // Only a company stored as active can lower the number of active ones, so one already inactive
    // gets 0 without a query.
    if (statusGravado == 1) {
        QSqlQuery q(formBanco().Banco());
        // The company itself is left out of the count, so 0 means that it is the last active one.
        q.prepare("SELECT COUNT(*) FROM \"empresas\" WHERE \"status\" = 1 AND \"id\" <> ?");
        q.addBindValue(id);
        // When the count cannot be read, keep the company active rather than risk none.
        if (!q.exec() || !q.next() || q.value(0).toInt() == 0) {
            if (mensagem) *mensagem = QStringLiteral("Voce precisa manter pelo menos 1 empresa ativa!");
            return 1;
        }
    }
    return 0;
}

RegistroFilho enderecoEmpresa()
{
    return RegistroFilho(QStringLiteral("enderecos"), QStringLiteral("origemid"),
                         {{"origemtabela", "empresas"}, {"status", kStatusAtivo}}, {{"nome", "PRINCIPAL"}, {"pais", "BRASIL"}});
}

void atualizarNomeEmpresaSelecionada(const QString& id, const QString& nome)
{
    // The empty id is turned away separately because it would equal an empty empresaId when no
    // company is selected.
    if (id.isEmpty() || id != lerSessao(&TSessaoGlobal::empresaId)) return;
    gravarSessao(&TSessaoGlobal::empresaNome, nome);
    gravarINIString("Quorvel", "empresaselecionadanome", nome, kArquivoConfigLocal);
    // Sent last, so whoever reacts by reading the session finds the new name there.
    notificacaoSessao().avisarEmpresaTrocada(id);
}
