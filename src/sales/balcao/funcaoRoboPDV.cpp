/*
 * Runs a self-service station where products are weighed or scanned and charged to a tab. Scale
 * readings enter by receberPeso and scanned codes by lerCodigo; both fill the cart and end in
 * verificarComanda, which calls fecharComanda once there is a tab and something to charge.
 * fecharComanda stores the cart through roboIncluirItens in one transaction and then starts the
 * timers that hold back the next customer. The timers also drive the spoken prompts and let the
 * scales be read again. empresaid must be set before iniciar, which takes the first automatic tab
 * number from it.
 */
#include "sales/balcao/funcaoRoboPDV.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "sales/documento/funcaoDocumentoVenda.h"

#include "core/access/funcaoSenha.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/settings/uCriptografia.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "devices/funcaoBalancaPesar.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/entrada/funcaoBuscarItemCodigo.h"
#include "sales/comandas/funcaoComandasAtendimento.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/impressao/funcaoImpressaoAutomaticaPedido.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace {
const QString kAguardando = QStringLiteral("Aguardando Leitor/Pesagem");
const QString kLeiaComanda = QStringLiteral("Leia o código de barras da Comanda");
// Milliseconds during which som drops other sounds, so that prompts don't talk over each other.
constexpr int kSilencioCurto = 6000, kSilencioMedio = 7000, kSilencioLongo = 8000;
constexpr int kLinhasSemAvisoComanda = 3; // from this many lines a product read plays no card prompt

void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

QString agora() { return localeBR().toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy HH:mm:ss")); }
QString kg(double peso) { return localeBR().toString(peso, 'f', 3); }

// Accepts only a whole number above zero: "12" passes, while blank, "12a", "0" and "-3" fail.
// numero is overwritten even on failure, so it counts only when the result is true.
bool numeroComanda(const QString& comanda, int* numero)
{
    bool ok = false;
    *numero = comanda.trimmed().toInt(&ok);
    return ok && *numero > 0;
}
}

QString mensagemLeituraBalanca(double valor)
{
    if (valor > 0) return QStringLiteral("Leitura OK !");
    switch (int(std::trunc(valor))) {
    case -10: return QStringLiteral("Sobrepeso !");
    case -2: return QStringLiteral("Peso Negativo !");
    case -1: return QStringLiteral("Peso Instavel !\nTente Nova Leitura");
    case 0: return QStringLiteral("TimeOut !\nColoque o produto sobre a Balança!");
    default: return {};
    }
}

// produto is reset first, so a failed search never leaves the previous product in place. False
// with nothing added to erro means an empty id or no matching row. somenteAtivo tests the status
// of the price, not of the item.
bool roboLerProduto(const QString& precoId, bool somenteAtivo, ProdutoEstacao* produto, QString* erro)
{
    *produto = {};
    if (precoId.isEmpty()) return false;
    QSqlQuery q(formBanco().Banco());
    if (!executarSQL(q,
                  QStringLiteral("SELECT p.\"id\", i.\"nome\", p.\"venda\" FROM \"itensprecos\" p JOIN \"itens\" i "
                                 "ON i.\"id\" = p.\"itemid\" WHERE p.\"id\" = ?") +
                      (somenteAtivo ? QStringLiteral(" AND p.\"status\" = 1") : QString()),
                  {precoId}, erro))
        return false;
    if (!q.next()) return false;
    *produto = {q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()};
    return true;
}

// Asked of the database when the station starts; after that fecharComanda counts on by itself.
int roboPrimeiraComandaAutomatica(const QString& empresaId) { return proximaComanda(formBanco().Banco(), empresaId); }

// An empty result can mean an invalid number, no open document or a failed query, and only the
// last one fills erro. That is why roboIncluirItens checks the number first and then looks at the
// error text.
QString roboComercioDaComanda(const QString& comanda, const QString& empresaId, QString* erro)
{
    int numero = 0;
    if (!numeroComanda(comanda, &numero)) return {};
    // The station has always added to whatever document is open on the tab.
    return comercioAbertoNaComanda(formBanco().Banco(), empresaId, numero, erro, true);
}

