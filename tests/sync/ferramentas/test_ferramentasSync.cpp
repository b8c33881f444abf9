/*
 * Exercises the sync maintenance tools end to end: manual recovery by period, cloud and local
 * wipe, transfer from another account, fiscal operations file, company unification and the account
 * profile. Tests prepare rows in a local database or documents in the Firestore emulator, run one
 * tool, then check the tables, the log lines it reported and, where it matters, the cloud. Several
 * finish by syncing a second installation, to show that ordinary sync still works afterwards.
 * Steps inside a test build on the rows left by the earlier ones, so their order counts.
 */
#include "../syncNuvemFixture.h"

#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/funcaoDatas.h"
#include "core/startup/uConectarBanco.h"
#include "support/peers/peerContaDados.h"
#include "sync/ferramentas/funcaoLimparDados.h"
#include "sync/ferramentas/funcaoMeusDados.h"
#include "sync/ferramentas/funcaoOperacoesFiscaisArquivo.h"
#include "sync/ferramentas/funcaoSyncManual.h"
#include "sync/ferramentas/funcaoTransferenciaConta.h"
#include "sync/ferramentas/funcaoUnificarEmpresa.h"
#include "sync/funcaoSyncEnvia.h"
#include "sync/funcaoSyncRecebe.h"

#include "core/session/uVariaveisGlobais.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace {
// The defaults describe a row just made here: stamped now and with sincronizado 0, so still to be
// sent. Tests pass 1 when they need to see whether a tool puts a row back in the queue. An empty
// company is stored as NULL, which the unification test depends on.
void inserirItem(const QSqlDatabase& db, const QString& id, const QString& nome, const QString& empresa = {},
                 const QDateTime& quando = agoraUTC(), int sinc = 0)
{
    executarSQL(db,
                "INSERT INTO \"itens\" (\"id\", \"nome\", \"status\", \"empresaid\", \"dataupdate\", \"sincronizado\") "
                "VALUES (?, ?, 1, ?, ?, ?)",
                {id, nome, empresa.isEmpty() ? QVariant() : QVariant(empresa), valorDataHora(db, quando), sinc});
}

// A query that fails gives -1, so a missing table cannot pass for an empty one.
int contar(const QSqlDatabase& db, const QString& tabela)
{
    QSqlQuery q(db);
    q.exec("SELECT COUNT(*) FROM \"" + tabela + "\"");
    return q.next() ? q.value(0).toInt() : -1;
}

bool contem(const QStringList& linhas, const QString& trecho)
{
    for (const QString& l : linhas)
        if (l.contains(trecho)) return true;
    return false;
}
// Counts lines, not occurrences: a line holding trecho twice adds one.
int quantas(const QStringList& linhas, const QString& trecho)
{
    int n = 0;
    for (const QString& l : linhas)
        if (l.contains(trecho)) ++n;
    return n;
}
}

class FerramentasSyncTeste : public SyncNuvemFixture
{
protected:
    QString urlDocumento(const QString& tabela, const QString& id) const
    {
        return EmuladorFirestore::compartilhado().url() + "v1/projects/" + kProjetoTeste + "/databases/(default)/documents/dados/"
            + a.localId + '/' + tabela + '/' + id;
    }
    // The emulator takes the token "owner" as an administrator that the security rules do not
    // apply to, so the check sees what is stored whatever account is signed in. Any status but
    // 200, a failed request included, reads as absent.
    bool existeDocumento(const QString& tabela, const QString& id) const
    {
        return HttpCliente().get(urlDocumento(tabela, id), {{"Authorization", "Bearer owner"}}).status == 200;
    }
    // Fields in the typed form of the Firestore REST API, where an integer travels as a string.
    // The id is repeated as a field because the row is written from the fields: documents without
    // it are refused in the recovery test.
    static QJsonObject campos(const QString& id, const QString& nome, const QString& quando)
    {
        return {{"id", QJsonObject{{"stringValue", id}}},
                {"nome", QJsonObject{{"stringValue", nome}}},
                {"status", QJsonObject{{"integerValue", "1"}}},
                {"dataupdate", QJsonObject{{"timestampValue", quando}}}};
    }
};

