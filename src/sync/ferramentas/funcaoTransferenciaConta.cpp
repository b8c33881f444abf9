/*
 * Copies tables from another account's database file into the current account's database and ties
 * the copied rows to a chosen company. The sign-in to the source account yields the key that names
 * its file, the file is opened on a connection of its own, and the transfer then works with both
 * databases. Each table is copied in a separate transaction, and the ids that went in are
 * collected. Those ids drive the last step, a single transaction over all copied tables that sets
 * the company.
 */
#include "sync/ferramentas/funcaoTransferenciaConta.h"

#include "core/cloud/funcaoLoginFirebase.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoDatas.h"
#include "core/startup/uConectarBanco.h"
#include "schema/tabelas/dialetoSchema.h"
#include "sync/funcaoSyncRecebe.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// An empty writer is allowed and means that the line is dropped.
void escrever(const EscritorLog& log, const QString& l)
{
    if (log) log(l);
}
}

QString mensagemSomenteAdministrador()
{
    return QStringLiteral("Somente o ADMINISTRADOR pode ter acesso à essa ferramenta!");
}

AutorizacaoTransferencia autorizarContaOrigem(const QString& emailDigitado, const QString& senha)
{
    AutorizacaoTransferencia a;
    // Checked before the request, so a user without the role sends no credentials.
    if (!SessaoGlobal.usuarioEhAdministrador()) {
        a.mensagem = mensagemSomenteAdministrador();
        return a;
    }
    const QString email = emailDigitado.trimmed();
    RespostaHttp r;
    // The request can fail in two ways, by an exception or by a result without an answer. Both
    // return with ok false and a message.
    try {
        r = enviarIdentidade(QStringLiteral("v1/accounts:signInWithPassword"),
                             QJsonObject{{"email", email}, {"password", senha}, {"returnSecureToken", true}});
    } catch (const std::exception& e) {
        a.mensagem = "Ocorreu um erro ao verificar a conta de origem: " + QString::fromStdString(e.what());
        return a;
    }
    if (!r.respondeu()) {
        a.mensagem = "Ocorreu um erro ao verificar a conta de origem. Verifique se está conectado à Internet.\r\r" + r.erro;
        return a;
    }
    // Success needs status 200 and an account id. A 200 without the id falls through to the error
    // texts below.
    if (r.status == 200) {
        const DadosLoginNuvem d = lerDadosLogin(objetoResposta(r));
        if (!d.localId.isEmpty()) {
            a.ok = true;
            a.localId = d.localId;
            a.uid = uidDaConta(d.localId);
            return a;
        }
    }
    const QString codigo = codigoErroNuvem(r);
    // Set ahead for the recognised codes, which concern what was typed or the account; the last
    // branch takes it back because the cause is unknown there.
    a.focoEmail = true;
    if (codigo == QLatin1String("TOO_MANY_ATTEMPTS_TRY_LATER")) {
        a.mensagem = QStringLiteral("Houve várias tentativas de login inválido com este email.\r\rCaso tenha esquecido a sua "
                                    "senha, clique em \"Recuperar Senha\"!\r\rQualquer dúvida entre em contato com o Suporte!");
    } else if (codigo == QLatin1String("EMAIL_NOT_FOUND")) {
        a.mensagem = "O email " + email + " não está cadastrado ainda!\r\rSe você digitou o email errado, corrija o email e "
                                          "tente novamente...";
    } else if (codigo == QLatin1String("INVALID_PASSWORD")) {
        a.mensagem = "O e-mail " + email + " está cadastrado, porém a senha digitada não está correta.";
    } else if (codigo == QLatin1String("INVALID_LOGIN_CREDENTIALS")) {
        // What the service answers, hiding which e-mails have an account, for both an unknown
        // e-mail and a wrong password.
        a.mensagem = "O e-mail " + email + " não está cadastrado ou a senha digitada não está correta.\r\rSe você digitou o "
                                           "email errado, corrija o email e tente novamente...";
    } else if (codigo == QLatin1String("INVALID_EMAIL")) {
        a.mensagem = QStringLiteral("O email digitado não é um e-mail válido!");
    } else {
        a.focoEmail = false;
        a.mensagem = QStringLiteral("Ocorreu um erro desconhecido. Verifique se está conectado à Internet.");
    }
    return a;
}