// Returns the id of the sale that received the lines, or empty with erro set. It either adds the
// whole cart or nothing, reusing the tab's open document when there is one.
QString roboIncluirItens(const QString& comanda, const QList<LinhaCarrinho>& linhas, QString* erro)
{
    int numero = 0;
    if (!numeroComanda(comanda, &numero)) {
        definirErro(erro, QStringLiteral("Erro Grave: Número da Comanda Não Informado!"));
        return {};
    }
    if (linhas.isEmpty()) {
        definirErro(erro, QStringLiteral("Nenhum item para registrar na comanda."));
        return {};
    }
    // The rounded quantity is tested because a tiny weight can be above zero and still round to
    // nothing. The whole cart is checked before the database is touched.
    for (const LinhaCarrinho& l : linhas)
        if (!std::isfinite(l.quantidade) || arredondarQuantidade(l.quantidade) <= 0) {
            definirErro(erro, QStringLiteral("Quantidade inválida do item ") + l.descricao + QLatin1Char('.'));
            return {};
        }
    // Read once, before the transaction, so a rerun works with the same company, property and
    // employee.
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    const QString imovel = lerSessao(&TSessaoGlobal::imovelId);
    const QString funcionario = lerSessao(&TSessaoGlobal::usuarioId);
    QSqlDatabase db = formBanco().Banco();
    QString motivo;
    QString comercioId = roboComercioDaComanda(comanda, empresa, &motivo);
    if (!motivo.isEmpty()) {
        definirErro(erro, QStringLiteral("34 # ") + motivo);
        return {};
    }
    // Keeps the result of the first lookup for reruns. A failed attempt may have left comercioId
    // pointing at a document that was rolled back, so each run starts again from this value.
    const QString existente = comercioId;
    // Another station holding a row the cart needs runs it again from the start.
    const bool gravou = Transacao{}.executar(db, [&](QSqlDatabase& t, QString* falha) {
        comercioId = existente;
        // One instant for the header and all the lines of this attempt.
        const QDateTime instante = agoraDoBanco();
        if (comercioId.isEmpty()) {
            AberturaDocumento a;
            a.origem = kOrigemDocumentoAutoAtendimento;
            a.identificacao = QStringLiteral("AUTO-ATENDIMENTO");
            a.comanda = numero;
            a.empresaId = empresa;
            a.imovelId = imovel;
            a.funcionarioId = funcionario;
            a.abertura = instante;
            // Another station may have opened the tab since it was looked at: the lines go there.
            QString jaAberta;
            comercioId = abrirDocumento(t, a, &motivo, &jaAberta);
            if (comercioId.isEmpty() && !jaAberta.isEmpty()) {
                comercioId = jaAberta;
                // The tab being open already is not a failure here, so the refusal text is dropped
                // before motivo is used again below.
                motivo.clear();
            }
            if (comercioId.isEmpty()) {
                *falha = QStringLiteral("80 # ") + motivo;
                return false;
            }
        }
        QList<LinhaDocumento> novas;
        // Name, cost and price come from the database at this moment, not from the cart's copy, so
        // a price changed since weighing is charged as it is now. A price that belongs to another
        // company fails the whole cart.
        for (const LinhaCarrinho& l : linhas) {
            QSqlQuery q(t);
            if (!executarSQL(q,
                          QStringLiteral("SELECT i.\"nome\", p.\"compra\", p.\"venda\" FROM \"itensprecos\" p JOIN \"itens\" i "
                                         "ON i.\"id\" = p.\"itemid\" WHERE p.\"id\" = ? AND i.\"empresaid\" = ?"),
                          {l.precoid, empresa}, &motivo)) {
                *falha = QStringLiteral("93 - ") + motivo;
                return false;
            }
            if (!q.next()) {
                *falha = QStringLiteral("93 - Produto não localizado nesta empresa: #") + l.precoid;
                return false;
            }
            ValoresLinhaComercio v;
            v.comercioId = comercioId;
            v.precoId = l.precoid;
            v.descricao = q.value(0).toString();
            v.quantidade = l.quantidade;
            v.compraUnitario = q.value(1).toDouble();
            v.vendaUnitario = q.value(2).toDouble();
            q.finish();
            // Carries the total printed on a scale label, when there was one, as incluirItemPesado
            // did for the cart line.
            v.totalEtiqueta = l.totalEtiqueta;
            // What the station weighs goes to the kitchen and the counter as requested.
            v.entrega = kEntregaSolicitado;
            v.funcionarioId = funcionario;
            v.inclusao = instante;
            v.outras = {{"animalid", QString()}, {"equipamentoid", QString()}, {"localid", QString()}, {"imovelid", imovel}};
            LinhaDocumento linha;
            linha.campos = montarLinhaComercio(t, v);
            // The station has always sold what it weighs as it is, without ingredient lines.
            linha.comInsumos = false;
            novas << linha;
        }
        OpcoesLinhasDocumento o;
        o.funcionarioId = funcionario;
        // The tab's totals go with the lines, in this transaction: another channel's order for
        // the tab adds to what is stored, so they may never be left behind.
        if (!adicionarLinhasDocumento(t, comercioId, novas, o, &motivo)) {
            *falha = QStringLiteral("186 # ") + motivo;
            return false;
        }
        return true;
    }, erro);
    // comercioId may hold an id from an attempt that was undone, so failure must return empty
    // instead.
    if (!gravou) return {};
    return comercioId;
}

