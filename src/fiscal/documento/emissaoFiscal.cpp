/*
 * Takes one sale from its database row to an authorised and printed invoice, as a chain of steps
 * in which each starts the next: check for an earlier document, consult it, build the INI, have
 * the emitter generate the XML, send it, read the protocol, print. The long waits run on a pool
 * task that posts its result back with a queued call, so the state members change on the object's
 * own thread. m_tarefaAtiva is cleared before the next step runs, because a step that finds it set
 * returns at once. m_chave, m_numero and m_codigo identify the document through the chain and must
 * be set before sending. A run ends in falhar, or in imprimir and aposImpressao, and the
 * windowless function at the end drives the same chain inside a local event loop.
 */
#include "fiscal/documento/emissaoFiscal.h"

#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "fiscal/documento/numeracaoFiscal.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"

#include <QEventLoop>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <numeric>

namespace {
QString comHora(const QString& texto) { return horaLogEmissor() + QStringLiteral(" - ") + texto; }

// The caption of the tax authority's rejection box.
QString tituloRejeicao() { return QStringLiteral("Quorvel | v") + obterVersaoExe() + QStringLiteral(" | Build: ") + dataBuildTexto(); }
}

EmissaoFiscal::EmissaoFiscal(const QString& comercioid, int modelo, Opcoes opcoes, QObject* pai)
    : QObject(pai)
    , m_comercioid(comercioid)
    , m_modelo(modelo)
    , m_opcoes(std::move(opcoes))
{
    // An empty list of delays means the default schedule. The lists are filled here because the
    // steps below pass them on, and sum one of them, without checking again.
    if (m_opcoes.atrasosGeracao.isEmpty()) m_opcoes.atrasosGeracao = atrasosGeracao();
    if (m_opcoes.atrasosEnvio.isEmpty()) m_opcoes.atrasosEnvio = atrasosEnvio();
}

// Blocks the destroying thread until the last task ends. Holding one future is enough: a new task
// starts after the previous one has posted its result, and that posting is its last use of the
// object.
EmissaoFiscal::~EmissaoFiscal()
{
    // A task hands its result to this object; it must have ended before the object goes (its
    // queued calls are then dropped with the object).
    m_tarefa.waitForFinished();
}

QString EmissaoFiscal::caminhoXML() const
{
    // Without a key the search would be for a bare "-nfe.xml", so the answer is an empty path.
    // With a key but no file found, the result is the path where the XML is expected, which is
    // what montarEGerar logs before the emitter has made it.
    if (m_chave.isEmpty()) return {};
    const QString logs = pastasEmissor().logs();
    const QString achado = procurarArquivo(logs, m_chave + QStringLiteral("-nfe.xml"));
    return achado.isEmpty() ? logs + m_chave + QStringLiteral("-nfe.xml") : achado;
}

void EmissaoFiscal::registrar(const QString& linha) { emit linhaLog(linha); }

void EmissaoFiscal::fecharPrevias()
{
    if (m_opcoes.fecharPrevias) m_opcoes.fecharPrevias();
}

// For use from the task's thread: the line is posted, so linhaLog is emitted on the object's
// thread. Posted calls to one object run in order, so a task's lines appear before the step that
// follows its result.
void EmissaoFiscal::registrarDeTarefa(const QString& linha)
{
    QMetaObject::invokeMethod(this, [this, linha] { registrar(linha); }, Qt::QueuedConnection);
}

// The state is stored before the signal goes out, since listeners of mudou read it back from the
// object.
void EmissaoFiscal::mudar(Estado e)
{
    m_estado = e;
    emit mudou();
}

// Common ending of a step that failed. The reason is kept here and also passed on for the pending
// note of this sale and model. m_podeFechar must be set before mudar, whose signal is what makes
// listeners look at it. Callers set m_gerar and m_enviar before calling, for the same reason.
void EmissaoFiscal::falhar(const QString& motivo, Estado e)
{
    m_motivo = motivo;
    motivoNotaPendente(formBanco().Banco(), m_comercioid, m_modelo, motivo);
    m_podeFechar = true;
    mudar(e);
}

// Allows closing while leaving the state as it is; mudou is still emitted so that listeners
// notice.
void EmissaoFiscal::liberar()
{
    m_podeFechar = true;
    emit mudou();
}

