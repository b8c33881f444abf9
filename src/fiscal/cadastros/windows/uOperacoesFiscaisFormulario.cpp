/*
 * Edits a fiscal operation: a block of main data above tabs for CFOP rules, rates, identification,
 * freight and additional texts. Most fields are declared with their column and handed to
 * montarCampos, so the page builders hold little logic of their own. The CFOP rules are separate
 * rows in "fiscalregrascfops", edited in their own modal window and read again after each change,
 * independently of the save button. Loading a record decides whether the rule buttons are shown
 * and refreshes the rule grid. Two further windows, for ICMS rules and rates by state, open from
 * the rates page.
 */
#include "fiscal/cadastros/windows/uOperacoesFiscaisFormulario.h"

#include "core/windows/base/posicoes/posicoesFormulario.h"

#include "core/access/tabelaPermissoes.h"
#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/uGradeConsulta.h"
#include "fiscal/cadastros/funcaoOperacoesFiscais.h"
#include "fiscal/cadastros/windows/uFiscalRegrasICMS.h"
#include "fiscal/cadastros/windows/uFiscalRegrasICMSEstados.h"
#include "fiscal/cadastros/windows/uOperacoesFiscaisRegra.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A caption that opens something when clicked.
class RotuloClicavel : public QLabel
{
public:
    // The action must not be empty, as it is called without a check. One that captures the window
    // is fine while the label is a child inside that window, since the label is destroyed with it.
    RotuloClicavel(const QString& texto, std::function<void()> acao, QWidget* pai)
        : QLabel(texto, pai)
        , m_acao(std::move(acao))
    {
        setCursor(Qt::PointingHandCursor);
        // Works on a copy of the label's current font, so that only the underline changes and the
        // size and family stay.
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Acts on release of the left button; other buttons do nothing.
        if (e->button() == Qt::LeftButton) m_acao();
    }

private:
    std::function<void()> m_acao;
};

// Turns the short {value, caption} pairs into the combo's {caption, value} order: {1, "Ativo"}
// becomes {"Ativo", 1}. The captions have accents in UTF-8, hence fromUtf8.
QList<OpcaoCombo> opcoes(std::initializer_list<std::pair<int, const char*>> l)
{
    QList<OpcaoCombo> r;
    for (const auto& [v, t] : l) r.append({QString::fromUtf8(t), v});
    return r;
}
}

TformOperacoesFiscaisFormulario::TformOperacoesFiscaisFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formOperacoesFiscaisFormulario"), QStringLiteral("fiscaloperacoes"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Operações Fiscais ::."));
    btnSalvar->setText(QStringLiteral("Salvar Operação"));

    auto* dados = new QGroupBox(QStringLiteral("Dados"), this);
    // The number in each pair is what the column stores, whatever the position on screen. "Saída"
    // comes first and stores 1, "Entrada" comes second and stores 0.
    montarCampos(dados, {
        {.rotulo = "Descrição da Operação", .coluna = "nome", .nome = "edNome"},
        {.rotulo = "Status", .coluna = "status", .tipo = TipoCampo::Radios, .opcoes = opcoes({{1, "Ativo"}, {2, "Inativo"}})},
        {.rotulo = "Operaçao de:", .coluna = "tipo", .tipo = TipoCampo::Radios, .opcoes = opcoes({{1, "Saída"}, {0, "Entrada"}})},
        {.rotulo = "NF-e", .coluna = "nfe", .nome = "ckNFe", .tipo = TipoCampo::Marcar},
        {.rotulo = "NFC-e", .coluna = "nfce", .nome = "ckNFCe", .tipo = TipoCampo::Marcar},
    });

    // Must exist before the montarAba methods run, because each of them uses it as the parent of
    // its page.
    abas = new QTabWidget(this);
    // aoMostrar selects index 0, so this page has to stay the first one added.
    abas->addTab(montarAbaRegras(), QStringLiteral("Regras"));
    abas->addTab(montarAbaAliquotas(), QStringLiteral("Alíquotas"));
    abas->addTab(montarAbaIdentificacao(), QStringLiteral("Identificação"));
    abas->addTab(montarAbaTransporte(), QStringLiteral("Transporte"));
    abas->addTab(montarAbaAdicionais(), QStringLiteral("Dados Adicionais"));
    auto* avancado = new QWidget(abas);
    memoAvancado = new QPlainTextEdit(avancado);
    (new QVBoxLayout(avancado))->addWidget(memoAvancado);
    abas->addTab(avancado, QStringLiteral("Parametrização Avançada"));

    // The rules' pages are taller than the smallest screen: they scroll, "Salvar" stays in view.
    auto* conteudo = new QWidget(this);
    auto* lc = new QVBoxLayout(conteudo);
    // The outer layout already has margins; without this the scrolled content would be indented
    // twice.
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(dados);
    lc->addWidget(abas, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(areaRolavel(conteudo, this), 1);
    layout->addWidget(barraBotoes());
}