// Opens the source account's file under the given connection name. *db is set only on success. A
// connection already registered under that name is removed, so no query or database object may
// still be using it when this is called.
bool abrirBancoOrigem(const QString& uid, const QString& conexao, QSqlDatabase* db, QString* erro)
{
    // The UID names a file: only the 32 hex digits of an account key may.
    static const QRegularExpression kUid(QStringLiteral("^[0-9a-f]{32}$"));
    if (!kUid.match(uid).hasMatch()) {
        if (erro) *erro = QStringLiteral("Conta de origem inválida.");
        return false;
    }
    // Server and login are those of the current database; only the file differs.
    const ParametrosBanco p = formBanco().parametros();
    if (QSqlDatabase::contains(conexao)) QSqlDatabase::removeDatabase(conexao);
    QSqlDatabase d = QSqlDatabase::addDatabase(kDriverFirebird, conexao);
    d.setHostName(p.host);
    d.setPort(p.porta);
    d.setDatabaseName(arquivoBancoConta(uid));
    d.setUserName(p.usuario);
    d.setPassword(p.senha);
    // Asks the server for text in UTF-8, so that accented letters arrive unchanged.
    d.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!d.open()) {
        if (erro) *erro = d.lastError().text();
        return false;
    }
    *db = d;
    return true;
}

// The fixed choices return their lists without asking the database. For Tudo the list comes from
// the destination's catalogue, cut down to tables the schema knows; ignoradas is filled in that
// case only and may be null.
QStringList tabelasTransferencia(EscolhaTransferencia escolha, const QSqlDatabase& destino, QStringList* ignoradas)
{
    switch (escolha) {
    case EscolhaTransferencia::Pessoas: return {QStringLiteral("pessoas")};
    case EscolhaTransferencia::Itens:
        return {QStringLiteral("categorias"), QStringLiteral("itens"), QStringLiteral("itensinsumos"),
                QStringLiteral("itensprecos"), QStringLiteral("complementos"), QStringLiteral("locais")};
    case EscolhaTransferencia::Lancamentos: return {QStringLiteral("lancamentos")};
    case EscolhaTransferencia::Nenhuma: return {};
    case EscolhaTransferencia::Tudo: break;
    }
    QStringList todas, tabelas;
    lerTabelasUsuario(destino, &todas);
    for (const QString& t : todas) {
        if (!ehTabelaSchema(t)) continue;
        if (t == QLatin1String("empresas") || t == QLatin1String("permissoes")) {
            if (ignoradas) *ignoradas << t;
            continue;
        }
        tabelas << t;
    }
    return tabelas;
}

namespace {
// Uses the same id condition as the read in copiarTabelaConta, so the logged count speaks of the
// same rows. A failure also returns 0, so *ok has to be read first.
int contar(const QSqlDatabase& db, const QString& tabela, bool* ok)
{
    QSqlQuery q(db);
    *ok = executarSchema(q, "SELECT COUNT(*) FROM \"" + tabela + "\" WHERE \"id\" IS NOT NULL AND \"id\" <> ?", {QString()}) && q.next();
    return *ok ? q.value(0).toInt() : 0;
}
}

