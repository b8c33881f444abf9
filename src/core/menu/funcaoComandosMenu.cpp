/*
 * Carries out main menu commands: an extra backup of the database, three cleanups of local data,
 * the start of a companion server program and the opening of web pages. The Click handlers talk to
 * the user through mensagens(), while the functions beneath them report by return value and an
 * optional error text. A cleanup goes from its handler through limpezaComPergunta, which checks
 * and asks, to executarLimpezaLocal, which runs the statements of comandosLimpeza in one
 * transaction. Connection parameters come from formBanco(), and the page addresses and the account
 * from the session.
 */
#include "core/menu/funcaoComandosMenu.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/startup/ganchosInicio.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "platform/firebird/ferramentasFirebird.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/instancia.h"
#include "platform/processos/processos.h"
#include "platform/sistema.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {
// Empty means the folder given by pastaExecutaveis(). Any other value must end in "/", since
// caminhoServidorComandas appends the program name directly; definirPastaServidorComandas sees to
// that.
QString g_pastaServidorComandas;

// Always returns false, so a caller can store the reason and leave in one statement; erro may be
// null when the caller does not want the text.
bool falhar(QString* erro, const QString& motivo)
{
    if (erro) *erro = motivo;
    return false;
}

// Stock movements with this status are left out of the DELETE in comandosLimpeza.
constexpr int kEstoqueStatusAberto = 0;
// Receivables and payables, and the pending status that leaves them open.
constexpr int kContaAPagar = -2;
constexpr int kContaAReceber = 2;
constexpr int kLancamentoPendente = 0;

// One DELETE of a cleanup. The entries of valores fill the "?" marks of sql in order, and texto is
// appended to the count of removed rows, which is why it starts with a space.
struct Comando
{
    QString sql;
    QVariantList valores;
    QString texto;
};

// The statements run in list order. The date hoje matters to the financial cleanup alone, and db
// serves there to turn the cutoff into a value to bind.
QList<Comando> comandosLimpeza(LimpezaLocal limpeza, const QSqlDatabase& db, const QDate& hoje)
{
    // Shared by the stock cleanup and the negotiations cleanup. A row with a null status stays,
    // because comparing null with <> is not true in SQL.
    const Comando estoques{QStringLiteral("DELETE FROM \"estoques\" WHERE \"sincronizado\" = 1 AND \"status\" <> ?"),
                           {kEstoqueStatusAberto},
                           QStringLiteral(" registros de movimentações de estoque do banco de dados local.")};
    switch (limpeza) {
    // Lines go only with their document (one that stays, waiting for upload, keeps them all);
    // open documents and online orders still waiting to be accepted stay.
    case LimpezaLocal::Negociacoes:
        // The items must be deleted before their documents: the EXISTS looks the document up in
        // "comercios", so with the documents gone first it would find nothing and the items would
        // be left behind.
        return {{QStringLiteral("DELETE FROM \"comerciositens\" WHERE \"sincronizado\" = 1 AND EXISTS (SELECT 1 FROM "
                                "\"comercios\" c WHERE c.\"id\" = \"comerciositens\".\"comercioid\" AND c.\"sincronizado\" = 1 "
                                "AND c.\"status\" NOT IN (?, ?))"),
                 {kStatusComercioAberto, kStatusComercioAguardando},
                 QStringLiteral(" registros de itens negociados do banco de dados local.")},
                {QStringLiteral("DELETE FROM \"comercios\" WHERE \"sincronizado\" = 1 AND \"status\" NOT IN (?, ?)"),
                 {kStatusComercioAberto, kStatusComercioAguardando},
                 QStringLiteral(" registros de negociações do banco de dados local.")},
                estoques};
    case LimpezaLocal::Estoques:
        return {estoques};
    case LimpezaLocal::Financeiro:
        // Removes entries issued before midnight one month ago; with hoje at 15 May, one of 14
        // April goes and one of 15 April stays. addMonths clips to the month's end, so 31 March
        // gives the last day of February. Pending payables and receivables stay whatever their
        // age. The two NOT EXISTS keep both sides of a "quitacaoid" link: the entry another one
        // points to, and the entry whose target is still in the table.
        return {{QStringLiteral(
                     "DELETE FROM \"lancamentos\" WHERE \"sincronizado\" = 1 AND \"emissao\" < ? "
                     "AND NOT (\"operacao\" IN (?, ?) AND \"status\" = ?) "
                     "AND NOT EXISTS (SELECT 1 FROM \"lancamentos\" q WHERE q.\"quitacaoid\" = \"lancamentos\".\"id\") "
                     "AND NOT EXISTS (SELECT 1 FROM \"lancamentos\" s WHERE s.\"id\" = \"lancamentos\".\"quitacaoid\")"),
                 {valorDataHora(db, QDateTime(hoje.addMonths(-1), QTime(0, 0))), kContaAPagar, kContaAReceber,
                  kLancamentoPendente},
                 QStringLiteral(" lançamentos do banco de dados local.")}};
    }
    return {};
}

