/*
 * Takes an item into a sale document, either from the barcode box or from the item search. Both
 * ways fill a PedidoLinhaComercio with a new line id and pass it to abrirDialogoLinhaComercio(),
 * which hands it to a registered dialog or checks the quantity and stores the line itself. For a
 * scanned label the order matters: interpretarEntradaCodigo() decodes it and leaves its quantity
 * in the shared label record, and abrirDialogoLinhaComercio() then takes it from there.
 */
#include "sales/documento/entrada/windows/entradaItensComercio.h"

#include "core/data/statusComercio.h"
#include "core/erros.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "registers/itens/windows/uItensPesquisa.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/entrada/funcaoBuscarItemCodigo.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>

namespace {
// Desligada starts unticked but the user may tick it; Bloqueada is unticked and cannot be changed.
enum class Caixa { Ligada, Desligada, Bloqueada };

// The kind boxes of the item search by document type: products, ingredients, complements,
// services, assets.
struct TiposPesquisa
{
    Caixa produtos, insumos, complementos, servicos, patrimoniais;
};

// Which kinds of item the search offers for a document type. A type without a case of its own gets
// the sales set, where complements are locked out.
TiposPesquisa tiposPesquisa(int tipo)
{
    using C = Caixa;
    switch (tipo) {
    case kTipoComercioCompra:
    case kTipoComercioPedidoCompra:
    case kTipoComercioProducao:
        return {C::Ligada, C::Ligada, C::Ligada, C::Bloqueada, C::Desligada};
    case kTipoComercioConsumo:
        return {C::Ligada, C::Ligada, C::Desligada, C::Desligada, C::Desligada};
    default: // sales and quotes
        return {C::Ligada, C::Desligada, C::Bloqueada, C::Ligada, C::Desligada};
    }
}

void aplicar(QCheckBox* caixa, Caixa estado)
{
    // The search lives on between sales: a box locked for one type is free again for another.
    caixa->setEnabled(estado != Caixa::Bloqueada);
    caixa->setChecked(estado == Caixa::Ligada);
}
}

// True means the line was stored or the registered dialog took the request over. False means the
// user has already been told why not.
bool abrirDialogoLinhaComercio(QWidget* janela, const PedidoLinhaComercio& pedido, const QString& precoId,
                               const GravarLinhaComercio& gravar)
{
    // A registered dialog replaces everything below: precoId and gravar are not passed to it, and
    // the waiting label is left for it to take.
    if (const auto dialogo = ganchosVendas().abrirDialogoLinha.funcao()) {
        dialogo(janela, pedido);
        return true;
    }
    double quantidade = 0;
    // The label comes before the typed quantity, and taking it empties it: if a check below
    // refuses the line, the label has to be scanned again.
    const std::optional<LinhaEtiqueta> etiqueta = balancaEtiquetaConsumir();
    if (etiqueta) {
        quantidade = etiqueta->quantidade;
    } else if (const std::optional<double> digitada = quantidadeDigitada(pedido.quantidade)) {
        quantidade = *digitada;
    } else {
        mensagens().avisar(QStringLiteral("Quantidade inválida: ") + pedido.quantidade);
        return false;
    }
    // The test is on the rounded value, so an amount too small to survive the rounding is refused
    // instead of being stored as zero.
    if (arredondarQuantidade(quantidade) <= 0) {
        mensagens().avisar(QStringLiteral("Informe a quantidade"));
        return false;
    }
    if (quantidade > kQuantidadeMaximaLinha) {
        mensagens().avisar(
            QStringLiteral("Verifique se digitou a quantidade corretamente, a quantidade máxima é 999999 itens."));
        return false;
    }
    LinhaProdutoComercio linha;
    linha.id = pedido.id;
    linha.comercioId = pedido.comercioid;
    linha.itemId = pedido.itemid;
    linha.precoId = precoId;
    linha.barras = pedido.barras;
    linha.quantidade = quantidade;
    // The printed price goes along as the line's total. Recomputing it from the rounded weight
    // could differ by cents: 10.00 at 29.90 a kilo is 0.334 kg, which gives 9.99.
    if (etiqueta) linha.totalEtiqueta = etiqueta->total;
    QString erro;
    // An empty gravar means the default writer. Both fill erro, which the cases below show to the
    // user.
    switch (gravar ? gravar(linha, &erro) : comercioIncluirLinha(linha, &erro)) {
    case ResultadoLinha::Gravada:
        return true;
    // These are refusals with a text meant for the user, so it is shown as it stands. Falhou goes
    // on to the message with the technical detail.
    case ResultadoLinha::QuantidadeInvalida:
    case ResultadoLinha::ComercioFechado:
    case ResultadoLinha::NaoEncontrado:
    case ResultadoLinha::SemDireito:
        mensagens().avisar(erro);
        return false;
    case ResultadoLinha::Falhou:
        break;
    }
    avisarFalhaInclusaoItem(erro);
    return false;
}