// Two sources: the user whose id equals firebaseLocalUID is checked against the local settings
// file, and any other user against the hash on an active person row. An empty user, an empty
// password or a failed query gives false.
bool roboConferirSenhaSaida(const QString& senha)
{
    const QString usuario = lerSessao(&TSessaoGlobal::usuarioId);
    if (usuario.isEmpty() || senha.isEmpty()) return false;
    if (usuario == lerSessao(&TSessaoGlobal::firebaseLocalUID)) {
        const QString armazenada =
            lerINIString(QStringLiteral("Quorvel"), QStringLiteral("SenhaAdministrador"), kArquivoConfigLocal, {});
        const QString claro = armazenada.isEmpty() ? QString() : descriptografar(armazenada);
        // A stored value that decrypts to nothing, or comes out of descriptografar unchanged,
        // never matches.
        return !claro.isEmpty() && claro != armazenada && claro == senha;
    }
    QSqlQuery q(formBanco().Banco());
    if (!executarSQL(q, QStringLiteral("SELECT \"senha\" FROM \"pessoas\" WHERE \"id\" = ? AND \"status\" = 1"), {usuario},
                  nullptr) ||
        !q.next())
        return false;
    return conferirSenha(senha, q.value(0).toString());
}

// The four repeating timers each call a slot. The two single-shot ones have none: the code only
// asks whether they are still running. No timer starts here.
EstacaoAutoatendimento::EstacaoAutoatendimento(QObject* pai)
    : QObject(pai)
{
    TimerAcordaBalanca.setInterval(5000);
    TimerProdutoNaBalanca.setInterval(1000);
    TimerExigeLeituraComanda.setInterval(10000);
    TimerRetirarBalanca.setInterval(3000);
    TimerDelayNovaLeitura.setInterval(5000);
    TimerDelayNovaLeitura.setSingleShot(true);
    TempoDoSom.setSingleShot(true);
    connect(&TimerAcordaBalanca, &QTimer::timeout, this, &EstacaoAutoatendimento::rearmar);
    connect(&TimerProdutoNaBalanca, &QTimer::timeout, this, &EstacaoAutoatendimento::avisarProduto);
    connect(&TimerExigeLeituraComanda, &QTimer::timeout, this, &EstacaoAutoatendimento::exigirComanda);
    connect(&TimerRetirarBalanca, &QTimer::timeout, this, &EstacaoAutoatendimento::verificarRetirada);
    // A default that can be replaced from outside, like the other callables of the station;
    // imprimir tests it before calling.
    imprimirPedido = [](const QString& id) { impressaoAutomaticaPedido(id); };
}

void EstacaoAutoatendimento::status(const QString& texto)
{
    m_status = texto;
    emit statusMudou(texto);
}

void EstacaoAutoatendimento::log(const QString& linha) { emit registro(linha); }

void EstacaoAutoatendimento::som(const QString& nome, int silencioMs, bool tocaNoSilencio)
{
    // A sound that falls within the silence is dropped, not queued, unless tocaNoSilencio is set.
    // A silencioMs of 0 plays without starting or extending the silence.
    if (TempoDoSom.isActive() && !tocaNoSilencio) return;
    if (silencioMs > 0) TempoDoSom.start(silencioMs);
    if (tocarSom) tocarSom(nome);
}

