#include "finance/pagamentos/tef/funcaoTEF.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"
#include "finance/pagamentos/funcaoServicoPagamento.h"
#include "finance/caixas/funcaoCaixasTrava.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "platform/pastaPrograma.h"
#include "platform/sistema.h"

#include <QDir>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>

namespace {
const QString kSecaoImpressora = QStringLiteral("PosPrinter");
const QString kSecaoTEF = QStringLiteral("TEF");
const QString kSecaoAplicacao = QStringLiteral("Aplicacao");

// Entries of card sales carry no customer nor project of their own: the marker tells them
// apart from entries whose person was simply not chosen.
const QString kSemVinculo = QString(24, QLatin1Char('*'));

QString texto(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

bool definirErro(QString* erro, const QString& m)
{
    if (erro) *erro = m;
    return false;
}

// Whether the row exists (tabela is one of ours, never outside text); nothing when it cannot
// be read (the database is away), which must not be taken for "gone".
std::optional<bool> existeId(const char* tabela, const QString& id)
{
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"id\" = ?").arg(QLatin1String(tabela)));
    q.addBindValue(id);
    if (!q.exec() || !q.next()) return std::nullopt;
    return q.value(0).toInt() > 0;
}
std::optional<bool> vendaExiste(const QString& comercioId) { return existeId("comercios", comercioId); }
std::optional<bool> lancamentoExiste(const QString& id) { return existeId("lancamentos", id); }

// Every request opens with its kind (000-000) and an identification of its own (001-000).
CamposTEF novoPedido(const QString& cabecalho)
{
    CamposTEF c;
    c.definir(QStringLiteral("000-000"), cabecalho);
    c.definir(QStringLiteral("001-000"), ClienteTEF::novaIdentificacao());
    return c;
}

CamposTEF pedidoFinal(const QString& cabecalho, const TransacaoTEF& t)
{
    CamposTEF c = novoPedido(cabecalho);
    c.definir(QStringLiteral("010-000"), t.rede);
    c.definir(QStringLiteral("012-000"), t.nsu);
    c.definir(QStringLiteral("027-000"), t.finalizacao);
    return c;
}
}

QString tefMetodoTexto(int modalidade)
{
    switch (modalidade) {
    case kTefCredito: return QStringLiteral("CARTÃO DE CRÉDITO");
    case kTefDebito: return QStringLiteral("CARTÃO DE DÉBITO");
    case kTefPix: return QStringLiteral("PIX");
    case kTefValeRefeicao: return QStringLiteral("VALE REFEIÇÃO");
    default: return QStringLiteral("OUTROS");
    }
}

QString tefStatusTexto(int status)
{
    switch (status) {
    case kStatusLancamentoAtivo: return QStringLiteral("Confirmado");
    case kStatusLancamentoPendente: return QStringLiteral("Pendente");
    case kStatusLancamentoRemovido: return QStringLiteral("Cancelado");
    default: return QStringLiteral("Desconhecido");
    }
}

QString pastaRequisicaoTEFPadrao() { return caminhoPrograma(QStringLiteral("tef/req")); }
QString pastaRespostaTEFPadrao() { return caminhoPrograma(QStringLiteral("tef/resp")); }

ConfiguracaoTEF lerConfiguracaoTEF()
{
    const ArquivoINI ini(kArquivoConfigTEF);
    ConfiguracaoTEF c;
    ConfigImpressoraPos& p = c.impressora;
    p.modelo = qBound(0, ini.lerInteger(kSecaoImpressora, "Modelo", 1), int(modelosImpressoraPos().size()) - 1);
    p.porta = ini.lerString(kSecaoImpressora, "Porta", p.porta);
    p.paginaCodigo = qBound(0, ini.lerInteger(kSecaoImpressora, "PaginaDeCodigo", 2), int(paginasCodigoPos().size()) - 1);
    p.parametrosSerial = ini.lerString(kSecaoImpressora, "ParamsString", QString());
    p.colunas = qBound(1, ini.lerInteger(kSecaoImpressora, "Colunas", 40), 999);
    p.espacoLinhas = qBound(0, ini.lerInteger(kSecaoImpressora, "EspacoLinhas", p.espacoLinhas), 255);
    p.linhasEntreCupons = qBound(0, ini.lerInteger(kSecaoImpressora, "LinhasEntreCupons", p.linhasEntreCupons), 255);
    c.gerenciador = 0;
    c.arquivoLog = ini.lerString(kSecaoTEF, "Log", QString());
    c.maxCartoes = qBound(0, ini.lerInteger(kSecaoTEF, "MaxCartoes", 5), 20);
    // Stored as a float; the box takes whole amounts.
    c.trocoMaximo = qBound(0, int(ini.lerString(kSecaoTEF, "TrocoMaximo", "0").replace(',', '.').toDouble()), 100000);
    c.imprimirViaReduzida = ini.lerBoolean(kSecaoTEF, "ImprimirViaReduzida", false);
    c.multiplosCartoes = ini.lerBoolean(kSecaoTEF, "MultiplosCartoes", true);
    c.confirmarAntesComprovantes = ini.lerBoolean(kSecaoTEF, "ConfirmarAntesComprovantes", true);
    c.qrCode = qBound(0, ini.lerInteger(kSecaoTEF, "QRCode", 0), 4);
    c.suportaDesconto = ini.lerBoolean(kSecaoTEF, "SuportaDesconto", true);
    c.suportaSaque = ini.lerBoolean(kSecaoTEF, "SuportaSaque", true);
    c.suportaReajusteValor = ini.lerBoolean(kSecaoTEF, "SuportaReajusteValor", true);
    c.pastaRequisicao = ini.lerString(kSecaoTEF, "PastaRequisicao", pastaRequisicaoTEFPadrao());
    c.pastaResposta = ini.lerString(kSecaoTEF, "PastaResposta", pastaRespostaTEFPadrao());
    c.razaoSocial = ini.lerString(kSecaoAplicacao, "RazaoSocial", c.razaoSocial);
    c.registro = ini.lerString(kSecaoAplicacao, "Registro", c.registro);
    c.nomeAplicacao = ini.lerString(kSecaoAplicacao, "Nome", c.nomeAplicacao);
    c.versaoAplicacao = ini.lerString(kSecaoAplicacao, "Versao", c.versaoAplicacao);
    return c;
}