// Entry point of the chain. The LEFT JOIN keeps the sale's row even when its operation is gone, so
// one query tells three failures apart: the query failed, no row came back, or the row came with a
// null operation id.
void EmissaoFiscal::iniciar()
{
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT c.\"chavenfe\", o.\"id\" FROM \"comercios\" c "
                             "LEFT JOIN \"fiscaloperacoes\" o ON o.\"id\" = c.\"operacaoid\" WHERE c.\"id\" = ?"));
    q.addBindValue(m_comercioid);
    const bool lida = q.exec();
    const bool temVenda = lida && q.next();
    const bool temOperacao = temVenda && !q.value(1).isNull();
    if (temVenda) m_chave = q.value(0).toString().trimmed();
    // Releases the result set before the following steps use the same connection.
    q.finish();
    if (!temOperacao) {
        // Nothing can be issued: told in a box, and the window closes.
        const QString texto = !lida       ? QStringLiteral("Erro ao ler a negociação: ") + q.lastError().text()
                              : !temVenda ? QStringLiteral("Erro: Negociação não localizada no seu banco de dados")
                                          : QStringLiteral("Erro: Operação não localizada no seu banco de dados");
        registrar(QStringLiteral("Erro #916: ") + texto);
        mensagens().erro(texto);
        // All three commands are switched off before falhar announces the change, so none is
        // offered for a sale that cannot be issued.
        m_gerar = m_enviar = m_imprimir = false;
        falhar(texto, Estado::Concluida);
        emit fecharSolicitado();
        return;
    }
    // A key stored on the sale means its note was already authorised. Nothing is generated or
    // sent, and the run goes straight to printing.
    if (!m_chave.isEmpty()) {
        m_imprimir = true;
        m_gerar = m_enviar = false;
        m_autorizada = true;
        imprimir();
        return;
    }
    m_imprimir = false;
    gerar();
}

// Looks for an earlier document of the sale before making one. The order matters: first the
// sequence check, then the emitter is started, then a pending attempt is consulted, and a new
// document is built only when none of these has settled the matter.
void EmissaoFiscal::gerar()
{
    if (m_tarefaAtiva) return;
    m_gerar = m_enviar = false;
    mudar(Estado::Gerando);
    fecharPrevias();
    registrar(comHora(QStringLiteral("Verificando número sequencial da nota fiscal...")));
    // Both models are checked, whatever m_modelo is. If a sale being issued as 65 turns out to
    // have its note under 55, that note's key is taken and printed, and no second one is made.
    for (int modelo : {55, 65}) {
        QString chave;
        QStringList avisos;
        const bool daVenda = fiscalVerificarSequenciaPendente(modelo, m_comercioid, &chave, &avisos);
        avisarSemVenda(avisos.join(QStringLiteral("\r\r")));
        if (daVenda) {
            registrar(comHora(QStringLiteral("Nota fiscal duplicada (já existente)")));
            m_chave = chave;
            m_autorizada = true;
            m_imprimir = true;
            imprimir();
            return;
        }
    }
    // Stays false when the caller supplies its own starter, so the longer deadline in
    // verificarEmissorEMontar applies just to an emitter started by iniciarACBrMonitor here.
    bool iniciado = false;
    if (m_opcoes.iniciarEmissor) m_opcoes.iniciarEmissor();
    else if (emissorInstalado()) iniciado = iniciarACBrMonitor();
    // Tried before and not settled: the authority is asked whether that document exists
    // before anything is made again (the one reservarNumeroFiscal would take up again).
    const QList<TentativaFiscal> pendentes = tentativasPendentes(formBanco().Banco(), m_modelo, m_comercioid);
    // Takes the last attempt of the list, and only if its key has the full 44 digits of an NF-e
    // access key, since the authority is asked by key. The attempt is copied into the continuation
    // because the answer arrives after this function has returned.
    if (!pendentes.isEmpty() && pendentes.last().chave.size() == 44) {
        const TentativaFiscal t = pendentes.last();
        registrar(comHora(QStringLiteral("Consultando na SEFAZ a nota pendente desta venda: ")) + t.chave);
        consultar(t.chave, [this, t](const SituacaoNFe& s) { aposConsultaPendente(t, s); });
        return;
    }
    verificarEmissorEMontar(iniciado);
}