void EstacaoAutoatendimento::iniciar()
{
    comanda.clear();
    comandaautomatica = roboPrimeiraComandaAutomatica(empresaid);
    emit totalMudou(QStringLiteral("Total ") + floatParaMoeda(0), false);
    status(kAguardando);
}

void EstacaoAutoatendimento::recalcular()
{
    // Summed again from zero each time, so it can be called after any change to the cart,
    // including clearing it.
    total = 0;
    for (const LinhaCarrinho& l : carrinho) total += l.valortotal;
    total = arredondarDinheiro(total);
    emit carrinhoMudou();
}

void EstacaoAutoatendimento::incluirItemPesado(const ProdutoEstacao& p, double quantidade,
                                               const std::optional<double>& totalEtiqueta)
{
    // Rounded once, so that the quantity kept in the line is the one its total was calculated
    // from.
    const double qtd = arredondarQuantidade(quantidade);
    carrinho.append({novoId(), p.precoid, qtd, p.descricao, p.valor,
                     calcularTotaisLinha(qtd, 0, p.valor, totalEtiqueta).vendatotal, totalEtiqueta});
}

void EstacaoAutoatendimento::receberPeso(int balanca, const LeituraBalanca& leitura, int modelo)
{
    // Until verificarRetirada sees the scale free, readings are ignored; otherwise the plate just
    // charged would go to the next customer.
    if (TimerRetirarBalanca.isActive()) {
        status(QStringLiteral("Retire o produto da balança..."));
        return;
    }
    roboLerPeso(balanca, leitura, modelo);
    // Called whatever the reading brought, because the tab may be automatic or already known, and
    // then the cart closes at once.
    verificarComanda();
    TimerProdutoNaBalanca.stop();
}