bool gravarConfiguracaoTEF(const ConfiguracaoTEF& c, QString* erro)
{
    if (erro) erro->clear();
    if (!podeConfigurarMaquininhas()) return false; // the refusal was told
    const ConfigImpressoraPos& p = c.impressora;
    const bool impressora = gravarINIValores(kSecaoImpressora,
                                             {{"Modelo", QString::number(p.modelo)},
                                              {"Porta", p.porta},
                                              {"PaginaDeCodigo", QString::number(p.paginaCodigo)},
                                              {"ParamsString", p.parametrosSerial},
                                              {"Colunas", QString::number(p.colunas)},
                                              {"EspacoLinhas", QString::number(p.espacoLinhas)},
                                              {"LinhasEntreCupons", QString::number(p.linhasEntreCupons)}},
                                             kArquivoConfigTEF);
    const bool tef = gravarINIValores(kSecaoTEF,
                                      {{"GP", QString::number(c.gerenciador)},
                                       {"Log", c.arquivoLog},
                                       {"MaxCartoes", QString::number(c.maxCartoes)},
                                       {"TrocoMaximo", QString::number(double(c.trocoMaximo), 'f', 1)},
                                       {"ImprimirViaReduzida", texto(c.imprimirViaReduzida)},
                                       {"MultiplosCartoes", texto(c.multiplosCartoes)},
                                       {"ConfirmarAntesComprovantes", texto(c.confirmarAntesComprovantes)},
                                       {"QRCode", QString::number(c.qrCode)},
                                       {"SuportaDesconto", texto(c.suportaDesconto)},
                                       {"SuportaSaque", texto(c.suportaSaque)},
                                       {"SuportaReajusteValor", texto(c.suportaReajusteValor)},
                                       {"PastaRequisicao", c.pastaRequisicao},
                                       {"PastaResposta", c.pastaResposta}},
                                      kArquivoConfigTEF);
    const bool aplicacao = gravarINIValores(kSecaoAplicacao,
                                            {{"RazaoSocial", c.razaoSocial},
                                             {"Registro", c.registro},
                                             {"Nome", c.nomeAplicacao},
                                             {"Versao", c.versaoAplicacao}},
                                            kArquivoConfigTEF);
    if (impressora && tef && aplicacao) return true;
    if (erro) *erro = QStringLiteral("Não foi possível gravar ") + kArquivoConfigTEF + QLatin1Char('.');
    return false;
}

bool tefPodeAdministrar() { return verificarPermissao(Permissao::ConfigurarMaquininhas, true); }

namespace {
// Pending transactions and requests in flight are kept alike, one section each.
QList<TransacaoTEF> lerTransacoes(const QString& arquivo)
{
    const ArquivoINI ini(arquivo);
    QList<TransacaoTEF> r;
    for (const QString& s : ini.secoes()) {
        TransacaoTEF t;
        t.chave = s;
        t.cabecalho = ini.lerString(s, "Cabecalho", "CRT");
        t.comercioId = ini.lerString(s, "ComercioId", QString());
        t.lancamentoId = ini.lerString(s, "LancamentoId", QString());
        t.modalidade = ini.lerInteger(s, "Modalidade", kTefOutros);
        t.caixaId = ini.lerString(s, "CaixaId", QString());
        t.empresaId = ini.lerString(s, "EmpresaId", QString());
        t.funcionarioId = ini.lerString(s, "FuncionarioId", QString());
        t.valor = ini.lerString(s, "Valor", "0").toDouble();
        t.parcelas = ini.lerInteger(s, "Parcelas", 1);
        t.nsu = ini.lerString(s, "NSU", QString());
        t.rede = ini.lerString(s, "Rede", QString());
        t.autorizacao = ini.lerString(s, "Autorizacao", QString());
        t.finalizacao = ini.lerString(s, "Finalizacao", QString());
        t.bandeira = ini.lerString(s, "Bandeira", QString());
        t.cnpjCredenciadora = ini.lerString(s, "CNPJCredenciadora", QString());
        t.dataHora = QDateTime::fromString(ini.lerString(s, "DataHora", QString()), Qt::ISODate);
        r << t;
    }
    return r;
}

bool gravarTransacao(const TransacaoTEF& t, const QString& arquivo)
{
    return gravarINIValores(t.chave,
                            {{"Cabecalho", t.cabecalho},
                             {"ComercioId", t.comercioId},
                             {"LancamentoId", t.lancamentoId},
                             {"Modalidade", QString::number(t.modalidade)},
                             {"CaixaId", t.caixaId},
                             {"EmpresaId", t.empresaId},
                             {"FuncionarioId", t.funcionarioId},
                             {"Valor", QString::number(t.valor, 'f', 2)},
                             {"Parcelas", QString::number(t.parcelas)},
                             {"NSU", t.nsu},
                             {"Rede", t.rede},
                             {"Autorizacao", t.autorizacao},
                             {"Finalizacao", t.finalizacao},
                             {"Bandeira", t.bandeira},
                             {"CNPJCredenciadora", t.cnpjCredenciadora},
                             {"DataHora", t.dataHora.toString(Qt::ISODate)}},
                            arquivo);
}
}