TEST_F(FerramentasSyncTeste, RecuperacaoManualTrazOPeriodoEmPaginasSemPerderEmpatesNemRepetirSemFim)
{
    // 250 documents in the period sharing three stamps (a page boundary falls inside a run of
    // equal stamps), one on each bound, one outside.
    QList<QJsonObject> docs;
    // i % 3 spreads the documents over June 2, 3 and 4 in runs of 84, 83 and 83. With "inicio"
    // ahead of them in stamp order, the second run holds records 86 to 168 and the third 169 to
    // 251, so the page ends at 100 and 200 both fall among equal stamps.
    for (int i = 0; i < 250; ++i)
        docs << campos(QString("it%1").arg(i, 3, 10, QChar('0')), "Item", QString("2025-06-0%1T12:00:00.000Z").arg(2 + i % 3));
    docs << campos("inicio", "Inicio", "2025-06-01T00:00:00.000Z") << campos("fim", "Fim", "2025-06-30T23:59:59.000Z")
         << campos("fora", "Fora", "2025-07-01T00:00:00.000Z");
    gravarDocumentos("itens", docs);
    // A full page of documents the row writer refuses (no id): reported, and the table ends.
    QList<QJsonObject> ruins;
    // Exactly 100 documents fill one page. A shorter page would end the table by itself and hide a
    // reader that keeps asking for the same refused page.
    for (int i = 0; i < 100; ++i)
        ruins << QJsonObject{{"chave", QJsonObject{{"stringValue", QString("r%1").arg(i)}}},
                             {"dataupdate", QJsonObject{{"timestampValue", "2025-06-10T10:00:00.000Z"}}}};
    gravarDocumentos("categorias", ruins);

    QStringList log;
    QList<int> posicoes;
    std::atomic_bool abortar{false};
    // Both bounds belong to the period: "inicio" sits on the first and "fim" on the last, which
    // makes 250 + 2 = 252 rows, read as pages of 100, 100 and 52. "fora", one second after the
    // upper bound, stays out.
    const ResultadoSyncManual r = syncManualExecutar(
        a, [&](const QString& l) { log << l; },
        [&](int i, int n, int, const QString&) { posicoes << posicaoProgressoSyncManual(i, n); }, abortar,
        QDateTime(QDate(2025, 6, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(2025, 6, 30), QTime(23, 59, 59), Qt::UTC));

    EXPECT_FALSE(r.abortado);
    EXPECT_EQ(contar(a.db, "itens"), 252) << log.join('\n').toStdString();
    EXPECT_TRUE(linhaSQL(a.db, "itens", "fora").isEmpty());
    // A row that came from the cloud is stored as already synced, so it is not queued to go back
    // up.
    EXPECT_EQ(linhaSQL(a.db, "itens", "it100")["sincronizado"].toInt(), 1);
    EXPECT_TRUE(contem(log, "   Lote 3: processando 52 registros de itens..."));
    EXPECT_TRUE(contem(log, " Tabela itens concluída. Total: 252 registros"));
    EXPECT_EQ(r.interrompidas, QStringList{"categorias"});
    EXPECT_EQ(quantas(log, "registros de categorias..."), 1) << "the refused page is asked for once";
    EXPECT_TRUE(contem(log, " Sincronização manual finalizada. Total geral: 252 registros."));
    EXPECT_TRUE(log.first().contains(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d Iniciando sincronização manual.")));
    ASSERT_FALSE(posicoes.isEmpty());
    EXPECT_EQ(posicoes.last(), 100);

    // Abort between pages: the running page is finished, nothing after it is asked for.
    executarSQL(a.db, "DELETE FROM \"itens\"");
    log.clear();
    const ResultadoSyncManual parado = syncManualExecutar(
        a, [&](const QString& l) {
            log << l;
            // The flag is raised from inside the log callback, while the first page is being
            // handled. Ending with 100 rows, neither 0 nor 252, shows that the page in hand is
            // completed before the flag stops the run.
            if (l.contains("Lote 1: processando") && l.contains("de itens")) abortar = true;
        },
        {}, abortar, QDateTime(QDate(2025, 6, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2025, 6, 30), QTime(23, 59, 59), Qt::UTC));
    EXPECT_TRUE(parado.abortado);
    EXPECT_EQ(contar(a.db, "itens"), 100);
    EXPECT_TRUE(contem(log, " Sincronização abortada pelo usuário."));
    EXPECT_FALSE(contem(log, "finalizada"));

    // Another PC of the network refuses.
    ContextoSync rede = a;
    rede.db = QSqlDatabase::cloneDatabase(a.db, "rede-manual");
    // Only the host name sets this connection apart from the one that was accepted above, so the
    // refusal comes from it.
    rede.db.setHostName("localhost");
    ASSERT_TRUE(rede.db.open());
    m_conexoes << "rede-manual";
    // Still true from the aborted run; cleared so that an abort cannot be taken for the refusal.
    abortar = false;
    EXPECT_TRUE(syncManualExecutar(rede, {}, {}, abortar, QDateTime::currentDateTime(), QDateTime::currentDateTime()).recusado);
}

TEST_F(FerramentasSyncTeste, LimpezaApagaNaNuvemAntesDaMaquinaETentaDeNovoComLimite)
{
    inserirItem(a.db, "a1", "Um");
    inserirItem(a.db, "a2", "Dois");
    ASSERT_EQ(syncEnviarTabela(a, "itens"), 2);
    // From here the three local rows and the cloud differ on purpose: a1 and a2 are in both,
    // "so-nuvem" exists only in the cloud, and a3, inserted after the upload, only here.
    gravarDocumentos("itens", {campos("so-nuvem", "Só na nuvem", "2025-01-01T00:00:00.000Z")});
    inserirItem(a.db, "a3", "Três");
    gravarINIString("Quorvel", "empresaselecionadaid", "emp", kArquivoConfigLocal);

    // A store that does not answer: bounded attempts, a report, and the local row kept.
    ContextoSync fora = a;
    // Nothing is expected to answer on this loopback port, so each attempt fails quickly.
    fora.urlDocumentos = "http://127.0.0.1:9/";
    QStringList log;
    std::atomic_bool abortar{false};
    const ResultadoLimpeza falhou = limparTabela(fora, "itens", [&](const QString& l) { log << l; }, abortar, 3);
    EXPECT_TRUE(falhou.interrompido);
    // Three is the attempt limit passed in, spent on a single row. Had the run gone on to the
    // other two rows, there would be nine such lines.
    EXPECT_EQ(quantas(log, "Falha ao apagar Registro #"), 3);
    EXPECT_TRUE(contem(log, "não foi apagado da nuvem e continua nesta máquina"));
    EXPECT_EQ(contar(a.db, "itens"), 3);

    // Abort before the first row: nothing is deleted anywhere.
    abortar = true;
    EXPECT_TRUE(limparTabela(a, "itens", {}, abortar).abortado);
    EXPECT_EQ(contar(a.db, "itens"), 3);
    EXPECT_TRUE(existeDocumento("itens", "a1"));

    // Everything: each row deleted in the cloud, then here; a document without a local row
    // stays; an empty table gives one line; the chosen company is forgotten.
    abortar = false;
    log.clear();
    const ResultadoLimpeza r = limparTudo(a, {"itens", "categorias"}, [&](const QString& l) { log << l; }, abortar);
    EXPECT_FALSE(r.interrompido);
    // a3 counts among the three although it never reached the cloud: deleting a document that is
    // not there is no failure in Firestore, so its local row goes too.
    EXPECT_EQ(r.apagados, 3);
    EXPECT_EQ(contar(a.db, "itens"), 0);
    EXPECT_FALSE(existeDocumento("itens", "a1"));
    EXPECT_FALSE(existeDocumento("itens", "a2"));
    EXPECT_TRUE(existeDocumento("itens", "so-nuvem"));
    EXPECT_TRUE(contem(log, " - Registro itens#a3 apagado para sempre..."));
    EXPECT_TRUE(contem(log, "Coleção #categorias não tem registros a ser excluídos..."));
    EXPECT_TRUE(log.last().endsWith(" - Operação Finalizada!"));
    // The "?" default tells an emptied value from one that could not be read.
    EXPECT_EQ(lerINIString("Quorvel", "empresaselecionadaid", kArquivoConfigLocal, "?"), "");

    // The sync goes on as before: a new row goes up and another installation gets it.
    inserirItem(a.db, "depois", "Depois da limpeza");
    EXPECT_EQ(syncEnviarTabela(a, "itens"), 1);
    ContextoSync b = instalacao("b");
    // At least one, since "so-nuvem" survived the wipe and may come down with the new row.
    EXPECT_GE(SyncRecebe(b, "itens"), 1);
    EXPECT_EQ(linhaSQL(b.db, "itens", "depois")["nome"].toString(), "Depois da limpeza");
    EXPECT_TRUE(linhaSQL(b.db, "itens", "a1").isEmpty());
}

TEST_F(FerramentasSyncTeste, TransferenciaCopiaAOutraContaEMoveSoOsCopiadosParaAEmpresaEscolhida)
{
    // Signing in to the other account: the service's refusals each get their own message.
    const QString outroEmail = QUuid::createUuid().toString(QUuid::Id128) + "@antiga.com.br";
    const QString outroId = identidade.criarConta(outroEmail, "senha-antiga");
    // Only the administrator, whoever calls: the routines refuse anybody else themselves.
    if (SessaoGlobal.firebaseLocalUID.isEmpty()) SessaoGlobal.firebaseLocalUID = "dono";
    SessaoGlobal.usuarioId = "funcionario";
    // The password is the right one, so the refusal can only come from who is signed in.
    const AutorizacaoTransferencia semDireito = autorizarContaOrigem(outroEmail, "senha-antiga");
    EXPECT_FALSE(semDireito.ok);
    EXPECT_EQ(semDireito.mensagem, mensagemSomenteAdministrador());
    SessaoGlobal.usuarioId = idAdministrador(SessaoGlobal.firebaseLocalUID);
    struct Caso
    {
        QString erro, trecho;
    };
    for (const Caso& c : {Caso{"INVALID_LOGIN_CREDENTIALS", "não está cadastrado ou a senha digitada não está correta"},
                          Caso{"INVALID_EMAIL", "não é um e-mail válido"},
                          Caso{"EMAIL_NOT_FOUND", "não está cadastrado ainda"},
                          Caso{"TOO_MANY_ATTEMPTS_TRY_LATER", "várias tentativas"}}) {
        identidade.roteiro({{"rota", "signInWithPassword"}, {"erro", c.erro}});
        const AutorizacaoTransferencia recusa = autorizarContaOrigem(outroEmail, "x");
        EXPECT_FALSE(recusa.ok);
        EXPECT_TRUE(recusa.mensagem.contains(c.trecho)) << c.erro.toStdString() << ": " << recusa.mensagem.toStdString();
        EXPECT_TRUE(recusa.focoEmail);
    }
    const AutorizacaoTransferencia ok = autorizarContaOrigem(outroEmail, "senha-antiga");
    ASSERT_TRUE(ok.ok) << ok.mensagem.toStdString();
    EXPECT_EQ(ok.uid, uidDaConta(outroId));

    // The other account's database beside the program.
    ASSERT_TRUE(QFile::copy(caminhoBinario("modelo.fdb"), arquivoBancoConta(ok.uid)));
    // QFile::copy carries over the permissions of the template, which may be read-only, and the
    // rows below have to be written to the copy.
    QFile::setPermissions(arquivoBancoConta(ok.uid), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSqlDatabase origem;
    QString erro;
    ASSERT_TRUE(abrirBancoOrigem(ok.uid, "origem-transferencia", &origem, &erro)) << erro.toStdString();
    m_conexoes << "origem-transferencia";
    // The uid becomes part of a file name, so one holding a path is refused instead of opening a
    // database in another folder.
    EXPECT_FALSE(abrirBancoOrigem("../outro", "origem-invalida", &origem, &erro));
    inserirItem(origem, "o1", "Da conta antiga", "empresa-antiga", textoSQLParaData("2020-01-01 00:00:00"), 1);
    inserirItem(origem, "o2", "Também antiga", "empresa-antiga", textoSQLParaData("2020-01-01 00:00:00"), 1);
    // Shares its id with a row of this account, to see which version survives. The source rows are
    // all marked synced, so a 0 found later on the copies was set by the transfer.
    inserirItem(origem, "comum", "Versão antiga", "empresa-antiga", textoSQLParaData("2020-01-01 00:00:00"), 1);
    executarSQL(origem, "INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('empresa-antiga', 'ANTIGA', 1)");

    // This account: a row of its own in another company, and one sharing an id.
    inserirItem(a.db, "comum", "Versão nova", "empresa-1");
    inserirItem(a.db, "proprio", "Próprio", "empresa-1");
    // Marks this account's rows as synced too; "proprio" keeping its 1 later proves that the
    // transfer did not touch it.
    executarSQL(a.db, "UPDATE \"itens\" SET \"sincronizado\" = 1");
    // Two accounts get a last-sync stamp in the same file: the transfer has to drop the one of the
    // account it writes to and leave the other alone.
    gravarINIString("sync" + a.uid, "ultimosync_itens", "2025-01-01T00:00:00.000Z", a.arquivoSync);
    gravarINIString("syncoutraconta", "ultimosync_itens", "2025-01-01T00:00:00.000Z", a.arquivoSync);

    QStringList info, erros;
    const QString administrador = SessaoGlobal.usuarioId;
    SessaoGlobal.usuarioId = "funcionario";
    // The routine checks the right by itself, even with a source database already open, and
    // reports through the error callback without copying a row.
    EXPECT_EQ(executarTransferencia(EscolhaTransferencia::Itens, origem, a, "empresa-2", {},
                                    [&](const QString& l) { erros << l; })
                  .linhas,
              0);
    EXPECT_EQ(erros, QStringList{mensagemSomenteAdministrador()});
    erros.clear();
    SessaoGlobal.usuarioId = administrador;
    const ResultadoTransferencia r = executarTransferencia(EscolhaTransferencia::Itens, origem, a, "empresa-2",
                                                           [&](const QString& l) { info << l; }, [&](const QString& l) { erros << l; });
    // Three rows are read, but "comum" already exists here and is reported as error 163, which
    // leaves o1 and o2 copied and moved to the chosen company. Both return to sincronizado 0, so
    // the next sync sends them.
    EXPECT_EQ(r.linhas, 2);
    EXPECT_TRUE(r.movidas);
    EXPECT_TRUE(contem(info, "A tabela \"itens\" tem #3 registros na origem e #2 registros no destino."));
    EXPECT_EQ(quantas(erros, "Erro 163: comum"), 1);
    for (const QString id : {"o1", "o2"}) {
        const QVariantMap l = linhaSQL(a.db, "itens", id);
        EXPECT_EQ(l["empresaid"].toString(), "empresa-2") << id.toStdString();
        EXPECT_EQ(l["sincronizado"].toInt(), 0);
    }
    EXPECT_EQ(linhaSQL(a.db, "itens", "comum")["nome"].toString(), "Versão nova") << "a row already here is never overwritten";
    EXPECT_EQ(linhaSQL(a.db, "itens", "comum")["empresaid"].toString(), "empresa-1");
    EXPECT_EQ(linhaSQL(a.db, "itens", "proprio")["empresaid"].toString(), "empresa-1") << "only copied rows move";
    EXPECT_EQ(linhaSQL(a.db, "itens", "proprio")["sincronizado"].toInt(), 1);
    EXPECT_EQ(lerINIString("sync" + a.uid, "ultimosync_itens", a.arquivoSync, "nenhum"), "nenhum");
    EXPECT_EQ(lerINIString("syncoutraconta", "ultimosync_itens", a.arquivoSync, "nenhum"), "2025-01-01T00:00:00.000Z");

    // Everything: the account's own tables are reported as skipped, never as copied.
    info.clear();
    const ResultadoTransferencia tudo = executarTransferencia(EscolhaTransferencia::Tudo, origem, a, "empresa-2",
                                                              [&](const QString& l) { info << l; }, {});
    // The names come back in puladas as well as in the log, so a caller can tell a skipped table
    // from one that had nothing to copy.
    EXPECT_TRUE(tudo.puladas.contains("empresas"));
    EXPECT_TRUE(tudo.puladas.contains("permissoes"));
    EXPECT_FALSE(contem(info, "Sucesso: empresas"));
    EXPECT_TRUE(contem(info, "Ignorada: permissoes"));
    EXPECT_TRUE(linhaSQL(a.db, "empresas", "empresa-antiga").isEmpty());
    EXPECT_EQ(tudo.linhas, 0) << "a second run copies nothing again";

    // No company chosen: nothing moves.
    erros.clear();
    executarSQL(origem, "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"empresaid\") VALUES ('p1', 'FULANO', 'empresa-antiga')");
    // p1 was added to the source after the full run, so it is still to be copied. The copy goes
    // ahead without a company and only the move is withheld, which is why the row is found here
    // under its old company.
    EXPECT_FALSE(executarTransferencia(EscolhaTransferencia::Pessoas, origem, a, "", {}, [&](const QString& l) { erros << l; }).movidas);
    EXPECT_TRUE(contem(erros, "Empresa não localizado ou informada!"));
    EXPECT_EQ(linhaSQL(a.db, "pessoas", "p1")["empresaid"].toString(), "empresa-antiga");

    // The copied rows go up and another installation of this account gets them.
    EXPECT_GE(SyncEnvia(a), 3);
    ContextoSync b = instalacao("b");
    // o1 and o2 are the two rows that have to arrive; being at sincronizado 0 is what let them go
    // up.
    EXPECT_GE(SyncRecebe(b, "itens"), 2);
    EXPECT_EQ(linhaSQL(b.db, "itens", "o1")["empresaid"].toString(), "empresa-2");
}

TEST_F(FerramentasSyncTeste, ArquivoDeOperacoesFiscaisLevaAsAtivasEUmDocumentoQuebradoNaoDerrubaOResto)
{
    executarSQL(a.db, "INSERT INTO \"fiscaloperacoes\" (\"id\", \"nome\", \"status\", \"dataupdate\") VALUES (?, ?, 1, ?)",
                {"op1", "VENDA", valorDataHora(a.db, textoSQLParaData("2024-01-01 10:00:00"))});
    executarSQL(a.db, "INSERT INTO \"fiscaloperacoes\" (\"id\", \"nome\", \"status\", \"dataupdate\") VALUES (?, ?, 1, ?)",
                {"op2", "DEVOLUCAO", valorDataHora(a.db, textoSQLParaData("2024-01-01 10:00:00"))});
    // Status 2 keeps this operation out of the file, so the export below holds two operations out
    // of three.
    executarSQL(a.db, "INSERT INTO \"fiscaloperacoes\" (\"id\", \"nome\", \"status\", \"dataupdate\") VALUES (?, ?, 2, ?)",
                {"op3", "EXCLUIDA", valorDataHora(a.db, textoSQLParaData("2024-01-01 10:00:00"))});
    executarSQL(a.db,
                "INSERT INTO \"fiscalregrascfops\" (\"id\", \"operacaoid\", \"cfop\", \"csosn\", \"status\", \"dataupdate\") "
                "VALUES (?, ?, ?, ?, 1, ?)",
                {"r1", "op1", "5102", "102", valorDataHora(a.db, textoSQLParaData("2024-01-01 10:00:00"))});

    OperacoesFiscaisCarregadas carregadas;
    ASSERT_TRUE(carregarOperacoesFiscais(a.db, &carregadas));
    QStringList log;
    // Loading and building are separate steps: the file is made from what was loaded, without
    // going back to the database.
    const QJsonObject arquivo = montarArquivoOperacoesFiscais(carregadas, [&](const QString& l) { log << l; });
    EXPECT_EQ(arquivo.keys(), (QStringList{"fiscaloperacoes", "fiscalregrascfops"}));
    EXPECT_EQ(arquivo["fiscaloperacoes"].toArray().size(), 2);
    EXPECT_TRUE(contem(log, "Operação #op1 VENDA exportada."));
    EXPECT_TRUE(contem(log, "Regra #r1 5102 exportada."));
    // Each element wraps a document whose name is table/id, the shape the import expects back.
    EXPECT_EQ(arquivo["fiscaloperacoes"].toArray()[0].toObject()["document"].toObject()["name"].toString(), "fiscaloperacoes/op1");

    // Into another installation: a broken element between two good ones, and a local row newer
    // than the file's.
    ContextoSync b = instalacao("b");
    // Stamped 2025 against the file's 2024, so the import must leave its name as it is.
    executarSQL(b.db, "INSERT INTO \"fiscaloperacoes\" (\"id\", \"nome\", \"status\", \"dataupdate\") VALUES (?, ?, 1, ?)",
                {"op2", "DEVOLUCAO LOCAL", valorDataHora(b.db, textoSQLParaData("2025-01-01 10:00:00"))});
    QJsonObject comDefeito = arquivo;
    QJsonArray ops = arquivo["fiscaloperacoes"].toArray();
    // Inserted at index 1, between op1 and op2; the log counts from one and calls it element 2.
    ops.insert(1, QJsonObject{{"readTime", "x"}});
    comDefeito["fiscaloperacoes"] = ops;
    log.clear();
    const ResultadoImportacaoOperacoes r =
        importarOperacoesFiscais(b.db, QJsonDocument(comDefeito).toJson(), [&](const QString& l) { log << l; });
    EXPECT_TRUE(r.lido);
    EXPECT_EQ(r.falhas, 1);
    // op1, op2 and r1 make three: op2 counts as imported even though the newer local row was kept.
    // The broken element is counted only in falhas and does not turn lido false.
    EXPECT_EQ(r.importadas, 3);
    EXPECT_TRUE(contem(log, "Erro: o elemento 2 de \"fiscaloperacoes\" não tem um documento válido"));
    EXPECT_TRUE(contem(log, "Regra #r1 com CFOP 5102 e CSOSN 102 foi importada com sucesso!"));
    EXPECT_EQ(linhaSQL(b.db, "fiscaloperacoes", "op1")["nome"].toString(), "VENDA");
    // Imported rows are left to be sent, so the account's other installations get them through the
    // sync.
    EXPECT_EQ(linhaSQL(b.db, "fiscaloperacoes", "op1")["sincronizado"].toInt(), 0);
    EXPECT_EQ(linhaSQL(b.db, "fiscaloperacoes", "op2")["nome"].toString(), "DEVOLUCAO LOCAL");
    EXPECT_EQ(linhaSQL(b.db, "fiscalregrascfops", "r1")["operacaoid"].toString(), "op1");

    // Files that cannot be read import nothing.
    for (const QByteArray& ruim : {QByteArray("não é json"), QByteArray("[1, 2]"), QByteArray("{\"fiscalregrascfops\": []}")}) {
        // The three inputs fail at different depths: not JSON at all, JSON whose top level is an
        // array, and an object without the operations list. value(0) gives an empty string on an
        // empty log, so a missing message fails the check instead of crashing.
        log.clear();
        EXPECT_FALSE(importarOperacoesFiscais(b.db, ruim, [&](const QString& l) { log << l; }).lido);
        EXPECT_TRUE(log.value(0).startsWith("Erro: ")) << ruim.toStdString();
    }
}

TEST_F(FerramentasSyncTeste, UnificacaoMoveTodasAsLinhasComEmpresaEMantemAsSemEmpresa)
{
    inserirItem(a.db, "i1", "Um", "emp-a", textoSQLParaData("2024-01-01 00:00:00"), 1);
    inserirItem(a.db, "i2", "Dois", "emp-b", textoSQLParaData("2024-01-01 00:00:00"), 1);
    inserirItem(a.db, "i3", "Sem empresa", {}, textoSQLParaData("2024-01-01 00:00:00"), 1);
    executarSQL(a.db, "INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('emp-b', 'BETA', 1)");
    executarSQL(a.db, "INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('emp-a', 'ALFA', 1)");
    // BETA was inserted first, so ALFA in front shows that the list does not follow the order of
    // insertion.
    EXPECT_EQ(listarEmpresasAtivas(a.db).value(0).second, "ALFA");

    QStringList log;
    ASSERT_TRUE(unificarEmpresa(a.db, "emp-b", [&](const QString& l) { log << l; }));
    EXPECT_EQ(linhaSQL(a.db, "itens", "i1")["empresaid"].toString(), "emp-b");
    // A moved row goes back to sincronizado 0, so that its new company reaches the cloud.
    EXPECT_EQ(linhaSQL(a.db, "itens", "i1")["sincronizado"].toInt(), 0);
    EXPECT_EQ(linhaSQL(a.db, "itens", "i2")["sincronizado"].toInt(), 1) << "already in that company";
    EXPECT_TRUE(linhaSQL(a.db, "itens", "i3")["empresaid"].isNull());
    EXPECT_TRUE(contem(log, "Sucesso: itens"));
    EXPECT_EQ(log.last(), " *** Rotina Finalizada ***");
    // Read after the first pass. A second pass that rewrote rows already in the company would give
    // them a new stamp and send them all again.
    const QString antes = linhaSQL(a.db, "itens", "i1")["dataupdate"].toString();
    ASSERT_TRUE(unificarEmpresa(a.db, "emp-b", {}));
    EXPECT_EQ(linhaSQL(a.db, "itens", "i1")["dataupdate"].toString(), antes) << "unifying again changes nothing";
}

class MeusDadosTeste : public SyncNuvemFixture
{
protected:
    void SetUp() override
    {
        SyncNuvemFixture::SetUp();
        QString erro;
        ASSERT_TRUE(contaDados.iniciar(identidade, &erro)) << erro.toStdString();
        gravarSessao(&TSessaoGlobal::siteURL, contaDados.url());
    }
    PeerContaDados contaDados;
};

TEST_F(MeusDadosTeste, PerfilCarregaESalvaComOTokenDaContaEMarcaSoQuandoOServicoSalvou)
{
    ASSERT_TRUE(contaDados.perfil(a.localId, {{"nome", "MARIA"}, {"telefone", "(11) 98888-7777"}, {"nascimento", "1925-05-01 00:00:00.000"},
                                              {"uf", "SP"}, {"municipio", "SAO PAULO"}}));
    PerfilConta p;
    QString erro;
    ASSERT_TRUE(carregarMeusDados(a.localId, &p, &erro)) << erro.toStdString();
    EXPECT_EQ(p.nome, "MARIA");
    // Punctuation is dropped on loading: "(11) 98888-7777" becomes eleven digits.
    EXPECT_EQ(p.telefone, "11988887777");
    EXPECT_FALSE(p.nascimento.isValid()) << "1925 is outside the accepted range";
    EXPECT_FALSE(carregarMeusDados("outra-conta", &p)) << "the service serves only the token's account";

    struct Caso
    {
        QString nome, telefone;
        QDate nascimento;
        QString campo;
    };
    // An empty campo means accepted. A name of blanks counts as missing, and "1188887777" is
    // refused for having ten digits where eleven are needed, while the same kind of number with
    // punctuation passes because only its digits count.
    for (const Caso& c : {Caso{" ", "11988887777", QDate(1980, 1, 1), "nome"}, Caso{"MARIA", "", QDate(1980, 1, 1), "telefone"},
                          Caso{"MARIA", "1188887777", QDate(1980, 1, 1), "telefone"}, Caso{"MARIA", "11988887777", QDate(), "nascimento"},
                          Caso{"MARIA", "(11) 98888-7777", QDate(1980, 1, 1), ""}}) {
        PerfilConta v;
        v.nome = c.nome;
        v.telefone = c.telefone;
        v.nascimento = c.nascimento;
        EXPECT_EQ(validarMeusDados(v).campo, c.campo) << c.telefone.toStdString();
    }
    EXPECT_EQ(validarMeusDados(PerfilConta{"M", "1188887777", {}, {}, QDate(1980, 1, 1), {}, {}}).mensagem,
              "Informe o DDD e o número do telefone.");

    // A refused save leaves the invitation standing.
    p.nascimento = QDate(1980, 2, 3);
    contaDados.roteiro({{"status", 500}, {"corpoBruto", "Erro interno"}});
    // The body of the failed answer becomes the message shown, and the "atualizado" mark stays
    // unwritten.
    RespostaMeusDados r = salvarMeusDados(p);
    EXPECT_FALSE(r.salvo);
    EXPECT_EQ(r.mensagem, "Erro interno");
    EXPECT_EQ(lerINIString("MeusDados", "atualizado", kArquivoConfigLocal, ""), "");

    contaDados.roteiro({});
    // Puts a password in the local settings, so that its absence from the body sent below has a
    // meaning.
    gravarINIString("Quorvel", "SenhaAdministrador", "segredo-cifrado", kArquivoConfigLocal);
    r = salvarMeusDados(p);
    EXPECT_TRUE(r.salvo) << r.mensagem.toStdString();
    EXPECT_EQ(r.mensagem, "Dados atualizados com sucesso!");
    EXPECT_EQ(lerINIString("MeusDados", "atualizado", kArquivoConfigLocal, ""), "sim");
    const QJsonObject ultimo = contaDados.ultimo();
    EXPECT_EQ(ultimo["autorizacao"].toString(), "Bearer " + lerSessao(&TSessaoGlobal::firebaseIdToken));
    const QJsonObject corpo = QJsonDocument::fromJson(ultimo["corpo"].toString().toUtf8()).object();
    EXPECT_FALSE(corpo.contains("senha"));
    EXPECT_FALSE(corpo.contains("token"));
    // A date without a time is sent as midnight with milliseconds, the form the profile was given
    // in at the start.
    EXPECT_EQ(corpo["nascimento"].toString(), "1980-02-03 00:00:00.000");
    EXPECT_EQ(corpo["telefone"].toString(), "11988887777");
    // Loaded again from the service, which shows that the date was kept there and not only in p.
    ASSERT_TRUE(carregarMeusDados(a.localId, &p));
    EXPECT_EQ(p.nascimento, QDate(1980, 2, 3));
}