void EstacaoAutoatendimento::roboLerPeso(int balanca, const LeituraBalanca& leitura, int modelo)
{
    const double lido = valorLeituraBalanca(leitura);
    log(agora() + QStringLiteral(" peso lido ") + kg(lido) + QStringLiteral(", validando..."));
    // Without a scale model the reading is only logged.
    if (modelo <= 0) return;
    log(agora() + QStringLiteral(" peso lido, validações OK..."));
    const ProdutoEstacao& produto = balanca == 2 ? balanca2 : balanca1;
    bool& lidoNaBalanca = balanca == 2 ? pesoLido2 : pesoLido1;
    // The flag keeps a product that stays on the scale from being added at every reading. rearmar
    // clears it.
    if (!produto.definido() || lidoNaBalanca) return;

    // Stays 0 unless the reading is a finite weight, so error codes follow the same path as an
    // empty scale.
    double peso = 0;
    if (leitura.tipo == LeituraBalanca::Tipo::Peso && std::isfinite(leitura.peso))
        peso = leitura.peso;
    else
        log(QStringLiteral("Bal") + mensagemLeituraBalanca(lido).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // Anything under the minimum, negative weights included, counts as an empty scale. Only
    // positive ones are logged as ignored.
    if (peso < kPesoMinimoBalanca) {
        if (peso > 0) log(agora() + QStringLiteral(" menor que 25g ignorado...") + kg(peso));
        peso = 0;
    }
    // Compared after rounding, with the last weight that entered the cart. Closing a tab doesn't
    // reset ultimopeso, so the next customer with an equal weight counts as repeated too.
    const bool repetido = peso > 0 && arredondarQuantidade(peso) == arredondarQuantidade(ultimopeso);
    if (repetido && opcoes.bloquearPesosIguais) {
        status(QStringLiteral("Peso Repetido, retire o produto da balança, coloque outro peso..."));
        som(QStringLiteral("retirabalanca"), kSilencioLongo, false);
        return;
    }
    // When the card must come first, the weight stays out of the cart and only a preview is shown:
    // 0,350 kg at 40,00 displays 14,00. The customer reads the card and the product is then
    // weighed again.
    if (opcoes.ordem == kOrdemComandaPrimeiro && comanda.trimmed().isEmpty() && !opcoes.comandaAutomatica) {
        if (peso > 0 && !repetido) {
            status(QStringLiteral("Faça a leitura do código de barras da comanda..."));
            som(QStringLiteral("comandaleitor"), kSilencioCurto, false);
            emit totalMudou(QStringLiteral("Peso: ") + kg(peso) + QStringLiteral(" KG | Valor: ") +
                                floatParaMoeda(arredondarDinheiro(produto.valor * arredondarQuantidade(peso))),
                            true);
        }
        return;
    }
    if (peso <= 0) return;
    if (opcoes.limitarUmProduto && !carrinho.isEmpty()) {
        if (!repetido) som(QStringLiteral("comandaleitor"), kSilencioCurto, false);
        return;
    }
    incluirItemPesado(produto, peso);
    TimerExigeLeituraComanda.start();
    recalcular();
    // Refers to pesoLido1 or pesoLido2, and is set only once the product is in the cart; the early
    // returns above leave the scale free to be read again.
    lidoNaBalanca = true;
    // Tests the line just added: with livre at 60,00, a plate of 64,00 calls imprimirLivre, while
    // one of exactly 60,00 doesn't. Whether the line is swapped is decided there.
    if (opcoes.pesoLivreAutomatico && livre.definido() && livre.valor > 0 && carrinho.last().valortotal > livre.valor)
        imprimirLivre();
    ultimopeso = peso;
    // An automatic tab is filled in by verificarComanda right after this, so asking for a card
    // would be wrong.
    if (comanda.trimmed().isEmpty() && opcoes.comandaAutomatica) return;
    // Plays the card prompt once per cart; closing or forgetting the cart allows it again.
    if (!msgComandaLeitor) {
        if (!TimerExigeLeituraComanda.isActive()) TimerExigeLeituraComanda.start();
        som(QStringLiteral("comandaleitor"), kSilencioCurto, false);
        msgComandaLeitor = true;
    }
}

// The one gate to closing: it needs both a tab and a line, whichever arrives last. In automatic
// mode the counter overwrites any tab number read from a card.
void EstacaoAutoatendimento::verificarComanda()
{
    if (opcoes.comandaAutomatica) comanda = QString::number(comandaautomatica);
    if (comanda.trimmed().isEmpty()) return;
    TimerExigeLeituraComanda.stop();
    if (!carrinho.isEmpty()) fecharComanda();
}

void EstacaoAutoatendimento::fecharComanda()
{
    QString erro;
    const QString comercioId = roboIncluirItens(comanda, carrinho, &erro);
    // On failure the cart is thrown away but the automatic counter and ultimaComanda stay as they
    // were, so the same tab can be tried again.
    if (comercioId.isEmpty()) {
        // Nothing was written: the customer goes to the counter rather than leave with a wrong tab.
        log(agora() + QStringLiteral(" - Comanda ") + comanda + QStringLiteral(" não registrada: ") + erro);
        carrinho.clear();
        recalcular();
        comanda.clear();
        msgComandaLeitor = false;
        emit focarCodigo();
        emit totalMudou(QStringLiteral("*"), false);
        status(QStringLiteral("Não foi possível registrar o pedido. Por favor, chame um atendente."));
        return;
    }
    carrinho.clear();
    emit carrinhoMudou();
    // Advances only after a stored cart, without asking the database again.
    ++comandaautomatica;
    // Five seconds later rearmar clears the flags of both scales.
    TimerAcordaBalanca.start();
    emit focarCodigo();
    msgComandaLeitor = false;
    status(kAguardando);
    som(QStringLiteral("obrigado"), kSilencioCurto, true);
    if (opcoes.imprimirComanda) imprimir(comercioId);
    // Must be taken before comanda is cleared; lerCodigo compares the next card with it.
    ultimaComanda = comanda;
    comanda.clear();
    // Blocks weights and codes until the scale is free. The five-second delay started next holds
    // back codes only, and gives the customer a message instead of silence.
    TimerRetirarBalanca.start();
    TimerDelayNovaLeitura.start();
    recalcular();
    emit totalMudou(QStringLiteral("*"), false);
}

void EstacaoAutoatendimento::imprimir(const QString& comercioId)
{
    // One ticket or the other, never both. Each printing callable may be unset, and then nothing
    // is printed.
    if (opcoes.impressao == kImpressaoPesoValor) {
        if (imprimirCupom) imprimirCupom(comercioId);
        return;
    }
    // Only the tab just closed: other open sales print their own tickets from their own windows.
    log(agora() + QStringLiteral(" - Acionando a impressão do pedido #") + comercioId);
    if (imprimirPedido) imprimirPedido(comercioId);
}

// A code is tried in order as a scale label, a product and a tab card. A barcode registered both
// for a product and for a card is therefore taken as the product.
void EstacaoAutoatendimento::lerCodigo(const QString& lido)
{
    if (TimerRetirarBalanca.isActive()) return;
    if (TimerDelayNovaLeitura.isActive()) {
        status(QStringLiteral("Leia novamente em alguns segundos..."));
        return;
    }
    const QString codigo = lido.trimmed();
    if (codigo.isEmpty()) return;

    EtiquetaBalanca& etiqueta = etiquetaBalanca();
    QString precoEtiqueta;
    try {
        balancaEtiquetaInterpretar(codigo);
        if (etiqueta.etiquetaLida) precoEtiqueta = balancaEtiquetaBuscarPreco(etiqueta.etiquetaCodigo);
    } catch (...) {
        // A code that can't be interpreted as a label isn't an error: the search goes on with it
        // as a plain barcode.
        etiqueta.etiquetaLida = false;
    }
    QSqlQuery q(formBanco().Banco());
    QString erro;
    if (!executarSQL(q,
                  QStringLiteral("SELECT p.\"id\", i.\"nome\", p.\"venda\" FROM \"itens\" i JOIN \"itensprecos\" p ON "
                                 "p.\"itemid\" = i.\"id\" WHERE i.\"status\" = 1 AND p.\"status\" = 1 AND i.\"empresaid\" = ? "
                                 "AND (i.\"barras\" = ? OR p.\"barras\" = ? OR p.\"id\" = ?)"),
                  {empresaid, codigo, codigo, precoEtiqueta}, &erro)) {
        log(agora() + QStringLiteral(" - ") + erro);
        return;
    }
    if (q.next()) {
        const ProdutoEstacao produto{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()};
        q.finish();
        // With the one-product limit a second product isn't added; the customer is asked for the
        // card.
        if (opcoes.limitarUmProduto && !carrinho.isEmpty()) {
            som(QStringLiteral("comandaleitor"), 0, true);
            status(kLeiaComanda);
            return;
        }
        const LinhaEtiqueta lida = balancaEtiquetaConsumirOuUma();
        incluirItemPesado(produto, lida.quantidade, lida.total);
        TimerExigeLeituraComanda.start();
        recalcular();
        // The size already includes the new line, so the first and second products play the prompt
        // and the third stays silent.
        if (carrinho.size() < kLinhasSemAvisoComanda && !opcoes.comandaAutomatica)
            som(QStringLiteral("comandaleitor"), kSilencioMedio, true);
        verificarComanda();
        return;
    }
    // Releases the product search before the same query object is used for the cards.
    q.finish();
    if (!executarSQL(q,
                  QStringLiteral("SELECT \"numero\" FROM \"comandas\" WHERE \"status\" = 1 AND \"empresaid\" = ? AND "
                                 "\"barras\" = ?"),
                  {empresaid, codigo}, &erro)) {
        log(agora() + QStringLiteral(" - ") + erro);
        return;
    }
    if (!q.next()) {
        status(QStringLiteral("*** CÓDIGO: ") + codigo + QStringLiteral(" NÃO CADASTRADO ***"));
        verificarComanda();
        return;
    }
    const QString numero = q.value(0).toString();
    // When weighing comes first, a card read with an empty cart is not kept and must be read again
    // after the product.
    if (opcoes.ordem == kOrdemPesoPrimeiro && carrinho.isEmpty()) {
        status(QStringLiteral("Coloque primeiro o produto na balança."));
        som(QStringLiteral("primeirobalanca"), kSilencioMedio, true);
        return;
    }
    // Only the last closed tab is remembered: with 12 just closed, 12 is refused, but it is
    // accepted again after 15.
    if (numero == ultimaComanda && opcoes.bloquearComandaRepetida) {
        status(QStringLiteral("O registro comanda #") + numero + QStringLiteral(" já foi feito!"));
        return;
    }
    comanda = numero;
    status(QStringLiteral("Comanda: ") + numero);
    // Started in case the cart is empty, so that avisarProduto asks for the product. With lines in
    // the cart, verificarComanda closes the tab straight away.
    TimerProdutoNaBalanca.start();
    verificarComanda();
}

void EstacaoAutoatendimento::imprimirLivre()
{
    if (!livre.definido()) {
        status(QStringLiteral("Produto Livre Não Cadastrado"));
        return;
    }
    // With the option off, nothing changes, even when the weighed line costs more than livre.
    if (!opcoes.trocarPesoPorLivre) return;
    for (LinhaCarrinho& l : carrinho)
        if (balanca1.definido() && l.precoid == balanca1.precoid) {
            // Swaps the first line of scale 1's product for one unit of livre, keeping the line's
            // id and dropping any label total. It returns without closing the tab; on a reading,
            // receberPeso does that next.
            l = {l.id, livre.precoid, 1, livre.descricao, livre.valor, livre.valor, std::nullopt};
            TimerExigeLeituraComanda.start();
            recalcular();
            return;
        }
    if (opcoes.limitarUmProduto && !carrinho.isEmpty()) {
        som(QStringLiteral("comandaleitor"), 0, true);
        emit focarCodigo();
        status(kLeiaComanda);
        return;
    }
    // No line to swap, so livre goes in as a product of its own and the tab may close here.
    incluirItemPesado(livre, 1);
    TimerExigeLeituraComanda.start();
    recalcular();
    if (!opcoes.comandaAutomatica) som(QStringLiteral("comandaleitor"), 0, true);
    verificarComanda();
    emit focarCodigo();
}

// Drops the cart and tab without storing anything. The automatic counter, ultimaComanda and
// ultimopeso are left alone.
void EstacaoAutoatendimento::esquecer()
{
    comanda.clear();
    carrinho.clear();
    msgComandaLeitor = false;
    TimerExigeLeituraComanda.stop();
    TimerProdutoNaBalanca.stop();
    recalcular();
    emit totalMudou(QStringLiteral("*"), false);
    status(kAguardando);
}

// The timer repeats, so once a tab has been closed the flags are cleared every five seconds. From
// then on a product left on the scale is caught only by the repeated-weight test.
void EstacaoAutoatendimento::rearmar()
{
    pesoLido1 = false;
    pesoLido2 = false;
    log(agora() + QStringLiteral(" - Monitorando novamente a balança"));
}

void EstacaoAutoatendimento::verificarRetirada()
{
    const LeituraBalanca l = lerBalanca1 ? lerBalanca1() : LeituraBalanca{};
    // While there is weight the timer keeps running and this check repeats every three seconds.
    if (l.tipo == LeituraBalanca::Tipo::Peso && l.peso > 0) {
        status(QStringLiteral("Último Peso: ") + kg(l.peso) + QStringLiteral("kg"));
        som(QStringLiteral("retirabalanca"), kSilencioLongo, false);
        return;
    }
    // Anything but a positive weight ends the wait, error readings included, so a scale that stops
    // answering doesn't hold the station.
    TimerRetirarBalanca.stop();
    if (l.tipo == LeituraBalanca::Tipo::Peso)
        status(QStringLiteral("Balança Liberada: ") + kAguardando);
    else
        status(mensagemLeituraBalanca(valorLeituraBalanca(l)).replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

void EstacaoAutoatendimento::avisarProduto()
{
    if (!carrinho.isEmpty() || comanda.trimmed().isEmpty()) return;
    // Stopped before prompting, so each card read leads to one request for the product rather than
    // one a second.
    TimerProdutoNaBalanca.stop();
    const bool comCodigo = opcoes.permitirDigitarCodigo;
    status(comCodigo ? QStringLiteral("Coloque o produto da balança ou leia o código de barras do produto...")
                     : QStringLiteral("Coloque o produto da balança..."));
    som(comCodigo ? QStringLiteral("produtonabalancabarras") : QStringLiteral("produtonabalanca"), kSilencioMedio, false);
}

void EstacaoAutoatendimento::exigirComanda()
{
    // Asks only under the one-product limit, since otherwise the customer may still be adding
    // products. The timer keeps running, so the request returns every ten seconds until a tab is
    // known.
    if (!comanda.trimmed().isEmpty() || carrinho.isEmpty() || !opcoes.limitarUmProduto) return;
    som(QStringLiteral("comandaleitor"), 0, false);
    emit focarCodigo();
    status(kLeiaComanda);
}