QList<TransacaoTEF> tefLerPendentes() { return lerTransacoes(kArquivoPendentesTEF); }
bool tefGuardarPendente(const TransacaoTEF& t) { return gravarTransacao(t, kArquivoPendentesTEF); }

// The card charges of this station in flight, held in the database against other stations'
// charges of the same sale until settled.
const QString kCanalTEF = QStringLiteral("TEF");

// Settled: confirmed or undone. The sale is no longer held by it.
bool tefRemoverPendente(const QString& chave)
{
    const bool ok = apagarINISecao(chave, kArquivoPendentesTEF);
    liberarCobrancaCartao(kCanalTEF, chave);
    return ok;
}

namespace {
bool guardarEnviada(const TransacaoTEF& t) { return gravarTransacao(t, kArquivoEnviadasTEF); }
// The client acknowledged the request: its answer is awaited even when the program stops.
bool marcarRecebida(const QString& chave) { return gravarINIString(chave, QStringLiteral("Recebida"), QStringLiteral("1"), kArquivoEnviadasTEF); }
// The request is about to be handed to the client: from then on it may hold it without a trace
// in the folders (taken and not acknowledged yet), so its answer is awaited.
bool marcarEntregue(const QString& chave) { return gravarINIString(chave, QStringLiteral("Entregue"), QStringLiteral("1"), kArquivoEnviadasTEF); }
bool enviadaMarcada(const QString& chave, const QString& marca)
{
    return ArquivoINI(kArquivoEnviadasTEF).lerString(chave, marca, QString()) == QLatin1String("1");
}
// The request's record gone: refused, never handed over, or its approval stored (which holds
// the sale until it is settled in turn).
bool removerEnviada(const QString& chave)
{
    const bool ok = apagarINISecao(chave, kArquivoEnviadasTEF);
    bool guardada = false;
    for (const TransacaoTEF& t : tefLerPendentes())
        if (t.chave == chave) guardada = true;
    if (!guardada) liberarCobrancaCartao(kCanalTEF, chave);
    return ok;
}
bool enviadaExiste(const QString& chave)
{
    for (const TransacaoTEF& t : tefLerEnviadas())
        if (t.chave == chave) return true;
    return false;
}
}

QList<TransacaoTEF> tefLerEnviadas() { return lerTransacoes(kArquivoEnviadasTEF); }

bool EventosTEF::comandaECF(const QString& operacao)
{
    log(QStringLiteral("ACBrTEFD1ComandaECF: ") + operacao);
    return false;
}

bool EventosTEF::comandaECFPagamento(const QString& indice, double valor)
{
    log(QStringLiteral("ACBrTEFD1ComandaECFPagamento, IndiceECF: ") + indice + QStringLiteral(" Valor: ") + floatParaMoeda(valor));
    return false;
}

bool EventosTEF::comandaECFSubtotaliza(double descontoAcrescimo)
{
    log(QStringLiteral("ACBrTEFD1ComandaECFSubtotaliza: DescAcre: ") + floatParaMoeda(descontoAcrescimo));
    return false;
}

double PagamentoTEF::restante() const { return arredondarDinheiro(valorTotal - valorPago); }
bool PagamentoTEF::quitado() const { return !(arredondarDinheiro(valorTotal) > arredondarDinheiro(valorPago + kToleranciaQuitacaoDocumento)); }

std::optional<double> funcaoTEFCalcularLancamentos(const QString& comercioId)
{
    return recebidoVenda(formBanco().Banco(), comercioId);
}

void tefCamposModalidade(CamposTEF& r, int modalidade)
{
    r.definir(QStringLiteral("730-000"), QStringLiteral("1"));
    r.definir(QStringLiteral("740-000"), QStringLiteral("919191"));
    switch (modalidade) {
    case kTefCredito: r.definir(QStringLiteral("731-000"), QStringLiteral("1")); break;
    case kTefDebito: r.definir(QStringLiteral("731-000"), QStringLiteral("2")); break;
    case kTefPix:
        r.definir(QStringLiteral("749-000"), QStringLiteral("8"));
        r.definir(QStringLiteral("750-000"), QStringLiteral("1"));
        break;
    case kTefValeRefeicao:
        r.definir(QStringLiteral("731-000"), QStringLiteral("3"));
        r.definir(QStringLiteral("732-000"), QStringLiteral("1"));
        break;
    default: break;
    }
}