// The CFOP rules of the operation: their grid and the buttons that change them.
QWidget* TformOperacoesFiscaisFormulario::montarAbaRegras()
{
    auto* regras = new QWidget(abas);
    auto* lr = new QVBoxLayout(regras);
    lr->addWidget(new QLabel(QStringLiteral("REGRAS DE CFOP DE ACORDO A OPERAÇÃO FISCAL (CSOSN)"), regras));
    auto* caixaBotoes = new QGroupBox(QStringLiteral("Alterar Regras CFOP"), regras);
    auto* lb = new QHBoxLayout(caixaBotoes);
    btnCadastrarRegra = new QPushButton(QStringLiteral("Cadastrar"), caixaBotoes);
    btnEditarRegra = new QPushButton(QStringLiteral("Editar"), caixaBotoes);
    btnExcluirRegra = new QPushButton(QStringLiteral("Excluir"), caixaBotoes);
    btnFecharRegras = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), caixaBotoes);
    for (QPushButton* b : {btnCadastrarRegra, btnEditarRegra, btnExcluirRegra, btnFecharRegras}) lb->addWidget(b);
    lb->addStretch(1);
    connect(btnCadastrarRegra, &QPushButton::clicked, this, &TformOperacoesFiscaisFormulario::cadastrarRegra);
    connect(btnEditarRegra, &QPushButton::clicked, this, &TformOperacoesFiscaisFormulario::editarRegra);
    connect(btnExcluirRegra, &QPushButton::clicked, this, &TformOperacoesFiscaisFormulario::excluirRegra);
    // Closes the whole form through cancelar, like leaving it without saving. It does not undo
    // rules already changed, which were written by their own window.
    connect(btnFecharRegras, &QPushButton::clicked, this, &TformOperacoesFiscaisFormulario::cancelar);
    lr->addWidget(caixaBotoes);
    GridRegras = new TGradeConsulta(QStringLiteral("GridRegras"), regras);
    // Each entry gives the query's column, the heading and the width. The first text must match a
    // column that consultaRegrasCFOP returns.
    GridRegras->definirColunas({
        {"origem", QStringLiteral("O"), 30},
        {"cfop", QStringLiteral("CFOP"), 70},
        {"csosn", QStringLiteral("CSOSN do Produto"), 120},
        {"csosnnovo", QStringLiteral("CSOSN Substituir:"), 120},
        {"cst", QStringLiteral("CST Produto"), 90},
        {"cstnovo", QStringLiteral("CST Substituir"), 90},
        {"internotexto", QStringLiteral("Destino"), 130, FormatoCampo::Texto},
    });
    // A double click takes the same path as "Editar", but it also works while that button is
    // hidden; editarRegra checks for this.
    connect(GridRegras, &QTableView::doubleClicked, this, &TformOperacoesFiscaisFormulario::editarRegra);
    lr->addWidget(GridRegras, 1);
    return regras;
}