// Copies one table and returns the ids that were committed. lida tells only that the source could
// be read; whether rows arrived is told by copiados. If one row of 10 is refused and the commit
// succeeds, copiados holds 9 ids and erros grows by 1. The source connection must stay open until
// the return, since its rows are read while the destination is written.
CopiaTabela copiarTabelaConta(const QSqlDatabase& origem, const QSqlDatabase& destino, const QString& tabela, const EscritorLog& info,
                              const EscritorLog& erros)
{
    CopiaTabela c;
    // The table name becomes part of the SQL text, where it cannot be bound as a value, so only
    // names the schema knows go further.
    if (!ehTabelaSchema(tabela)) return c;
    bool okOrigem = false, okDestino = false;
    c.origem = contar(origem, tabela, &okOrigem);
    c.destino = contar(destino, tabela, &okDestino);
    if (!okOrigem || !okDestino) {
        // When both counts fail, the source is the one named.
        escrever(erros, "Erro: a tabela \"" + tabela + "\" não pôde ser lida " + (okOrigem ? "no destino." : "na origem."));
        return c;
    }
    escrever(info, "A tabela \"" + tabela + "\" tem #" + QString::number(c.origem) + " registros na origem e #"
                       + QString::number(c.destino) + " registros no destino.");

    QSqlQuery ler(origem);
    ler.setForwardOnly(true);
    QString falha;
    if (!executarSchema(ler, "SELECT * FROM \"" + tabela + "\" WHERE \"id\" IS NOT NULL AND \"id\" <> ?", {QString()}, &falha)) {
        escrever(erros, "Erro: " + falha);
        return c;
    }
    c.lida = true;
    // Only columns that the schema knows and the destination has reach the statement: the
    // source file is another database, whatever its catalogue says.
    QHash<QString, QSet<QString>> existentes;
    lerColunasExistentes(destino, &existentes);
    const QSet<QString> colunasDestino = existentes.value(tabela);
    const QSqlRecord rec = ler.record();
    QStringList colunas;
    for (int i = 0; i < rec.count(); ++i) {
        // Lower case is the form compared with the schema. Reading by this name still works later,
        // because Qt matches field names without regard to case.
        const QString nome = rec.fieldName(i).toLower();
        // These two get new values for each row; taking them from the source as well would name
        // them twice in the INSERT.
        if (nome == QLatin1String("dataupdate") || nome == QLatin1String("sincronizado")) continue;
        // Costs one error per column, not per row, and the remaining columns are still copied.
        if (!ehColunaSchema(tabela, nome) || !colunasDestino.contains(nome)) {
            ++c.erros;
            escrever(erros, "Erro 116: a coluna " + nome + " da tabela " + tabela + " não existe no destino.");
            continue;
        }
        colunas << nome;
    }
    // Names and marks grow in step, and the values are bound in the same order: columns id and
    // nome give four names and four marks, the last two for dataupdate and sincronizado.
    QStringList nomes, marcas;
    for (const QString& n : colunas) {
        nomes << '"' + n + '"';
        marcas << "?";
    }
    nomes << "\"dataupdate\"" << "\"sincronizado\"";
    marcas << "?" << "?";

    // The source rows are read once, as they come: a failed row is counted and left out, the
    // others go in together or, when the commit fails, none.
    enum class Etapa { Inicio, Preparo, Gravacao };
    // Remembers how far the transaction got, which picks the error text: still Inicio afterwards
    // means that the body never ran.
    Etapa etapa = Etapa::Inicio;
    QString motivo;
    // One attempt only: the source query moves forward and is used up by the first run, so a
    // second run would find no rows left and would still commit.
    const bool ok = Transacao{.tentativas = 1}.executar(
        destino,
        [&](QSqlDatabase& d, QString* e) {
            etapa = Etapa::Preparo;
            QSqlQuery inserir(d);
            if (!inserir.prepare("INSERT INTO \"" + tabela + "\" (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") + ")")) {
                *e = inserir.lastError().text();
                return false;
            }
            etapa = Etapa::Gravacao;
            // Taken once, so the rows of a table share one dataupdate.
            const QVariant agora = valorDataHora(d, agoraUTC());
            while (ler.next()) {
                int k = 0;
                for (const QString& n : colunas) inserir.bindValue(k++, ler.value(n));
                inserir.bindValue(k++, agora);
                // sincronizado 0 marks the row as still to be sent to the cloud.
                inserir.bindValue(k++, 0);
                if (!inserir.exec()) {
                    ++c.erros;
                    escrever(erros, "Erro 163: " + ler.value("id").toString() + ": " + inserir.lastError().text());
                    continue;
                }
                // Only rows that went in are noted. One refused because its id already exists must
                // stay out, or the company step would change the destination's own row.
                c.copiados << ler.value("id").toString();
            }
            return true;
        },
        &motivo);
    if (ok) return c;
    // The ids were collected inside a transaction that did not commit, so they stand for no copied
    // row.
    c.copiados.clear();
    if (etapa == Etapa::Inicio) escrever(erros, "Erro: não foi possível iniciar a gravação da tabela " + tabela + ".");
    else if (etapa == Etapa::Preparo) escrever(erros, "Erro: " + motivo);
    else escrever(erros, "Erro: a tabela " + tabela + " não pôde ser gravada; nada dela foi copiado.");
    return c;
}