void EmissaoFiscal::verificarEmissorEMontar(bool recemIniciado)
{
    int prazo = m_opcoes.prazoStatusEmissorMs;
    // An emitter just started gets at least the whole generation schedule to come up. With delays
    // of 1000, 2000 and 3000 and a configured deadline of 5000, the sum 6000 wins; with a deadline
    // of 8000, the 8000 stays.
    if (recemIniciado) prazo = qMax(prazo, std::accumulate(m_opcoes.atrasosGeracao.begin(), m_opcoes.atrasosGeracao.end(), 0));
    m_tarefaAtiva = true;
    m_podeFechar = false;
    const QString pasta = pastasEmissor().emissor;
    const int prazoResposta = qMax(prazo, m_opcoes.prazoRespostaStatusEmissorMs);
    // The folder and deadlines are read beforehand and captured by value, so the task does not
    // touch the object's members. An empty optional means the emitter answered and building may
    // start; otherwise its text becomes the failure reason and m_gerar allows another try.
    m_tarefa = QtConcurrent::run([this, pasta, prazo, prazoResposta] {
        const std::optional<QString> problema = emissorSemResposta(pasta, prazo, prazoResposta);
        QMetaObject::invokeMethod(this, [this, problema] {
            m_tarefaAtiva = false;
            m_podeFechar = true;
            if (!problema) {
                montarEGerar();
                return;
            }
            registrar(comHora(*problema));
            m_gerar = true;
            falhar(*problema);
        }, Qt::QueuedConnection);
    });
}

// Asks the authority about one key on a task, then runs the given continuation on the object's
// thread. The flag is cleared first because the continuation may itself start a task or call
// imprimir, which does nothing while one is active.
void EmissaoFiscal::consultar(const QString& chave, std::function<void(const SituacaoNFe&)> continuar)
{
    m_tarefaAtiva = true;
    m_podeFechar = false;
    mudar(Estado::Consultando);
    const int prazo = m_opcoes.prazoConsultaMs;
    m_tarefa = QtConcurrent::run([this, chave, prazo, continuar] {
        const SituacaoNFe s = consultarSituacaoNFe(chave, prazo, [this](const QString& l) { registrarDeTarefa(l); });
        QMetaObject::invokeMethod(this, [this, s, continuar] {
            m_tarefaAtiva = false;
            m_podeFechar = true;
            continuar(s);
        }, Qt::QueuedConnection);
    });
}

void EmissaoFiscal::aposConsultaPendente(const TentativaFiscal& t, const SituacaoNFe& s)
{
    QString erro, aviso;
    // Autorizada adopts the attempt's own key, number and code, as no document has been built in
    // this run. NumeroUsado and Livre both go on to build one. Incerta leaves the switch and ends
    // the run below.
    switch (assentarTentativaConsultada(formBanco().Banco(), t, s, &erro, &aviso)) {
    case DesfechoConsulta::Autorizada:
        registrar(comHora(QStringLiteral("Nota fiscal duplicada (já existente)")));
        avisarSemVenda(aviso);
        m_chave = t.chave;
        m_numero = t.numero;
        m_codigo = t.codigo;
        concluirAutorizada();
        return;
    case DesfechoConsulta::NumeroUsado:
        registrar(comHora(QStringLiteral("A nota anterior desta venda foi cancelada: a nova nota terá outro número.")));
        montarEGerar();
        return;
    case DesfechoConsulta::Livre:
        montarEGerar();
        return;
    case DesfechoConsulta::Incerta:
        break;
    }
    // Nothing is made while the earlier document may exist: it would be a second one.
    registrar(comHora(QStringLiteral("A situação da nota anterior desta venda ainda não foi confirmada pela SEFAZ: ")) + erro);
    registrar(QStringLiteral("A nota continua pendente e será consultada de novo na próxima tentativa."));
    // Generating again is allowed because a new try passes through gerar, which consults the
    // pending attempt first.
    m_gerar = true;
    falhar(QStringLiteral("Nota pendente: a situação da nota N°%1 desta venda não foi confirmada (%2). Nenhuma outra nota "
                          "será emitida para a venda até lá: ela será consultada de novo na próxima tentativa de emissão "
                          "e na próxima abertura do sistema.")
               .arg(t.numero)
               .arg(erro));
}

