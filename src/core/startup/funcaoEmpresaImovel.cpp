/*
 * Checks and changes which company and property the session is working with, and makes sure the
 * administrator has a row in "pessoas". The selection lives in SessaoGlobal; selecionarEmpresa
 * also copies it to the local settings file and then announces the change. The validity checks
 * query the database for an active row, and a failed query counts as not valid after an error
 * message. carregarConfiguracoesEmpresa reads by the company in the session, so the company must
 * be chosen first.
 */
#include "core/startup/funcaoEmpresaImovel.h"

#include "core/data/funcaoCarimbo.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/data/funcaoConfiguracoes.h"
#include "core/funcaoLog.h"
#include "core/text/formato/formatoRegional.h"
#include "core/startup/ganchosInicio.h"
#include "core/session/notificacaoSessao.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>

bool empresaValida(const QString& id)
{
    // No selection is simply not valid, without a query or an error message.
    if (id.isEmpty()) return false;
    QSqlQuery q(formBanco().Banco());
    q.prepare("SELECT \"id\" FROM \"empresas\" WHERE \"id\" = ? AND \"status\" = 1");
    q.addBindValue(id);
    if (!q.exec()) {
        mensagens().erro("Erro ao verificar empresa: " + q.lastError().text());
        return false;
    }
    // Having a row is the whole answer: both the id and status 1 are conditions of the query.
    return q.next();
}

void validarImovelSelecionado()
{
    const QString id = lerSessao(&TSessaoGlobal::imovelId);
    if (id.isEmpty()) return;
    QSqlQuery q(formBanco().Banco());
    q.prepare("SELECT \"id\" FROM \"imoveis\" WHERE \"id\" = ? AND \"status\" = 1");
    q.addBindValue(id);
    const bool ok = q.exec();
    if (!ok) mensagens().erro("Erro ao verificar imóvel: " + q.lastError().text());
    // The test of ok comes first, so next() is not called on a query that failed. A failed query
    // drops the selection just as a missing or inactive property does.
    if (!ok || !q.next()) {
        // Id and name are cleared under one lock, so a reader holding it does not find a name
        // without its id. It is taken only after the message above has been dealt with.
        QMutexLocker l(&travaSessao());
        SessaoGlobal.imovelId.clear();
        SessaoGlobal.imovelNome.clear();
    }
}

bool cadastrarAdministradorAgora()
{
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) return false;
    const QString uid = idAdministrador(lerSessao(&TSessaoGlobal::firebaseLocalUID));
    if (uid.isEmpty()) return false;
    // A query error also answers false, the same as a missing row.
    auto existe = [&]() {
        QSqlQuery q(db);
        q.prepare("SELECT \"id\" FROM \"pessoas\" WHERE \"id\" = ?");
        q.addBindValue(uid);
        return q.exec() && q.next();
    };
    if (existe()) return true;
    if (SessaoGlobal.modoProducao == 0) gravarLog("Revisar ==> Linha 38. Cadastrar Amdminsitrador", "revisao", "revisar");
    // Looked up again right before the insert, in case the row has appeared since the first look.
    if (existe()) return true;
    // Placeholder that does not count as waiting for upload: the cloud's own copy of the
    // owner's row, when there is one, replaces it at the next pull.
    const QDateTime marco(QDate(1899, 12, 31), QTime(0, 0), Qt::UTC);
    // The two values that keep the row from counting as a pending change are the old "dataupdate"
    // and "sincronizado" at 1; they belong together.
    return inserirLinhaSemCarimbo(db, "pessoas",
                                  {{"id", uid}, {"nome", "ADMINISTRADOR"}, {"apelido", "ADMINISTRADOR"}, {"status", 1},
                                   {"dataupdate", valorDataHora(db, marco)}, {"sincronizado", 1}});
}

void cadastrarAdministrador()
{
    // The hook is fetched here, on the calling thread, and travels with the task. The row is
    // handled first; the hook is then posted to the application's thread only for an
    // administrator, when the local setting is not "sim" and revendaUid is empty. The catch-all is
    // needed because an exception must not escape a pool task.
    QThreadPool::globalInstance()->start([abrirMeusDados = ganchosInicial().abrirMeusDados.funcao()]() {
        try {
            cadastrarAdministradorAgora();
            if (!SessaoGlobal.usuarioEhAdministrador() || !abrirMeusDados) return;
            if (lerINIString("MeusDados", "atualizado", kArquivoConfigLocal, "") == "sim") return;
            if (!lerSessao(&TSessaoGlobal::revendaUid).isEmpty()) return;
            if (auto* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, abrirMeusDados, Qt::QueuedConnection);
        } catch (...) {
        }
    });
}

void carregarConfiguracoesEmpresa()
{
    // Text that localeBR() cannot parse counts as 0, so a badly typed setting gives no commission
    // or charge instead of an error.
    auto numero = [](const QString& t) {
        bool ok = false;
        const double v = localeBR().toDouble(t, &ok);
        return ok ? v : 0.0;
    };
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    SessaoGlobal.comissaoPercentual = numero(lerConfiguracao("financeiro_comissao", empresa, "0"));
    // Read under "*" and not under the company's id, unlike the three amounts around it.
    SessaoGlobal.taxaServicoTipo = lerConfiguracao("comercio_taxaservicotipo", "*", "");
    SessaoGlobal.taxaServicoValor = numero(lerConfiguracao("comercio_taxaservicovalor", empresa, "0"));
    SessaoGlobal.taxaServicoCouvert = numero(lerConfiguracao("comercio_taxaservicocouvert", empresa, "0"));
}

void selecionarEmpresa(const QString& id, const QString& nome)
{
    {
        // The inner block frees the lock before the file writes and the notification, so whatever
        // reacts to the change does not run with the session locked.
        QMutexLocker l(&travaSessao());
        SessaoGlobal.empresaId = id;
        SessaoGlobal.empresaNome = nome;
    }
    gravarINIString("Quorvel", "empresaselecionadaid", id, kArquivoConfigLocal);
    gravarINIString("Quorvel", "empresaselecionadanome", nome, kArquivoConfigLocal);
    // Comes last, so listeners already find the new company in the session. The id is not checked
    // here; empresaValida is the function that does that.
    notificacaoSessao().avisarEmpresaTrocada(id);
}