// Sets the company on the copied rows of all tables, or on none if one command fails. The copies
// were committed before, so a failure or an empty company id leaves them in place with the company
// they came with.
bool moverCopiadosParaEmpresa(const QSqlDatabase& destino, const QString& empresaId, const QHash<QString, QStringList>& copiados,
                              const EscritorLog& info, const EscritorLog& erros)
{
    if (empresaId.isEmpty()) {
        escrever(erros, QStringLiteral("Empresa não localizado ou informada!"));
        return false;
    }
    escrever(info, "Será alterado todas as tabelas para Empresa ID: #" + empresaId);
    QString falha;
    QStringList vinculadas;
    const bool ok = Transacao{.tentativas = 1}.executar(
        destino,
        [&](QSqlDatabase& db, QString* erro) {
            for (auto it = copiados.cbegin(); it != copiados.cend(); ++it) {
                // Tables without a company column and tables with no copied rows have nothing to
                // set.
                if (!ehColunaSchema(it.key(), QStringLiteral("empresaid")) || it.value().isEmpty()) continue;
                // Keeps the IN list short, since databases limit its length: 600 ids go out as
                // 250, 250 and 100.
                constexpr int kPorComando = 250;
                for (qsizetype i = 0; i < it.value().size(); i += kPorComando) {
                    const QStringList parte = it.value().mid(i, kPorComando);
                    QStringList marcas;
                    // The first two values belong to the SET part and the ids follow in the order
                    // of their marks, so 3 ids make 5 values. The 0 has the changed rows sent
                    // again.
                    QVariantList valores{empresaId, 0};
                    for (const QString& id : parte) {
                        marcas << "?";
                        valores << id;
                    }
                    QSqlQuery q(db);
                    if (!executarSchema(q,
                                        "UPDATE \"" + it.key() + "\" SET \"empresaid\" = ?, \"sincronizado\" = ? WHERE \"id\" IN ("
                                            + marcas.join(", ") + ")",
                                        valores, erro))
                        return false;
                }
                vinculadas << it.key();
            }
            return true;
        },
        &falha);
    if (!ok) {
        escrever(erros, "Erro ao vincular a empresa: " + falha);
        return false;
    }
    // A QHash has no fixed order; sorting gives the log the same order on each run. The lines are
    // written only after the commit.
    vinculadas.sort();
    for (const QString& t : vinculadas) escrever(info, "Vinculado Empresa: " + t);
    return true;
}

ResultadoTransferencia executarTransferencia(EscolhaTransferencia escolha, const QSqlDatabase& origem, const ContextoSync& destino,
                                             const QString& empresaId, const EscritorLog& info, const EscritorLog& erros)
{
    ResultadoTransferencia r;
    // Asked again here, because this function does not depend on the sign-in having been called.
    if (!SessaoGlobal.usuarioEhAdministrador()) {
        if (erros) erros(mensagemSomenteAdministrador());
        return r;
    }
    QStringList ignoradas;
    const QStringList tabelas = tabelasTransferencia(escolha, destino.db, &ignoradas);
    QHash<QString, QStringList> copiados;
    for (const QString& t : tabelas) {
        const CopiaTabela c = copiarTabelaConta(origem, destino.db, t, info, erros);
        // A table that cannot be read is listed as skipped and the run goes on with the next.
        if (!c.lida) {
            r.puladas << t;
            escrever(info, "Ignorada: " + t + " (não pôde ser lida)");
            continue;
        }
        // The list is empty when the table's commit failed, and the company step then passes it
        // over.
        copiados.insert(t, c.copiados);
        r.copiadas << t;
        r.linhas += static_cast<int>(c.copiados.size());
        escrever(info, "Sucesso: " + t);
    }
    for (const QString& t : ignoradas) {
        r.puladas << t;
        escrever(info, "Ignorada: " + t + " (pertence à conta e não é transferida)");
    }
    // Runs once, after the last table, since it needs the ids of all of them. Its failure shows in
    // movidas and does not undo the copies.
    r.movidas = moverCopiadosParaEmpresa(destino.db, empresaId, copiados, info, erros);
    // Done whatever the company step returned, because rows may already have been copied by then.
    apagarMarcasSync(destino);
    return r;
}