// Ends a run whose note is authorised and recorded. It must be called with no task active, or
// imprimir would return without printing; the callers run after their task's flag was cleared.
void EmissaoFiscal::concluirAutorizada()
{
    m_autorizada = true;
    m_imprimir = true;
    m_gerar = m_enviar = false;
    imprimir();
}

void EmissaoFiscal::montarEGerar()
{
    mudar(Estado::Gerando);
    registrar(comHora(QStringLiteral("Reunindo informações da venda...")));

    PedidoDocumentoFiscal pedido;
    pedido.comercioid = m_comercioid;
    pedido.modelo = m_modelo;
    pedido.dialogos = m_opcoes.dialogos;
    DocumentoFiscal doc;
    QString erro;
    // The kind of refusal is told by its text. A sale not finalised is shown in a box and closes
    // the window, a text starting with "Emissão Cancelada: " closes it without a box, and other
    // errors leave it open with generation allowed. Rewording those texts where they are produced
    // changes the path taken here.
    if (!montarDocumentoFiscal(formBanco().Banco(), pedido, &doc, &erro)) {
        if (erro == recusaVendaNaoFinalizada()) {
            // Refused on the sale as its number's transaction found it: nothing to try again here.
            registrar(QStringLiteral("Erro #372: ") + erro);
            mensagens().avisar(erro);
            falhar(erro, Estado::Concluida);
            emit fecharSolicitado();
            return;
        }
        if (erro.startsWith(QLatin1String("Emissão Cancelada: "))) {
            registrar(erro);
            registrar(QStringLiteral("Erro #372: ") + erro);
            falhar(erro, Estado::Concluida);
            emit fecharSolicitado();
            return;
        }
        registrar(QStringLiteral("Erro #372: ") + erro);
        m_gerar = true;
        falhar(erro);
        return;
    }
    // Kept from here on because later steps need them after doc is gone: the key names the XML
    // file, and the number and code are used to record the note or to recover the number.
    m_chave = doc.numero.chave;
    m_numero = doc.numero.numero;
    m_codigo = doc.numero.codigo;
    registrar(comHora(QStringLiteral("Gerando Chave de Acesso...")));
    if (m_modelo == 65) {
        registrar(comHora(QStringLiteral("CPF na nota?")));
        const QString destinatario = doc.ini.ler(QStringLiteral("Destinatario"), QStringLiteral("CNPJ")).trimmed();
        // The question is put only when the document names no recipient and the caller supplied a
        // way to ask. An empty answer leaves the document as it was; a given CPF goes under the
        // same CNPJ key.
        if (destinatario.isEmpty() && m_opcoes.perguntarCPF) {
            const QString cpf = m_opcoes.perguntarCPF().trimmed();
            if (!cpf.isEmpty()) {
                doc.ini.gravar(QStringLiteral("Destinatario"), QStringLiteral("CNPJ"), cpf);
                // The emitter is given a path, not this object, so the changed document must be on
                // disk before the command is made. If saving fails the run stops here, and the
                // note is not generated without the CPF the customer gave.
                if (!doc.ini.salvar(doc.caminho, &erro)) {
                    registrar(QStringLiteral("Erro #372: ") + erro);
                    m_gerar = true;
                    falhar(erro);
                    return;
                }
                registrar(QStringLiteral("CPF incluso na nota: ") + cpf);
            }
        }
    }
    const ComandoEmissor comando = comandoCriarNFe(doc.caminho);
    registrar(comando.linha);
    registrar(comHora(QStringLiteral("Gerando Arquivo XML aguarde...")));
    registrar(caminhoXML());

    m_tarefaAtiva = true;
    m_podeFechar = false;
    mudar(Estado::AguardandoXML);
    const QString pasta = pastasEmissor().emissor;
    const QList<int> atrasos = m_opcoes.atrasosGeracao;
    const QString xml = m_chave + QStringLiteral("-nfe.xml");
    // When the command could not be written there is no answer to wait for, so chegou stays false
    // and the XML search is skipped. A stop reported in parou is kept apart from an answer that
    // did not come: it ends the run with its own text.
    m_tarefa = QtConcurrent::run([this, comando, pasta, atrasos, xml] {
        const ResultadoEnvioEmissor gravado = filaEmissor().enviarEEsperar(comando);
        bool chegou = false;
        QString parou;
        if (!gravado.gravado) registrarDeTarefa(QStringLiteral("Erro 400") + gravado.erro);
        else chegou = esperarGeracao(pasta, [this](const QString& l) { registrarDeTarefa(l); }, atrasos, &parou);
        // The answer of a command sent just before (the previous document's PDF) can land
        // after this command's answer files were cleared: a little more time for the document.
        const QString logs = pasta + QLatin1String(kPastaLogsEmissor) + QLatin1Char('/');
        if (chegou && procurarArquivo(logs, xml).isEmpty()) esperarArquivo(logs, {xml}, 2000);
        QMetaObject::invokeMethod(this, [this, chegou, parou] {
            m_tarefaAtiva = false;
            m_podeFechar = true;
            if (!parou.isEmpty()) {
                // Nothing reached the authority: the sale stays pending, as any failed generation.
                m_gerar = m_enviar = false;
                falhar(parou, Estado::SemXML);
                return;
            }
            aposGeracao(chegou);
        }, Qt::QueuedConnection);
    });
}