bool tefRegistrarLancamentos(const TransacaoTEF& t, QString* erro, bool* adiar)
{
    if (adiar) *adiar = false;
    const std::optional<bool> existe = lancamentoExiste(t.lancamentoId);
    if (!existe) return definirErro(erro, QStringLiteral("Não foi possível ler os lançamentos."));
    if (*existe) return true;
    const QString metodo = tefMetodoTexto(t.modalidade);
    const QDateTime emissao = t.dataHora.isValid() ? t.dataHora : QDateTime::currentDateTime();
    const double comissaoPercentual = SessaoGlobal.comissaoPercentual;
    const double valor = arredondarDinheiro(t.valor);
    QVariantMap e;
    e.insert("id", t.lancamentoId);
    e.insert("empresaid", t.empresaId);
    e.insert("operacao", kOperacaoCredito);
    e.insert("categoria", QStringLiteral("VENDAS ") + metodo);
    e.insert("parcela", QString::number(t.parcelas));
    e.insert("documento", t.nsu);
    e.insert("emissao", emissao);
    e.insert("vencimento", emissao.date());
    e.insert("valor", valor);
    e.insert("comissao", valor > 0 && comissaoPercentual > 0 ? arredondarDinheiro(valor * comissaoPercentual / 100) : 0.0);
    // What the entry needs to be found again; the receipt itself stays on paper.
    e.insert("descricao", QStringLiteral("Pagamento via TEF %1 do pedido #%2 no Desktop: %3. NSU: %4 Autorização: %5")
                              .arg(metodo, t.comercioId.left(5).toUpper(), obterNomeHost(), t.nsu, t.autorizacao));
    e.insert("formadepagamento", metodo);
    e.insert("detalhepagamento", t.bandeira);
    e.insert("caixaid", t.caixaId);
    for (const char* vazio : {"contratoid", "caixaorigemid", "animalid", "patrimonioid", "osid", "itemid", "quitacaoid"})
        e.insert(vazio, QVariant());
    e.insert("comercioid", t.comercioId);
    e.insert("pessoaid", kSemVinculo);
    e.insert("projetoid", kSemVinculo);
    e.insert("funcionarioid", t.funcionarioId);
    e.insert("cnpjcredenciadora", t.cnpjCredenciadora);
    e.insert("status", kStatusLancamentoAtivo);
    const FalhaLancamento falha = validarLancamento(e);
    if (falha) return definirErro(erro, falha.mensagem);
    const QVariantMap linha = normalizarLancamento(e);
    // Onto the sale only while it still owes it, checked with its row taken in the write's
    // transaction: a sale paid meanwhile (cash, another card, another station), finished or
    // cancelled does not take it, and the caller undoes the transaction.
    // Whether the run that ended said nothing of whether the sale owes it (a row out of reach):
    // the approval then waits, pending.
    bool pendente = false;
    const bool gravou = Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        pendente = false;
        ConsultaPreparada q(db);
        if (!q.executar(QStringLiteral("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"id\" = ?"), {t.lancamentoId}, motivo) ||
            !q.next())
            return false;
        const bool gravado = q.value(0).toInt() > 0;
        q.finish();
        if (gravado) return true;
        const std::optional<DevidoCartao> d = lerDevidoCartao(db, t.comercioId, motivo);
        if (!d) {
            // Busy or out of reach now: that says nothing of whether the sale owes it.
            pendente = true;
            return false;
        }
        if (const std::optional<QString> recusa = recusaCartao(t.comercioId, *d, valor)) {
            definirErro(motivo, *recusa);
            return false;
        }
        // A register closed since the request left (its operator gave up waiting for it) does
        // not undo what the customer paid: the approval waits, pending, for the register's next
        // session and is booked into it then.
        {
            QString lido;
            const std::optional<DadosCaixa> caixa = travarCaixa(db, t.caixaId, &lido);
            QString naoRecebe;
            if (!caixaRecebeLancamentos(caixa, lido, &naoRecebe)) {
                // The register's row out of reach (held by another station, unreadable) says
                // nothing either.
                pendente = !caixa && !lido.isEmpty();
                if (caixa && caixa->status == kStatusCaixaFechado) {
                    pendente = true;
                    definirErro(motivo, naoRecebe + QStringLiteral(" O pagamento aprovado fica pendente e entra no caixa "
                                                                   "quando ele for aberto de novo."));
                }
                else
                    definirErro(motivo, naoRecebe);
                return false;
            }
        }
        // Booked when it is concluded, at the server's time: in the period open then.
        return gravarLancamentos(db, {linha}, EmissaoLancamento::Agora, motivo);
    }, erro);
    // So does a row another station held for the whole wait: the payment stays pending, never
    // undone.
    if (adiar) *adiar = !gravou && (pendente || (erro && erroConflitoConcorrente(*erro)));
    return gravou;
}