const QString kTextoLocal =
    QStringLiteral("Porém isso será removido apenas nessa máquina (computador). Os dados ainda continuaram na sua conta, "
                   "caso você acesse o programa de vários locais, isso é útil para otimizar as máquinas onde você não "
                   "consulta relatórios gerenciais!\r\rIsso deixar o programa ainda mais rápido no dia a dia! Mas isso "
                   "só é necessário se você tiver um volume muito grande de vendas, e de tempos em tempos...\r\rDeseja "
                   "mesmo realizar este processo agora?");

// The order is computer, right, question, and each refusal ends the command before any data is
// touched. The current date is read after the confirmation, so a dialog left open past midnight
// uses the new day.
void limpezaComPergunta(LimpezaLocal limpeza, const QString& titulo, const QString& pergunta)
{
    // Asked first: it needs no database, and a client PC has nothing to check the right for.
    if (!bancoServidoPorEstePC(formBanco().parametros())) {
        mensagens().avisar(QStringLiteral(
            "Este computador usa o banco de dados de outro computador (servidor).\r\rEsta limpeza remove dados apenas "
            "do banco de dados deste computador e por isso não pode ser feita aqui: faça a limpeza no computador "
            "servidor."));
        return;
    }
    if (!verificarPermissao(Permissao::Otimizacao, true)) return;
    if (!mensagens().confirmar(titulo + "\r\r" + pergunta)) return;
    QList<PassoLimpeza> passos;
    QString erro;
    if (!executarLimpezaLocal(limpeza, QDate::currentDate(), &passos, &erro)) {
        // This text says that nothing was removed, so it depends on all the deletions sharing one
        // transaction.
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível concluir a limpeza. Nada foi removido."), erro));
        return;
    }
    // Shows one message per statement, also when it removed 0 rows; the negotiations cleanup
    // therefore shows three in a row.
    for (const PassoLimpeza& p : passos) mensagens().informar("Foram removidos " + QString::number(p.removidos) + p.texto);
}

void abrirPagina(const QString& url)
{
    if (!url.isEmpty()) abrirUrlOuArquivo(url);
}
}

// Month and day are zero-padded, so names sort by date: 5 March 2024 ends in 2024_03_05. No
// extension is added here.
QString nomePadraoCopiaOffline(const QDate& dia) { return "quorvel_backup_" + dia.toString("yyyy_MM_dd"); }

QString filtroCopiaOffline(const QString& versao) { return "Backup do Quorvel " + versao + " (*.backup)"; }

// Runs gbak and blocks the caller until it ends. Success needs a normal exit, code 0 and the
// destination file present; any other outcome removes the file and puts a reason in erro.
bool copiarBancoOffline(const ParametrosBanco& banco, const QString& destino, QString* erro)
{
    if (destino.isEmpty() || banco.arquivo.isEmpty()) return falhar(erro, QStringLiteral("arquivo não informado"));
    // Turning away an existing file also protects it from the removal at the end of a failed run.
    if (QFileInfo::exists(destino)) return falhar(erro, QStringLiteral("o arquivo de destino já existe"));
    QString gbak = localizarGbak();
    // With a bare name, QProcess looks for the tool in the PATH.
    if (gbak.isEmpty()) gbak = QStringLiteral("gbak");
    // Without a host the plain file path is used; with one the form is host/port:file, for example
    // servidor/3050:/dados/loja.fdb.
    const QString origem =
        banco.host.isEmpty() ? banco.arquivo : banco.host + "/" + QString::number(banco.porta) + ":" + banco.arquivo;

    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes by the environment, never on a command line others can read.
    env.insert("ISC_USER", banco.usuario.isEmpty() ? QStringLiteral("SYSDBA") : banco.usuario);
    env.insert("ISC_PASSWORD", banco.senha);
    proc.setProcessEnvironment(env);
    // A prompt from the tool then reads end of file instead of waiting for an answer nobody can
    // give.
    proc.setStandardInputFile(QProcess::nullDevice());
    // The arguments go as a list without a shell, so paths with spaces need no quoting.
    proc.start(gbak, {"-b", "-t", origem, destino});
    // Allows 10 seconds to start and 30 minutes to finish. terminou is also true for a run that
    // ended with an error, hence the further checks below.
    const bool terminou = proc.waitForStarted(10000) && proc.waitForFinished(30 * 60 * 1000);
    if (terminou && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0 && QFileInfo::exists(destino))
        return true;
    // A run that ended explains itself on its error output; one that did not start or ran out of
    // time has just the process error. It is read before kill(), which would replace it.
    const QString motivo = terminou ? QString::fromLocal8Bit(proc.readAllStandardError()).trimmed() : proc.errorString();
    // After a timeout the tool is still writing, so it is stopped and waited for before its file
    // is removed.
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
    }
    // A partial file could pass for a good backup, and would also make a retry under the same name
    // fail the existence check.
    QFile::remove(destino);
    return falhar(erro, motivo.isEmpty() ? QStringLiteral("a ferramenta de backup falhou") : motivo);
}