// The default rates (a product's own rate comes first) and how the ICMS bases are set.
QWidget* TformOperacoesFiscaisFormulario::montarAbaAliquotas()
{
    auto* aliquotas = new QWidget(abas);
    auto* la = new QVBoxLayout(aliquotas);
    auto* padrao = new QGroupBox(QStringLiteral("Configuração das Alíquotas Padrão [A alíquota do produto tem prioridade ]"), aliquotas);
    // The form layout is kept so that the external rate and the button for rates by state can be
    // added below these fields.
    QFormLayout* fp = montarCampos(padrao, {
        {.rotulo = "Alíquota ICMS (%)", .coluna = "icmsaliquota", .formato = FormatoEdicao::Quantidade, .nome = "edICMS"},
        {.rotulo = "Alíquota ICMS-ST (%) ", .coluna = "icmsstaliquota", .formato = FormatoEdicao::Quantidade, .nome = "edICMSST"},
        {.rotulo = "PIS (%)", .coluna = "pisaliquota", .formato = FormatoEdicao::Quantidade, .nome = "edPIS"},
        {.rotulo = "COFINS (%)", .coluna = "cofinsaliquota", .formato = FormatoEdicao::Quantidade, .nome = "edCOFINS"},
        {.rotulo = "Alíquota do Crédito de ICMS", .coluna = "icmspcredsn", .formato = FormatoEdicao::Quantidade, .nome = "edCredito"},
        {.rotulo = "Tributado", .coluna = "tributada", .nome = "ckTributada", .tipo = TipoCampo::Marcar},
    });
    // This caption has to be a clickable widget and not plain text, so its row is put together by
    // hand from the label and a field made with criarCampo. A click opens the ICMS rules.
    lbAliquotaExterno = new RotuloClicavel(QStringLiteral("Alíquota ICMS Externo (%)"), [this] { abrirRegrasICMS(); }, padrao);
    lbAliquotaExterno->setObjectName(QStringLiteral("lbAliquotaExterno"));
    fp->addRow(lbAliquotaExterno, criarCampo(padrao, {.coluna = "icmsaliquotaexterno", .formato = FormatoEdicao::Quantidade,
                                                      .nome = "edICMSExterno"}));
    btnAliquotasUF = new QPushButton(QStringLiteral("Configurar Alíquotas por UF"), padrao);
    connect(btnAliquotasUF, &QPushButton::clicked, this, &TformOperacoesFiscaisFormulario::abrirAliquotasUF);
    fp->addRow(btnAliquotasUF);
    la->addWidget(padrao);
    // The two lists number the same methods differently, so a value must not be copied from one
    // column to the other. "Margem Valor Agregado" is 0 in "icmsmodbc" and 4 in "icmsmodbcst";
    // "Valor da operação" is 3 in the first and 6 in the second.
    montarCampos(aliquotas, {
        {.rotulo = "Modalidade de determinação da BC do ICMS", .coluna = "icmsmodbc", .tipo = TipoCampo::Radios,
         .opcoes = opcoes({{0, "0 = Margem Valor Agregado (%)."}, {1, "1 = Pauta (Valor)."},
                           {2, "2 = Preço Tabelado Máx. (valor)."}, {3, "3 = Valor da operação."}}),
         .umaOpcaoPorLinha = true},
        {.rotulo = "Modalidade de determinação da base de cálculo do ICMS ST da NF-e", .coluna = "icmsmodbcst",
         .tipo = TipoCampo::Radios,
         .opcoes = opcoes({{0, "0 = Preço tabelado ou máximo sugerido."}, {1, "1 = Lista Negativa (valor)."},
                           {2, "2 = Lista Positiva (valor)."}, {3, "3 = Lista Neutra (valor)."},
                           {4, "4 = Margem Valor Agregado (%)."}, {5, "5 = Pauta (valor)."}, {6, "6 = Valor da Operação."}}),
         .umaOpcaoPorLinha = true},
    });
    return aliquotas;
}

// How the invoice identifies the operation: presence, payment, purpose, destination.
QWidget* TformOperacoesFiscaisFormulario::montarAbaIdentificacao()
{
    auto* identificacao = new QWidget(abas);
    new QVBoxLayout(identificacao);
    // The stored codes are not positions. "indpres" jumps from 5 to 9, so its seventh option
    // stores 9, and "finnfe" starts at 1, so its first option stores 1. When an option is added,
    // its code has to be written out.
    montarCampos(identificacao, {
        {.rotulo = "Indicador de Presença (indPres)", .coluna = "indpres", .tipo = TipoCampo::Radios,
         .opcoes = opcoes({{0, "0=Não se aplica (por exemplo, Nota Fiscal complementar ou de ajuste);"},
                           {1, "1=Operação presencial;"},
                           {2, "2=Operação não presencial, pela Internet;"},
                           {3, "3=Operação não presencial, Tele atendimento;"},
                           {4, "4=NFC-e em operação com entrega a domicílio;"},
                           {5, "5=Operação presencial, fora do estabelecimento;"},
                           {9, "9=Operação não presencial, outros."}}),
         .umaOpcaoPorLinha = true},
        {.rotulo = "Forma de Pagamento (indPag)", .coluna = "indpag", .tipo = TipoCampo::Radios,
         .opcoes = opcoes({{0, "0 = Pagamento à vista."}, {1, "1 = Pagamento a prazo."}, {2, "2 = Outros."}})},
        {.rotulo = "Finalidade (indFinal)", .coluna = "indfinal", .tipo = TipoCampo::Radios,
         .opcoes = opcoes({{0, "0. Normal"}, {1, "1. Consumidor Final"}})},
        {.rotulo = "Finalidade (finNFe)", .coluna = "finnfe", .tipo = TipoCampo::Radios,
         .opcoes = opcoes({{1, "1. NF-e normal."}, {2, "2.  NF-e complementar."}, {3, "3. NF-e de ajuste."},
                           {4, "4. Devolução de mercadoria."}})},
        {.rotulo = "Identificador de Destino da Operação", .coluna = "iddest", .tipo = TipoCampo::Radios,
         .opcoes = opcoes({{0, "0. Automático: Interestadual se UF do Destinatário for diferente."},
                           {1, "1. Operação Estadual (dentro do mesmo estado)."},
                           {2, "2. Operação Interestadual (entre estados diferentes)."},
                           {3, "3. Operação com o Exterior (importação/exportação). "}}),
         .umaOpcaoPorLinha = true},
    });
    return identificacao;
}