// The result of the wait is ignored on purpose of the signature: what decides is whether the XML
// for this key is in the logs folder. A file that is there is sent even if the wait reported no
// answer.
void EmissaoFiscal::aposGeracao(bool)
{
    if (!procurarArquivo(pastasEmissor().logs(), m_chave + QStringLiteral("-nfe.xml")).isEmpty()) {
        registrar(comHora(QStringLiteral("Arquivo XML gerado com sucesso!")));
        m_enviar = true;
        enviar();
        return;
    }
    registrar(comHora(QStringLiteral("Arquivo XML não foi gerado confira o motivo abaixo:")));
    const QString sai = procurarArquivo(pastasEmissor().emissor, QLatin1String(kArquivoResposta));
    QString texto;
    if (!sai.isEmpty() && lerTextoEmissor(sai, &texto)) registrar(texto);
    registrar(QStringLiteral("Confira sempre se ícone o ACBR Monitor está aberto (próximo ao relógio)."));
    m_gerar = m_enviar = false;
    // The emitter's own answer, already logged above, serves as the reason; a fixed sentence
    // replaces it when there is no answer file or its text is blank.
    falhar(texto.trimmed().isEmpty() ? QStringLiteral("Arquivo XML não foi gerado.") : texto.trimmed(), Estado::SemXML);
}