// escolherArquivo receives the suggested name and the filter and returns the chosen path. An empty
// path, or no function at all, ends the command without a message.
void MenuExportarCopiaOfflineClick(const std::function<QString(const QString&, const QString&)>& escolherArquivo)
{
    if (!verificarPermissao(Permissao::ExportarDados, true)) return;
    mensagens().informar(QStringLiteral("Esta copia serve apenas como segurança adicional. Todos os dados inseridos no "
                                        "programa são salvos em servidores em Nuvem!"));
    const QString destino =
        escolherArquivo ? escolherArquivo(nomePadraoCopiaOffline(QDate::currentDate()), filtroCopiaOffline(obterVersaoExe()))
                        : QString();
    if (destino.isEmpty()) return;
    QString erro;
    if (copiarBancoOffline(formBanco().parametros(), destino, &erro))
        mensagens().informar(QStringLiteral("Copia de Segurança Adicional Realizada Com Sucesso!"));
    else
        mensagens().avisar(comDetalheTecnico(QStringLiteral("Houve um falha ao copiar arquivo, tente novamente..."), erro));
}

// An empty host counts as this computer, as the file is then opened by its path.
bool bancoServidoPorEstePC(const ParametrosBanco& banco) { return banco.host.isEmpty() || hostEhLocal(banco.host); }

// passos must not be null. It is emptied at once and filled after the transaction succeeds, so on
// failure it holds no counts; erro may be null.
bool executarLimpezaLocal(LimpezaLocal limpeza, const QDate& hoje, QList<PassoLimpeza>* passos, QString* erro)
{
    passos->clear();
    // Checked here as well as in limpezaComPergunta, because this function can be called without
    // going through the question.
    if (!bancoServidoPorEstePC(formBanco().parametros()))
        return falhar(erro, QStringLiteral("o banco de dados é de outro computador"));
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) return falhar(erro, formBanco().ultimoErro());
    QList<PassoLimpeza> feitos;
    QString motivo;
    const bool ok = Transacao{}.executar(
        db,
        [&](QSqlDatabase& t, QString* e) {
            // Starts the list afresh, so counts from an earlier run of this lambda could not be
            // reported twice.
            feitos.clear();
            for (const Comando& c : comandosLimpeza(limpeza, t, hoje)) {
                QSqlQuery q(t);
                // The first failing statement ends the loop, and returning false marks the whole
                // transaction as failed.
                if (!executarSQL(q, c.sql, c.valores, e)) return false;
                feitos.append({q.numRowsAffected(), c.texto});
            }
            return true;
        },
        &motivo);
    if (!ok) return falhar(erro, motivo);
    *passos = feitos;
    return true;
}

void MenuLimparHistoricoNegociacoesClick()
{
    limpezaComPergunta(LimpezaLocal::Negociacoes, QStringLiteral("Remover Histórico de Negociações"),
                       "Isso vai remover todas as vendas, compras, orçamentos, solicitações, produção, saídas e "
                       "registros de estoques.\r\r"
                           + kTextoLocal);
}

void LimparHistoricoEstoquesNestaMaquinaClick()
{
    limpezaComPergunta(LimpezaLocal::Estoques, QStringLiteral("Remover Histórico de Negociações"),
                       "Isso vai remover todos registros de movimentações estoques.\r\r" + kTextoLocal);
}

void LimparLancamentosFinanceirosNestaMaquinaClick()
{
    // Brings its own closing question, so kTextoLocal is not appended as in the other two
    // cleanups.
    limpezaComPergunta(LimpezaLocal::Financeiro, QStringLiteral("Remover Histórico Financeiro"),
                       QStringLiteral("Isso vai remover apenas desse computador, todos os lançamentos financeiros antigos, "
                                      "trazendo maior velocidade ao carregar o caixa.\r\rDeseja mesmo realizar este "
                                      "processo agora?"));
}