namespace {
// The pending transaction of an approved answer to the request in flight.
TransacaoTEF transacaoDeResposta(const TransacaoTEF& enviada, const CamposTEF& r)
{
    TransacaoTEF t = enviada;
    t.cabecalho = QStringLiteral("CRT");
    t.valor = r.contem(QStringLiteral("003-000")) ? r.valorTotal() : arredondarDinheiro(enviada.valor);
    t.parcelas = r.parcelas();
    t.nsu = r.nsu();
    t.rede = r.rede();
    t.autorizacao = r.autorizacao();
    t.finalizacao = r.finalizacao();
    t.bandeira = funcaoTEFRetornarValorTag(QString::fromLatin1(r.texto()), QStringLiteral("040-000"));
    t.cnpjCredenciadora = funcaoTEFRetornarValorTag(QString::fromLatin1(r.texto()), QStringLiteral("719-000"));
    t.dataHora = r.dataHoraTransacao().isValid() ? r.dataHoraTransacao() : QDateTime::currentDateTime();
    return t;
}

// The answer of a request in flight into its record: approved, a pending transaction; refused,
// nothing; then the answer file and the record go. False when it could not be stored (both
// stay, and the answer is read again).
bool guardarRespostaEnviada(ClienteTEF& cliente, EventosTEF& eventos, const TransacaoTEF& enviada, const CamposTEF& r)
{
    if (r.aprovada()) {
        // Stored first, the answer removed after: a stop in between stores it again, with the
        // same entry id.
        if (!tefGuardarPendente(transacaoDeResposta(enviada, r))) return false;
        eventos.log(QStringLiteral("Recuperada: CRT ID: ") + enviada.chave + QStringLiteral(", NSU: ") + r.nsu());
    } else {
        eventos.log(QStringLiteral("Não aprovada: CRT ID: ") + enviada.chave);
    }
    cliente.removerResposta(enviada.chave);
    removerEnviada(enviada.chave);
    return true;
}
}

ServicoTEF::ServicoTEF(const ConfiguracaoTEF& c, EventosTEF& eventos)
    : m_cfg(c)
    , m_eventos(eventos)
    , m_cliente(c.pastaRequisicao, c.pastaResposta)
{
    m_cliente.respostaAguardada = [](const QString& id) { return enviadaExiste(id); };
    // Never this object's members: the service is handed around by value.
    EventosTEF& ev = m_eventos;
    m_cliente.recolherRespostaAguardada = [&ev](ClienteTEF& cliente, const CamposTEF& r) {
        for (const TransacaoTEF& enviada : tefLerEnviadas())
            if (enviada.chave == r.identificacao()) {
                guardarRespostaEnviada(cliente, ev, enviada, r);
                return;
            }
    };
}

CamposTEF ServicoTEF::requisicaoBase(const QString& cabecalho) const
{
    CamposTEF r = novoPedido(cabecalho);
    r.definir(QStringLiteral("716-000"), m_cfg.razaoSocial);
    r.definir(QStringLiteral("735-000"), m_cfg.nomeAplicacao);
    r.definir(QStringLiteral("736-000"), m_cfg.versaoAplicacao);
    r.definir(QStringLiteral("738-000"), m_cfg.registro);
    return r;
}

void ServicoTEF::ativar() { m_cliente.verificarAtivo(); }

int ServicoTEF::recuperarEnviadas()
{
    int esperando = 0;
    QSet<QString> guardadas;
    for (const TransacaoTEF& t : tefLerPendentes()) guardadas << t.chave;
    for (const TransacaoTEF& enviada : tefLerEnviadas()) {
        const std::optional<CamposTEF> r = m_cliente.respostaGuardada(enviada.chave);
        if (!r && guardadas.contains(enviada.chave)) {
            // Its approval was stored already (the program stopped before the record went).
            removerEnviada(enviada.chave);
            continue;
        }
        if (!r) {
            // Recorded but never handed to the client (the program stopped before the request
            // went, or with it still written aside): no answer can come, so it waits no more.
            // One that may have been handed over waits for its answer, whatever the folders
            // show: the client may have taken it without a trace yet, or acknowledged it and
            // the program stopped with the acknowledgement read.
            const bool naoEntregue = m_cliente.requisicaoNaoEntregue(enviada.chave) ||
                                     (!enviadaMarcada(enviada.chave, QStringLiteral("Entregue")) &&
                                      !enviadaMarcada(enviada.chave, QStringLiteral("Recebida")) &&
                                      !m_cliente.requisicaoComCliente(enviada.chave));
            if (naoEntregue) {
                m_eventos.log(QStringLiteral("Descartada: CRT ID: ") + enviada.chave +
                              QStringLiteral(" (a requisição não chegou ao gerenciador TEF)"));
                removerEnviada(enviada.chave);
                continue;
            }
            ++esperando;
            continue;
        }
        if (!guardarRespostaEnviada(m_cliente, m_eventos, enviada, *r)) ++esperando;
    }
    return esperando;
}