// Sends the XML of the current key. It does nothing while a task runs or before a key exists.
void EmissaoFiscal::enviar()
{
    if (m_tarefaAtiva || m_chave.isEmpty()) return;
    // Any text other than exactly "0" selects the synchronous send, so "1" and "true" behave alike
    // and only "0" turns it off.
    m_sincrono = lerINIString(QStringLiteral("Emitente"), QStringLiteral("bSincrono"), QLatin1String(kArquivoEmitente),
                              QStringLiteral("1")) != QLatin1String("0");
    fecharPrevias();
    const ComandoEmissor comando = comandoEnviarNFe(caminhoXML(), m_sincrono);
    registrar(comando.linha);
    m_tarefaAtiva = true;
    m_podeFechar = false;
    m_enviar = false;
    mudar(Estado::AguardandoResposta);
    const QString pasta = pastasEmissor().emissor;
    const bool sincrono = m_sincrono;
    // The options are copied so that the task works on its own values and not on the object's
    // members.
    const Opcoes o = m_opcoes;
    // Fills r in stages: the command is written, the send is awaited, a receipt is looked for,
    // then the protocol. aposEnvio judges the outcome from r alone, so whatever it needs must be
    // put there before the result is posted.
    m_tarefa = QtConcurrent::run([this, comando, pasta, sincrono, o] {
        const auto linha = [this](const QString& l) { registrarDeTarefa(l); };
        ResultadoEnvio r;
        const ResultadoEnvioEmissor gravado = filaEmissor().enviarEEsperar(comando);
        if (!gravado.gravado) {
            linha(QStringLiteral("Erro 400") + gravado.erro);
        } else {
            esperarEnvio(pasta, sincrono, linha, o.atrasosEnvio, &r.parou);
            const QString logs = pasta + QLatin1String(kPastaLogsEmissor) + QLatin1Char('/');
            const QString recibo = procurarArquivo(logs, QStringLiteral("1-rec.xml"));
            if (!recibo.isEmpty()) {
                QString erro;
                if (lerValorXML(recibo, {QStringLiteral("retEnviNFe"), QStringLiteral("infRec"), QStringLiteral("nRec")}, &r.nRec, &erro))
                    linha(QStringLiteral("Protocolo do Lote NFe: ") + r.nRec);
                else linha(QStringLiteral("Erro #342: ") + erro);
            }
            // A receipt number means the batch was accepted for later processing, so its protocol
            // is awaited by that number. Without one, the direct answer "1-pro-lot.xml" is looked
            // for. If the emitter already stopped, the further wait is skipped, since aposEnvio
            // tests parou first.
            if (!r.nRec.isEmpty()) {
                if (r.parou.isEmpty())
                    r.protocolo = esperarProtocolo(pasta, r.nRec, linha, o.protocoloPrimeiraMs, o.protocoloRestoMs, &r.parou);
            } else r.protocolo = procurarArquivo(logs, QStringLiteral("1-pro-lot.xml"));
            // A command file that is gone was taken by the emitter. This separates a send still
            // waiting for the authority from one that was not picked up, two cases that both come
            // without a protocol.
            r.tomado = procurarArquivo(pasta, QLatin1String(kArquivoComando)).isEmpty();
        }
        QMetaObject::invokeMethod(this, [this, r] {
            m_tarefaAtiva = false;
            m_podeFechar = true;
            m_enviar = true;
            aposEnvio(r);
        }, Qt::QueuedConnection);
    });
}

// Judges the send in a fixed order: emitter stopped, no protocol though the command was taken, no
// protocol at all, and then the protocol's status. The first two leave the note's fate open, so
// they must be tested before the message that the XML was not sent.
void EmissaoFiscal::aposEnvio(const ResultadoEnvio& r)
{
    mudar(Estado::Respondendo);
    if (!r.parou.isEmpty()) {
        // The send may have reached the authority before the emitter stopped: consulted first.
        m_gerar = true;
        falhar(r.parou);
        return;
    }
    if (r.protocolo.isEmpty() && r.tomado) {
        // The emitter took the send and still waits for the authority: the document may yet be
        // authorised. It is consulted before the sale is issued again.
        registrar(comHora(QStringLiteral("A SEFAZ ainda não respondeu e o Emissor Fiscal continua aguardando: a nota fica "
                                         "pendente e será consultada antes de uma nova emissão desta venda.")));
        m_gerar = true;
        falhar(QStringLiteral("Nota pendente: aguardando a resposta da SEFAZ (será consultada)."));
        return;
    }
    if (r.protocolo.isEmpty()) {
        registrar(comHora(QStringLiteral("Arquivo XML não foi enviado, verifique se o ACBR Monitor está aberto!")));
        m_gerar = true;
        falhar(QStringLiteral("Arquivo XML não foi enviado: sem resposta do emissor."));
        return;
    }
    registrar(comHora(QStringLiteral("Arquivo XML processado com sucesso!")));
    RespostaProtocolo resposta;
    QString erro;
    // A protocol that cannot be read does not end the step here. The error is logged, and if
    // status and reason are both empty it is reported further down as an answer without status.
    if (!lerProtocolo(r.protocolo, &resposta, &erro))
        registrar((r.nRec.isEmpty() ? QStringLiteral("Erro ao obter cStat: ")
                                    : QStringLiteral("Erro ao obter cStat pelo protocolo #") + r.nRec + QStringLiteral(": ")) +
                  erro);
    registrar(QStringLiteral("Motivo: ") + resposta.cStat + QStringLiteral(" - ") + resposta.xMotivo);
    if (resposta.cStat == QLatin1String(kCStatAutorizado)) {
        registrar(QStringLiteral("Sucesso ao emitir nota fiscal. Libera sequência!"));
        QString aviso;
        // Printing follows only once the authorisation is recorded on the sale.
        if (!registrarNotaAutorizada(formBanco().Banco(), m_comercioid, m_modelo, m_codigo, m_numero, m_chave, &erro, &aviso)) {
            // Authorised but not stored: the attempt stays pending and the next check records it.
            registrar(comHora(QStringLiteral("Erro: ")) + erro);
            m_gerar = true;
            falhar(QStringLiteral("Nota autorizada, mas não registrada na venda: ") + erro);
            return;
        }
        avisarSemVenda(aviso);
        concluirAutorizada();
        return;
    }
    // From here on the note was not authorised by this answer. Generation is allowed for the
    // branches below; concluirAutorizada withdraws it if the duplicate turns out to be this sale's
    // authorised note.
    m_gerar = true;
    const QString texto = resposta.cStat + QStringLiteral(" - ") + resposta.xMotivo;
    m_motivo = texto;
    if (resposta.cStat.isEmpty() && resposta.xMotivo.isEmpty()) {
        falhar(QStringLiteral("Resposta do emissor sem status: ") + erro);
        return;
    }
    if (resposta.cStat == QLatin1String(kCStatDuplicidade)) {
        // This very key is already authorised (an earlier send whose answer was lost): its
        // protocol is fetched and the sale recorded with it, never a second number.
        registrar(comHora(QStringLiteral("Duplicidade: esta nota já consta na SEFAZ, consultando a sua situação...")));
        consultar(m_chave, [this, texto](const SituacaoNFe& s) { aposConsultaDuplicidade(s, texto); });
        return;
    }
    informarComTitulo(texto, tituloRejeicao());
    // For the statuses that cStatRecuperarNumero accepts, the number is handed to the recovery
    // function and the window closes. Other rejections keep it open so that the sale can be
    // corrected and generated again.
    if (cStatRecuperarNumero(resposta.cStat)) {
        funcaoFiscalRecuperarSequencia(m_modelo, m_codigo, m_numero);
        falhar(texto, Estado::Concluida);
        emit fecharSolicitado();
        return;
    }
    falhar(texto);
}