// Who pays the freight.
QWidget* TformOperacoesFiscaisFormulario::montarAbaTransporte()
{
    auto* transporte = new QWidget(abas);
    new QVBoxLayout(transporte);
    // Here too the codes have a gap: the sixth option stores 9, not 5.
    montarCampos(transporte, {
        {.rotulo = "Modalidade do frete da NF-e (modFrete)", .coluna = "modfrete", .tipo = TipoCampo::Radios,
         .opcoes = opcoes({{0, "0. Contratação do Frete por conta do Remetente (CIF); "},
                           {1, "1. Contratação do Frete por conta do Destinatário (FOB);"},
                           {2, "2. Contratação do Frete por conta de Terceiros;"},
                           {3, "3. Transporte Próprio por conta do Remetente;"},
                           {4, "4. Transporte Próprio por conta do Destinatário;"},
                           {9, "9. Sem Ocorrência de Transporte."}}),
         .umaOpcaoPorLinha = true},
    });
    return transporte;
}

// The invoice's additional texts with their standard wordings, and the tax shares they quote.
QWidget* TformOperacoesFiscaisFormulario::montarAbaAdicionais()
{
    auto* adicionais = new QWidget(abas);
    auto* ld = new QVBoxLayout(adicionais);
    // The standard wording passed as dica is only a hint and is not put into the record by this
    // call. The button "Padrão Simples Nacional" does that, and for "infcpl" alone.
    montarCampos(adicionais, {
        {.rotulo = "Informações Complementares de Interesse do Contribuinte (infCpl)", .coluna = "infcpl", .nome = "memoInfCpl",
         .dica = textoPadraoSimplesNacional(), .tipo = TipoCampo::Memo},
        {.rotulo = "Informações Adicionais de Interesse do Fisco da NF-e (infAdFisco)", .coluna = "infadfisco",
         .nome = "memoInfAdFisco", .dica = textoPadraoSimplesNacional(), .tipo = TipoCampo::Memo},
    });
    // Lists the tags that can be typed in the texts above. They are shown here as plain text, and
    // this window does not replace them with amounts.
    ld->addWidget(new QLabel(QStringLiteral("Tags: [vCredICMSSN] [pCredSN] [tributofederalnacionaltotal] "
                                            "[tributofederalimportadototal]\n[tributoestadualtotal] [tributomunicipaltotal] "
                                            "[tributototal]"),
                             adicionais));
    montarCampos(adicionais, {
        {.rotulo = "Tributação Federal (Nacionais)", .coluna = "tributofederalnacional", .formato = FormatoEdicao::Quantidade},
        {.rotulo = "Tributação Federal (Importados)", .coluna = "tributofederalimportado", .formato = FormatoEdicao::Quantidade},
        {.rotulo = "Tribução Estadual", .coluna = "tributoestadual", .formato = FormatoEdicao::Quantidade},
        {.rotulo = "Tributação Municipal", .coluna = "tributomunicipal", .formato = FormatoEdicao::Quantidade},
    });
    auto* botoesPadrao = new QHBoxLayout;
    btnPadraoSimples = new QPushButton(QStringLiteral("Padrão Simples Nacional"), adicionais);
    btnPadraoTributos = new QPushButton(QStringLiteral("Padrão Tributos"), adicionais);
    // Replaces the whole of "infcpl", including what the user had typed. The text is set in the
    // record first, and exibirRegistro then brings it to the memo.
    connect(btnPadraoSimples, &QPushButton::clicked, this, [this] {
        registro().definir(QStringLiteral("infcpl"), textoPadraoSimplesNacional());
        exibirRegistro();
    });
    // Writes to the same column as the button before it, so the two wordings do not add up: the
    // last one clicked stays.
    connect(btnPadraoTributos, &QPushButton::clicked, this, [this] {
        registro().definir(QStringLiteral("infcpl"), textoPadraoTributos());
        exibirRegistro();
    });
    botoesPadrao->addWidget(btnPadraoSimples);
    botoesPadrao->addWidget(btnPadraoTributos);
    botoesPadrao->addStretch(1);
    ld->addLayout(botoesPadrao);
    return adicionais;
}