void avisarFalhaInclusaoItem(const QString& erro)
{
    mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao incluir item \r\r") +
                                           QStringLiteral("Revise o cadastro do item, persistindo o problema, entre em "
                                                          "contato com o suporte"),
                                       erro));
}

// Handles Enter in the barcode box. True means an item was found and passed on, whatever became of
// the line; other keys and an empty box give false and change nothing.
bool itemBuscarPorCodigo(QWidget* janela, int tecla, const QString& comercioId, int comercioTipo, QLineEdit* edBarras,
                         bool incluirAutomaticamente, const GravarLinhaComercio& gravar,
                         const GravarLinhaPrecoComercio& gravarDialogo)
{
    if ((tecla != Qt::Key_Return && tecla != Qt::Key_Enter) || edBarras->text().isEmpty()) return false;
    const EntradaCodigo e = interpretarEntradaCodigo(edBarras->text(), incluirAutomaticamente);
    // The box keeps only the code: "3*789" becomes "789", and the 3 travels in e.quantidade.
    edBarras->setText(e.codigo);
    if (!e.erro.isEmpty()) {
        janela->setWindowTitle(e.erro);
        return false;
    }
    if (!e.item.encontrado()) {
        edBarras->setFocus();
        edBarras->setText(QStringLiteral("NÃO LOCALIZADO"));
        // The text is selected so that the next scan overwrites it.
        edBarras->selectAll();
        return false;
    }
    PedidoLinhaComercio p;
    p.id = novoId();
    p.comercioid = comercioId;
    p.comerciotipo = comercioTipo;
    p.itemid = e.item.itemId;
    p.barras = e.codigo;
    p.quantidade = e.quantidade;
    // When the dialog is to confirm by itself, its quantity is locked as well.
    p.quantidadeSomenteLeitura = e.confirmarSozinho;
    p.confirmarSozinho = e.confirmarSozinho;
    p.gravar = gravarDialogo;
    abrirDialogoLinhaComercio(janela, p, e.item.precoId, gravar);
    edBarras->clear();
    return true;
}

bool comercioAdicionarItem(QWidget* janela, const QString& comercioId, int comercioTipo, int comercioStatus,
                           const GravarLinhaComercio& gravar, const GravarLinhaPrecoComercio& gravarDialogo)
{
    // Checked before the search opens, so nobody picks an item that could not be added.
    if (comercioStatus != kStatusComercioAberto) {
        mensagens().avisar(QStringLiteral("Você só pode adicionar itens em uma negociação que esteja aberta!\r\r"
                                          "Você pode ir no Menu -> Opções -> Reabrir Negociação..."));
        return false;
    }
    const QString itemId =
        escolherNaPesquisa<TformItensPesquisa>(*formItensPesquisa(janela), [comercioTipo](TformItensPesquisa& pesquisa) {
            // Filters left from an earlier search are cleared before the boxes are set for this
            // document type.
            pesquisa.limparFiltros();
            const TiposPesquisa t = tiposPesquisa(comercioTipo);
            aplicar(pesquisa.CheckProdutos, t.produtos);
            aplicar(pesquisa.CheckInsumos, t.insumos);
            aplicar(pesquisa.CheckComplementos, t.complementos);
            aplicar(pesquisa.CheckServicos, t.servicos);
            aplicar(pesquisa.CheckItensPatrimoniais, t.patrimoniais);
            pesquisa.comerciotipo = comercioTipo;
        });
    // Nothing was chosen in the search, so there is no line to add.
    if (itemId.isEmpty()) return false;
    PedidoLinhaComercio p;
    p.id = novoId();
    p.comercioid = comercioId;
    p.comerciotipo = comercioTipo;
    p.itemid = itemId;
    p.gravar = gravarDialogo;
    // No price is known here, since the search gives only the item, so precoId goes empty.
    return abrirDialogoLinhaComercio(janela, p, QString(), gravar);
}