void EmissaoFiscal::aposConsultaDuplicidade(const SituacaoNFe& s, const QString& texto)
{
    // Rebuilds the attempt from the members, which still describe the document just sent, so that
    // a duplicate is settled by the same function as a pending attempt found at the start.
    TentativaFiscal t;
    t.comercioid = m_comercioid;
    t.chave = m_chave;
    t.modelo = m_modelo;
    t.numero = m_numero;
    t.codigo = m_codigo;
    QString erro;
    QString aviso;
    const DesfechoConsulta d = assentarTentativaConsultada(formBanco().Banco(), t, s, &erro, &aviso);
    if (d == DesfechoConsulta::Autorizada) {
        registrar(QStringLiteral("Nota fiscal já autorizada: protocolo gravado na venda."));
        avisarSemVenda(aviso);
        concluirAutorizada();
        return;
    }
    // Any outcome other than Autorizada is a failure. The box shows the original rejection
    // together with what the consultation said, or why it was not answered, while the stored
    // reason remains the rejection.
    m_gerar = true;
    const QString situacao = s.respondida ? QStringLiteral("Consulta: ") + s.cStat + QStringLiteral(" - ") + s.xMotivo
                                          : QStringLiteral("A consulta não foi respondida: ") + erro;
    registrar(situacao);
    informarComTitulo(texto + QStringLiteral("\r\r") + situacao,
                      tituloRejeicao());
    falhar(texto);
}

// An empty notice means there is nothing to tell, so callers pass theirs on without testing it.
void EmissaoFiscal::avisarSemVenda(const QString& aviso)
{
    if (aviso.isEmpty()) return;
    registrar(comHora(aviso));
    mensagens().avisar(aviso);
}