QList<TransacaoTEF> tefRequisicoesIncertas(const QString& comercioId)
{
    QList<TransacaoTEF> r;
    for (const TransacaoTEF& t : tefLerEnviadas())
        if ((comercioId.isEmpty() || t.comercioId == comercioId) && !enviadaMarcada(t.chave, QStringLiteral("Desistida")))
            r << t;
    return r;
}

bool tefDesistirRequisicao(const QString& chave)
{
    if (!enviadaExiste(chave)) return false;
    if (!gravarINIString(chave, QStringLiteral("Desistida"), QStringLiteral("1"), kArquivoEnviadasTEF)) return false;
    // Given up: other stations may charge the sale again.
    liberarCobrancaCartao(kCanalTEF, chave);
    return true;
}

int tefLiberarCobrancasSemRequisicao()
{
    // The record is written before the hold and goes after it: a hold of this station whose
    // request is neither awaited nor approved and unsettled has nobody left to end it.
    QStringList vivas;
    for (const TransacaoTEF& t : tefRequisicoesIncertas()) vivas << t.chave;
    for (const TransacaoTEF& t : tefLerPendentes()) vivas << t.chave;
    const std::optional<QList<CobrancaEmAndamento>> liberadas = liberarCobrancasSemDono(kCanalTEF, vivas);
    return liberadas ? int(liberadas->size()) : -1;
}

double tefEmCurso(const QString& comercioId)
{
    // Requests in flight the operator still waits for, and approvals stored whose entry is
    // not written yet.
    double r = 0;
    for (const TransacaoTEF& t : tefRequisicoesIncertas(comercioId)) r += t.valor;
    for (const TransacaoTEF& t : tefLerPendentes())
        if (t.cabecalho == QLatin1String("CRT") && t.comercioId == comercioId && !lancamentoExiste(t.lancamentoId).value_or(true))
            r += t.valor;
    return arredondarDinheiro(r);
}

std::optional<TransacaoTEF> ServicoTEF::solicitar(const PagamentoTEF& pagamento, int modalidade, double valor,
                                                  CamposTEF* resposta, QString* mensagem)
{
    recuperarEnviadas();
    CamposTEF req = requisicaoBase(QStringLiteral("CRT"));
    // What is already on its way by card for the sale on this station, read before this
    // request's own record counts in it.
    const double emCurso = tefEmCurso(pagamento.comercioId);
    // What the entry needs is on file before anything holds the sale, and before the request
    // leaves: the entry id is chosen now, so an answer stored twice still makes one entry, and
    // a stop anywhere after leaves the record this station's start reads (a request never
    // handed over is dropped there, and its hold with it; a hold with no record behind it is
    // released there too).
    TransacaoTEF enviada;
    enviada.chave = req.identificacao();
    enviada.cabecalho = QStringLiteral("CRT");
    enviada.comercioId = pagamento.comercioId;
    enviada.lancamentoId = novoId();
    enviada.modalidade = modalidade;
    enviada.caixaId = lerSessao(&TSessaoGlobal::caixaId);
    enviada.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    enviada.funcionarioId = lerSessao(&TSessaoGlobal::usuarioId);
    enviada.valor = arredondarDinheiro(valor);
    enviada.dataHora = QDateTime::currentDateTime(); // since when it may be approved
    if (!guardarEnviada(enviada))
        throw ErroTEF(QStringLiteral("Não foi possível guardar o pagamento em ") + kArquivoEnviadasTEF +
                      QStringLiteral("; nada foi enviado ao TEF."));
    // What the sale owes now, as it stands, less what is already on its way by card for it: the
    // amount offered when the window opened may be gone (a line removed by another station).
    // Held, in the same transaction, against another station's card charge of the sale until
    // this one is settled.
    CobrancaCartao cobranca;
    cobranca.comercioId = pagamento.comercioId;
    cobranca.canal = kCanalTEF;
    cobranca.identificacao = req.identificacao();
    cobranca.valor = arredondarDinheiro(valor);
    cobranca.caixaId = enviada.caixaId;
    if (const std::optional<QString> recusa = reservarCobrancaCartao(cobranca, emCurso, pagamento.restante())) {
        removerEnviada(enviada.chave);
        throw ErroTEF(*recusa + QStringLiteral(" Nada foi cobrado no cartão."));
    }
    req.definir(QStringLiteral("003-000"), QString::number(centavos(valor)));
    req.definir(QStringLiteral("004-000"), QStringLiteral("0"));
    tefCamposModalidade(req, modalidade);
    m_eventos.log(QStringLiteral("Enviando: CRT ID: ") + req.identificacao());
    CamposTEF r;
    try {
        r = m_cliente.requisitar(req, true, [&] { marcarRecebida(enviada.chave); },
                                 [&] { marcarEntregue(enviada.chave); });
    } catch (const ErroTEF& e) {
        // Never taken by the client: nothing to wait for. Taken and not answered yet: its
        // answer is read at the next payment or start.
        if (!e.recebida()) removerEnviada(enviada.chave);
        throw;
    }
    m_eventos.log(QStringLiteral("Resposta: CRT ID: ") + req.identificacao());
    if (resposta) *resposta = r;
    if (!r.aprovada()) {
        m_cliente.removerResposta(enviada.chave);
        removerEnviada(enviada.chave);
        if (mensagem)
            *mensagem = r.mensagemOperador().trimmed().isEmpty() ? QStringLiteral("Transação não aprovada.")
                                                                 : r.mensagemOperador().trimmed();
        return std::nullopt;
    }
    const TransacaoTEF t = transacaoDeResposta(enviada, r);
    if (!tefGuardarPendente(t)) {
        // Without its record the payment could be lost on the way: undo it at once.
        m_cliente.removerResposta(enviada.chave);
        removerEnviada(enviada.chave);
        if (!t.finalizacao.isEmpty()) {
            try {
                m_cliente.notificar(pedidoFinal(QStringLiteral("NCN"), t));
            } catch (const ErroTEF&) {
            }
        }
        throw ErroTEF(QStringLiteral("Não foi possível guardar a transação aprovada em ") + kArquivoPendentesTEF +
                      QStringLiteral("; ela foi desfeita."));
    }
    // Only now that the approval is on file.
    m_cliente.removerResposta(enviada.chave);
    removerEnviada(enviada.chave);
    return t;
}