QVariantMap TformOperacoesFiscaisFormulario::valoresNovo() const { return valoresNovaOperacao(); }

QString TformOperacoesFiscaisFormulario::permissao() const { return textoPermissao(Permissao::CadastrarOperacoesFiscais); }

// The window opens on the rules page each time it is shown, whichever page was in front when it
// was last left.
bool TformOperacoesFiscaisFormulario::aoMostrar()
{
    abas->setCurrentIndex(0);
    return true;
}

void TformOperacoesFiscaisFormulario::aoCarregar()
{
    // Rules belong to a stored operation.
    const bool gravada = registro().estado() != RegistroBuffer::Estado::Inserindo;
    // Hidden while the operation is being inserted, since a rule needs the id of a stored
    // operation. btnFecharRegras is left out of the list because it only closes the form and is
    // useful in both cases.
    for (QPushButton* b : {btnCadastrarRegra, btnEditarRegra, btnExcluirRegra}) b->setVisible(gravada);
    // Runs for a new operation as well, so the grid is queried with the current id and does not go
    // on showing the rules of a record opened before.
    carregarRegras();
}

// manterId is the rule that should stay current after the reload. It is empty when a record is
// opened and after a deletion, when there is no row to go back to.
void TformOperacoesFiscaisFormulario::carregarRegras(const QString& manterId)
{
    QString erro;
    if (!GridRegras->recarregar(consultaRegrasCFOP(id), manterId, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar as regras."), erro));
}

bool TformOperacoesFiscaisFormulario::validar()
{
    const QString nome = registro().valor(QStringLiteral("nome")).toString();
    // Trimming serves the check only: a name made of spaces is refused, but the spaces around a
    // real name are stored as typed.
    if (nome.trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe o nome"));
        return false;
    }
    // A name that is too long is cut without a message. One character over kTamanhoNomeOperacao
    // loses just its last character; a name of exactly that length is left alone.
    if (nome.size() > kTamanhoNomeOperacao) registro().definir(QStringLiteral("nome"), nome.left(kTamanhoNomeOperacao));
    return true;
}

bool TformOperacoesFiscaisFormulario::aposGravar()
{
    mensagens().informar(QStringLiteral("Operação salva com sucesso"));
    return true;
}

// The new rule's id is made here, before the window opens, so the grid can go to that row
// afterwards. The result of exec is not looked at: after a cancel the grid is simply read again.
void TformOperacoesFiscaisFormulario::cadastrarRegra()
{
    TformOperacoesFiscaisRegra r(this);
    r.id = novoId();
    // Ties the rule to this operation and has to be set before exec, since the window is modal and
    // the call returns only when it closes.
    r.operacaoid = id;
    r.exec();
    carregarRegras(r.id);
}

void TformOperacoesFiscaisFormulario::editarRegra()
{
    // The double click reaches this method even when the button is hidden, so the button's
    // visibility is tested as well. This keeps editing closed for an operation not yet stored, and
    // an empty grid has no key to open.
    if (!GridRegras->temLinhas() || !btnEditarRegra->isVisible()) return;
    TformOperacoesFiscaisRegra r(this);
    r.id = GridRegras->chaveAtual();
    r.operacaoid = id;
    r.exec();
    carregarRegras(r.id);
}

void TformOperacoesFiscaisFormulario::excluirRegra()
{
    if (!GridRegras->temLinhas()) return;
    // Asks for the deletion permission, which is a different one from the permission this form
    // itself uses. The grid is read again only when excluirLinha reports success; otherwise the
    // rows shown stay as they are.
    if (excluirLinha(QStringLiteral("fiscalregrascfops"), GridRegras->chaveAtual(),
                     textoPermissao(Permissao::ExcluirOperacoesFiscais), QStringLiteral("Regra Fiscal"), 1, -1,
                     QStringLiteral("excluir")))
        carregarRegras();
}

// Opened modally from the clickable caption on the rates page. Nothing is read back afterwards:
// "icmsaliquotaexterno" is a field of the operation and does not change with those rules.
void TformOperacoesFiscaisFormulario::abrirRegrasICMS()
{
    TformFiscalRegrasICMS j(this);
    j.exec();
}

// Opening this window can already write, as it adds missing state rows when shown. The operation
// being edited is not touched.
void TformOperacoesFiscaisFormulario::abrirAliquotasUF()
{
    TformFiscalRegrasICMSEstados j(this);
    j.exec();
}