// Prints the note of the current key and then asks for its PDF. It can be reached straight from
// iniciar, so it checks for itself that there is a key and that the XML is on this computer.
void EmissaoFiscal::imprimir()
{
    if (m_tarefaAtiva) return;
    m_podeFechar = true;
    if (m_chave.isEmpty()) {
        emit mudou();
        return;
    }
    const QString xml = procurarArquivo(pastasEmissor().logs(), m_chave + QStringLiteral("-nfe.xml"));
    if (xml.isEmpty()) {
        mensagens().avisar(QStringLiteral("Arquivo XML com a chave: \r") + m_chave + QStringLiteral("\r\r não foi localizado no seu computador."));
        // A missing XML does not undo an authorisation: the state returns to Ocioso and
        // m_autorizada is left alone. Ocioso with no task active is also what ends the windowless
        // loop.
        mudar(Estado::Ocioso);
        return;
    }
    const ComandoEmissor comando = comandoImprimirDanfe(xml);
    // With no interest in print failures, the command is queued without waiting and the run
    // finishes at once with an empty failure text.
    if (!m_opcoes.avisarFalhaImpressao) {
        mudar(Estado::Imprimindo);
        fecharPrevias();
        filaEmissor().enviar(comando);
        registrar(comando.linha);
        aposImpressao(xml, {});
        return;
    }
    // The print's answer (the emitter's print client waits for the print system) is awaited on
    // a task, as the other waits: closing and the commands wait for it.
    m_tarefaAtiva = true;
    m_podeFechar = false;
    mudar(Estado::Imprimindo);
    fecharPrevias();
    registrar(comando.linha);
    const QString pasta = pastasEmissor().emissor;
    m_tarefa = QtConcurrent::run([this, comando, pasta, xml] {
        QString falha;
        if (FilaEmissor::daPasta(pasta).enviarEEsperar(comando).gravado) falha = falhaImpressaoEmissor(pasta);
        QMetaObject::invokeMethod(this, [this, xml, falha] {
            m_tarefaAtiva = false;
            m_podeFechar = true;
            aposImpressao(xml, falha);
        }, Qt::QueuedConnection);
    });
}

// Common ending of both print paths; an empty falha means no failure to report. The PDF is
// requested and the run ends as Concluida even when printing failed, because the note itself is
// already authorised.
void EmissaoFiscal::aposImpressao(const QString& xml, const QString& falha)
{
    // The queue writes the PDF command only once the emitter has taken the print command; an
    // awaited print's answer came first, so the PDF's answer is not taken for it.
    funcaoGerarPDFNFe(xml);
    if (!falha.isEmpty()) {
        registrar(falha);
        mensagens().avisar(QStringLiteral("A nota fiscal foi autorizada, mas o DANFE não foi impresso.\r\r") + falha +
                           QStringLiteral("\r\rVocê pode imprimi-lo de novo em \"Consultar Notas Fiscais...\" (\"Imprimir DANFE\")."));
    }
    mudar(Estado::Concluida);
    emit fecharSolicitado();
}

// Issues a note with no window: blocks the caller in a nested event loop, which still handles this
// thread's events, until the run settles. The result says whether the note is authorised, so it is
// true even when the printing failed. log may be null; otherwise each line is appended with a line
// feed.
bool emitirNotaFiscalSemJanela(const QString& comercioid, int modelo, EmissaoFiscal::Opcoes opcoes, QString* log)
{
    EmissaoFiscal e(comercioid, modelo, std::move(opcoes));
    QEventLoop laco;
    QObject::connect(&e, &EmissaoFiscal::linhaLog, &e, [log](const QString& l) {
        if (log) *log += l + QLatin1Char('\n');
    });
    // Queued, so the loop is left after the step that emitted the signal has returned.
    QObject::connect(&e, &EmissaoFiscal::fecharSolicitado, &laco, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(&e, &EmissaoFiscal::mudou, &laco, [&] {
        using E = EmissaoFiscal::Estado;
        // Covers the endings that do not ask for closing; Concluida is followed by
        // fecharSolicitado and handled above. Being queued, the test sees the state once the
        // emitting step is over, so a passing state followed at once by a new task does not end
        // the loop.
        if (!e.tarefaAtiva() && (e.estado() == E::Ocioso || e.estado() == E::SemXML)) laco.quit();
    }, Qt::QueuedConnection);
    // Starts the chain from inside the running loop, because a quit on a loop not yet running has
    // no effect.
    QTimer::singleShot(0, &e, [&e] { e.iniciar(); });
    laco.exec();
    return e.autorizada();
}