void ServicoTEF::notificarFim(const TransacaoTEF& t, const QString& cabecalho)
{
    if (t.finalizacao.isEmpty()) return; // the client asks no confirmation for this one
    m_cliente.notificar(pedidoFinal(cabecalho, t));
}

bool ServicoTEF::concluir(const TransacaoTEF& t, QString* erro)
{
    if (t.cabecalho == QLatin1String("CRT")) {
        const std::optional<bool> gravado = lancamentoExiste(t.lancamentoId);
        if (!gravado) return definirErro(erro, QStringLiteral("Não foi possível ler os lançamentos; o pagamento ficará pendente."));
        if (!*gravado) {
            QString motivo;
            const std::optional<bool> venda = vendaExiste(t.comercioId);
            if (!venda) return definirErro(erro, QStringLiteral("Não foi possível ler a venda; o pagamento ficará pendente."));
            bool adiar = false;
            if (!*venda) motivo = QStringLiteral("a venda do pagamento não existe mais.");
            else if (!tefRegistrarLancamentos(t, &motivo, &adiar) && motivo.isEmpty()) motivo = QStringLiteral("erro desconhecido.");
            if (adiar)
                return definirErro(erro, QStringLiteral("Não foi possível conferir a venda do pagamento (") + motivo +
                                             QStringLiteral("); o pagamento ficará pendente."));
            if (!motivo.isEmpty()) {
                if (t.finalizacao.isEmpty())
                    return definirErro(erro, QStringLiteral("O pagamento foi aprovado, mas o lançamento não pôde ser gravado: ") +
                                                 motivo);
                try {
                    notificarFim(t, QStringLiteral("NCN"));
                } catch (const ErroTEF& e) {
                    return definirErro(erro, QStringLiteral("O lançamento do pagamento não pôde ser gravado (") + motivo +
                                                 QStringLiteral(") e a transação não pôde ser desfeita: ") + e.mensagem());
                }
                tefRemoverPendente(t.chave);
                m_eventos.log(QStringLiteral("Cancelada: CRT ID: ") + t.chave);
                m_eventos.log(QStringLiteral("- Rede: ") + t.rede + QStringLiteral(", NSU: ") + t.nsu);
                m_eventos.depoisCancelar(t);
                return definirErro(erro, QStringLiteral("O pagamento de %1 no cartão (NSU %2) da venda #%3 foi desfeito "
                                                        "porque o lançamento não pôde ser gravado: ")
                                                 .arg(floatParaMoeda(t.valor), t.nsu, t.comercioId.left(5).toUpper()) +
                                             motivo);
            }
            m_eventos.log(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
                          QStringLiteral(" - Pagamento de ") + floatParaMoeda(t.valor) + QStringLiteral(" | NSU:") + t.nsu +
                          QStringLiteral(" registrado no banco de dados."));
        }
    } else {
        m_eventos.log(QStringLiteral("TEFConfirmarTransacao! Operação: ") + t.cabecalho);
    }
    try {
        notificarFim(t, QStringLiteral("CNF"));
    } catch (const ErroTEF& e) {
        return definirErro(erro, QStringLiteral("A transação não pôde ser confirmada e ficará pendente: ") + e.mensagem());
    }
    tefRemoverPendente(t.chave);
    m_eventos.log(QStringLiteral("Confirmado: ") + t.cabecalho + QStringLiteral(" ID: ") + t.chave);
    m_eventos.log(QStringLiteral("- Rede: ") + t.rede + QStringLiteral(", NSU: ") + t.nsu + QStringLiteral(", Bandeira: ") +
                  t.bandeira + QStringLiteral(", CNPJCredenciadora: ") + t.cnpjCredenciadora);
    m_eventos.depoisConfirmar(t);
    return true;
}

int ServicoTEF::confirmarPendentes()
{
    recuperarEnviadas();
    tefLiberarCobrancasSemRequisicao();
    int restantes = 0;
    for (const TransacaoTEF& t : tefLerPendentes()) {
        QString erro;
        if (!concluir(t, &erro) && !erro.isEmpty()) {
            // Still on file: it is tried again next time. Gone: it was undone, and the operator
            // is told so now, whatever screen is open.
            bool fica = false;
            for (const TransacaoTEF& p : tefLerPendentes())
                if (p.chave == t.chave) fica = true;
            if (fica) {
                ++restantes;
                m_eventos.log(erro);
            } else {
                m_eventos.avisar(erro);
            }
        }
    }
    return restantes;
}