// Compares whole entries of the comma-separated list, ignoring case and surrounding spaces: with
// "ana, Bia", the account "BIA" matches and "an" does not.
bool contaPermitidaModoPDV(const QString& email, const QString& lista)
{
    const QString conta = email.trimmed();
    // Needed because splitting an empty list still yields one empty entry, which an empty account
    // would match.
    if (conta.isEmpty()) return false;
    for (const QString& item : lista.split(u','))
        if (item.trimmed().compare(conta, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Returns whether the account is on the list, not whether a screen opened: true also comes back
// when abrirTela is empty. A missing key gives an empty list, which admits nobody.
bool ModoPDVClick(const std::function<void()>& abrirTela)
{
    const QString lista = lerINIString("Quorvel", "contasModoPDV", kArquivoConfigLocal, QString());
    if (!contaPermitidaModoPDV(lerSessao(&TSessaoGlobal::firebaseEmail), lista)) return false;
    if (abrirTela) abrirTela();
    return true;
}

QString caminhoServidorComandas()
{
    return (g_pastaServidorComandas.isEmpty() ? pastaExecutaveis() : g_pastaServidorComandas) + QStringLiteral("zambrel");
}

void definirPastaServidorComandas(const QString& pasta)
{
    // "/opt/app" becomes "/opt/app/"; an empty folder is kept empty and restores the default.
    g_pastaServidorComandas = pasta.isEmpty() || pasta.endsWith(u'/') ? pasta : pasta + u'/';
}

ResultadoServidorComandas MenuVendasSmartphoneTabletClick()
{
    // A lambda rather than a stored value, because the setting must be read again after
    // exigirEmpresa() has given the user the chance to choose.
    auto empresa = [] { return lerINIString("Quorvel", "empresaselecionadaid", kArquivoConfigLocal, QString()); };
    if (empresa().isEmpty()) {
        mensagens().informar(QStringLiteral("Informe uma empresa..."));
        ganchosInicial().exigirEmpresa();
        if (empresa().isEmpty()) return ResultadoServidorComandas::SemEmpresa;
    }
    const QFileInfo servidor(caminhoServidorComandas());
    // A running server only brings its window, with the web app's address and QR code, forward.
    if (pedirMostrarJanela(canalJanelaInstancia(TravaInstancia(QString::fromLatin1(kInstanciaZambrel), servidor.absolutePath())), 500))
        return ResultadoServidorComandas::Mostrado;
    // Tested after the attempt to reach a running server, so one that answers is shown without
    // looking at the file.
    if (!servidor.isFile() || !servidor.isExecutable()) return ResultadoServidorComandas::NaoEncontrado;
    return iniciarProcessoDesanexado(servidor.absoluteFilePath(), {QStringLiteral("--mostrar")}, servidor.absolutePath())
               ? ResultadoServidorComandas::Iniciado
               : ResultadoServidorComandas::FalhaAoIniciar;
}

QString urlVerificarAtualizacoes(const QString& versao)
{
    const QString site = lerSessao(&TSessaoGlobal::sistemaSite);
    if (!lerSessao(&TSessaoGlobal::revendaUid).isEmpty() && !site.isEmpty()) return site;
    // Keeps reserved characters from breaking the query: "1.2+3" becomes "1.2%2B3". The result is
    // plain ASCII, so fromLatin1 loses nothing.
    auto cod = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    return lerSessao(&TSessaoGlobal::siteURL) + "download/atualizar?va=" + cod(versao) + "&os=linux&dtb=" + cod(dataBuild);
}

QString urlSuporteRemoto() { return lerSessao(&TSessaoGlobal::siteURL) + "download/suporteremoto"; }

QString urlVideosAjuda()
{
    // The default is stored in the session on first use, so a later change of siteURL does not
    // alter it.
    if (lerSessao(&TSessaoGlobal::sistemaVideosAjuda).isEmpty())
        gravarSessao(&TSessaoGlobal::sistemaVideosAjuda, lerSessao(&TSessaoGlobal::siteURL) + "videos");
    return lerSessao(&TSessaoGlobal::sistemaVideosAjuda);
}

QString urlSiteSistema() { return "https://" + lerSessao(&TSessaoGlobal::sistemaSite) + "/"; }

void VerificarAtualizacoesClick() { abrirPagina(urlVerificarAtualizacoes(obterVersaoExe())); }
void SuporteRemotoClick() { abrirPagina(urlSuporteRemoto()); }
void VideosAjudaClick() { abrirPagina(urlVideosAjuda()); }
void SiteSistemaClick() { abrirPagina(urlSiteSistema()); }

void MenuExportarMaisInformacoesClick()
{
    mensagens().informar(QStringLiteral("Através do botão \"Imprimir\" presentes nas diversas telas, você pode tanto "
                                        "imprimir em papel, quando também salvar em outros formatos, como PDF, Excel, "
                                        "HTML, Texto, Etc."));
}