bool ServicoTEF::imprimirComprovantes(const CamposTEF& resposta, QString* erro)
{
    // The short customer copy, when asked for and given, is a copy of its own: the shop's is
    // then the full receipt.
    const bool reduzida = m_cfg.imprimirViaReduzida && resposta.temViaReduzida();
    bool vias = reduzida;
    for (const auto& c : resposta.lista())
        if (c.first.startsWith(QLatin1String("713-")) || c.first.startsWith(QLatin1String("715-"))) vias = true;
    const QList<int> copias = vias ? QList<int>{1, 2} : QList<int>{1};
    for (int via : copias) {
        const QStringList linhas = resposta.comprovante(via, reduzida);
        if (linhas.isEmpty()) continue;
        m_eventos.log(QStringLiteral("ACBrTEFD1ComandaECFImprimeVia: ") + QString::number(via));
        if (!m_eventos.imprimirVia(via, linhas, erro)) return false;
    }
    return true;
}

ResultadoTEF ServicoTEF::pagar(const PagamentoTEF& pagamento, int modalidade, double valor, QString* erro)
{
    CamposTEF resposta;
    QString mensagem;
    std::optional<TransacaoTEF> t;
    try {
        t = solicitar(pagamento, modalidade, valor, &resposta, &mensagem);
    } catch (const ErroTEF& e) {
        definirErro(erro, e.mensagem());
        return ResultadoTEF::Falhou;
    }
    if (!t) {
        m_eventos.mensagem(mensagem, QStringLiteral(" "));
        definirErro(erro, mensagem);
        return ResultadoTEF::Negado;
    }
    QString falha;
    if (m_cfg.confirmarAntesComprovantes) {
        const bool concluido = concluir(*t, &falha);
        QString erroImpressao;
        if (!imprimirComprovantes(resposta, &erroImpressao))
            falha += (falha.isEmpty() ? QString() : QStringLiteral("\n")) +
                     QStringLiteral("O comprovante não foi impresso: ") + erroImpressao;
        if (!falha.isEmpty()) definirErro(erro, falha);
        if (!concluido && !lancamentoExiste(t->lancamentoId).value_or(false)) return ResultadoTEF::Falhou;
        return ResultadoTEF::Aprovado;
    }
    // Receipts first: a payment whose receipt could not be printed is undone.
    if (!imprimirComprovantes(resposta, &falha)) {
        try {
            notificarFim(*t, QStringLiteral("NCN"));
            tefRemoverPendente(t->chave);
            m_eventos.depoisCancelar(*t);
            definirErro(erro, QStringLiteral("O comprovante não foi impresso e o pagamento foi desfeito: ") + falha);
        } catch (const ErroTEF& e) {
            definirErro(erro, QStringLiteral("O comprovante não foi impresso: ") + falha + QStringLiteral("\n") + e.mensagem());
        }
        return ResultadoTEF::Falhou;
    }
    const bool concluido = concluir(*t, &falha);
    if (!falha.isEmpty()) definirErro(erro, falha);
    if (!concluido && !lancamentoExiste(t->lancamentoId).value_or(false)) return ResultadoTEF::Falhou;
    return ResultadoTEF::Aprovado;
}

bool ServicoTEF::administrativo(QString* erro)
{
    if (!tefPodeAdministrar())
        return definirErro(erro, QStringLiteral("Você não tem permissão para usar o menu administrativo do TEF."));
    CamposTEF resposta;
    try {
        ativar();
        m_eventos.log(QStringLiteral("- btAdministrativoClick"));
        resposta = m_cliente.requisitar(requisicaoBase(QStringLiteral("ADM")));
    } catch (const ErroTEF& e) {
        return definirErro(erro, e.mensagem());
    }
    if (!resposta.aprovada()) {
        const QString m = resposta.mensagemOperador().trimmed();
        return definirErro(erro, m.isEmpty() ? QStringLiteral("Operação administrativa não concluída.") : m);
    }
    TransacaoTEF t;
    t.chave = resposta.identificacao();
    t.cabecalho = QStringLiteral("ADM");
    t.nsu = resposta.nsu();
    t.rede = resposta.rede();
    t.autorizacao = resposta.autorizacao();
    t.finalizacao = resposta.finalizacao();
    t.dataHora = resposta.dataHoraTransacao();
    QString falha;
    if (!t.finalizacao.isEmpty() && !tefGuardarPendente(t))
        return definirErro(erro, QStringLiteral("Não foi possível guardar a operação administrativa."));
    const bool impresso = imprimirComprovantes(resposta, &falha);
    if (!t.finalizacao.isEmpty()) {
        QString f;
        if (!concluir(t, &f)) falha += (falha.isEmpty() ? QString() : QStringLiteral("\n")) + f;
    }
    if (!impresso || !falha.isEmpty()) return definirErro(erro, falha);
    return true;
}
