/*
 * Lists entry templates and turns a chosen one into a preset form for a new entry. Templates live
 * in the same table as the entries, "lancamentos", and their form stores operation codes shifted
 * by kDeslocamentoModelo. The list builds its query from the session's company, the operation
 * radio and the notes box. Using a template copies the current row into a map, passes it through
 * predefinicoesDoModelo into the entry form, then refreshes and closes the list. The template form
 * has its own path: defaults for a new record, suggestions on load, then validation and
 * upper-casing before the save.
 */
#include "finance/lancamentos/windows/uLancamentosModelos.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoConfiguracoes.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/comandos/escolherRegistrada.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosModelos.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString escolherEmpresa(QWidget* pai)
{
    return escolherNaPesquisa<TformEmpresasPesquisa>(pai, [](TformEmpresasPesquisa& p) { p.modoTroca = 1; });
}

// The filter's options in the list's order, by the entry's code.
const std::pair<const char*, int> kOpcoesFiltro[] = {{"Crédito", kOperacaoCredito},
                                                      {"Débito", kOperacaoDebito},
                                                      {"Transferência", kOperacaoTransferencia},
                                                      {"Contas a Pagar", kOperacaoPagar},
                                                      {"Contas a Receber", kOperacaoReceber}};
}

// Builds the filter panel on top of the base search window and redirects some of the base's
// buttons. The rights set here come from the template permissions, not from those of ordinary
// entries.
TformLancamentosModelos::TformLancamentosModelos(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formLancamentosModelos"), pai)
{
    resize(900, 550);
    tabela = QStringLiteral("lancamentos");
    rotuloRegistro = QStringLiteral("Lançamento");
    direitos.pesquisar = textoPermissao(Permissao::ConsultarModelosLancamentos);
    direitos.cadastrar = textoPermissao(Permissao::CadastrarModelosLancamentos);
    direitos.excluir = textoPermissao(Permissao::ExcluirModelosLancamentos);

    auto* nota = new QLabel(QStringLiteral("Use o \"Modelo de Lançamentos\" para deixar pré-cadastrado lançamentos que "
                                           "precisa fazer sempre, mudando apenas valores ou Data de Emissão. Exemplos de "
                                           "lançamentos que podem ser cadastrados aqui: ENERGIA, ABASTECIMENTOS, "
                                           "PAGAMENTOS, ETC."),
                            painelFiltros());
    nota->setWordWrap(true);
    edEmpresa = new CampoPesquisa({.escolher = escolherEmpresa, .tabela = "empresas"}, painelFiltros());
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    // The chosen company is not read from this box: consulta() takes the company from the session
    // and writes it back into the box, so the box shows the session's company after each query.
    connect(edEmpresa, &CampoPesquisa::idEscolhido, this, [this] { filtrar(); });
    auto* operacoes = new QGroupBox(QStringLiteral("Operação"), painelFiltros());
    auto* lo = new QHBoxLayout(operacoes);
    grupoOperacao = new QButtonGroup(this);
    // The button's id is its position in kOpcoesFiltro, which consulta() uses to find the code
    // again. Button 3, for example, is "Contas a Pagar" and leads to kOperacaoPagar. Reordering
    // the table is therefore harmless, but ids given in another order would filter by the wrong
    // operation.
    int n = 0;
    for (const auto& [rotulo, op] : kOpcoesFiltro) {
        auto* r = new QRadioButton(QString::fromUtf8(rotulo), operacoes);
        r->setObjectName(QStringLiteral("rbOperacao%1").arg(n));
        grupoOperacao->addButton(r, n++);
        lo->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { filtrar(); });
    }
    edObservacoes = new QLineEdit(painelFiltros());
    edObservacoes->setObjectName(QStringLiteral("edObservacoes"));
    edObservacoes->setPlaceholderText(QStringLiteral("OBSERVAÇÕES"));
    connect(edObservacoes, &QLineEdit::returnPressed, this, [this] { filtrar(); });
    auto* btnPesquisar = new QPushButton(QStringLiteral("Pesquisar..."), painelFiltros());
    // Without this, Enter pressed in the notes box could also press this button, as push buttons
    // in a dialog are auto-default, and the filter would run twice.
    btnPesquisar->setAutoDefault(false);
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { filtrar(); });
    auto* coluna = new QVBoxLayout;
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Empresa"), painelFiltros()));
    linha->addWidget(edEmpresa, 1);
    linha->addWidget(operacoes);
    linha->addWidget(edObservacoes, 1);
    linha->addWidget(btnPesquisar);
    coluna->addWidget(nota);
    coluna->addLayout(linha);
    layoutFiltros()->addLayout(coluna, 1);

    btnEditar->setText(QStringLiteral("Editar"));
    // "Selecionar" and the double click use the template; "Editar" changes it.
    disconnect(btnSelecionar, &QPushButton::clicked, this, nullptr);
    // The connections from this signal to the window were dropped just above; had they stayed, one
    // click would run the earlier handler as well as usarModelo().
    connect(btnSelecionar, &QPushButton::clicked, this, [this] { usarModelo(); });
    disconnect(grade(), &QAbstractItemView::doubleClicked, this, nullptr);
    connect(grade(), &QAbstractItemView::doubleClicked, this, [this] { usarModelo(); });

    grade()->definirColunas({
        {"operacao", QStringLiteral("Operação"), 70},
        {"categoria", QStringLiteral("Categoria"), 150},
        {"valor", QStringLiteral("Valor"), 90, FormatoCampo::Moeda},
        {"comissao", QStringLiteral("Comissão"), 80, FormatoCampo::Moeda},
        {"formadepagamento", QStringLiteral("Pagamento"), 110},
        {"pessoanome", QStringLiteral("Pessoa"), 160},
        {"descricao", QStringLiteral("Descrição"), 250},
    });
    atalho(Qt::Key_Escape, [this] { reject(); });
}

// Runs for each query, so the title and the company box follow a change of company in the session.
// The radio's code is passed unshifted, although the templates are saved with kDeslocamentoModelo
// added.
ConsultaSQL TformLancamentosModelos::consulta()
{
    const QString nome = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(QStringLiteral(".:: ") + nome + QStringLiteral(": Controle Financeiro - Modelos de Lançamentos ::."));
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    edEmpresa->definirId(empresa);
    // With no radio checked, checkedId() gives -1 and the optional stays empty, which is how "no
    // operation chosen" reaches the query. A plain int could not tell that apart from a real code.
    std::optional<int> operacao;
    if (const int i = grupoOperacao->checkedId(); i >= 0) operacao = kOpcoesFiltro[i].second;
    return consultaModelosLancamentos(empresa, operacao, edObservacoes->text());
}

bool TformLancamentosModelos::aoMostrar()
{
    btnSelecionar->show();
    return true;
}

// Hands the base the removed status of an entry, since a template is a row of that same table.
void TformLancamentosModelos::excluir()
{
    excluirAtual(QStringLiteral("lancamentos"), direitos.excluir, QStringLiteral("Lançamento"), kStatusLancamentoRemovido);
}

std::unique_ptr<TformFormularioBase> TformLancamentosModelos::criarFormulario(bool)
{
    return std::make_unique<TformLancamentosModelosFormulario>(this);
}

// Does nothing on an empty list. The values are copied out of the grid before the form opens, so
// the form works on the map and not on the current row.
void TformLancamentosModelos::usarModelo()
{
    if (!temLinhas()) return;
    QVariantMap modelo;
    // These are the columns that aplicarModeloNoFormulario reads back. A new preset has to be
    // added here, in predefinicoesDoModelo and in that function, or it arrives empty.
    for (const char* c : {"operacao", "categoria", "parcela", "documento", "valor", "comissao", "descricao",
                          "formadepagamento", "caixaid", "projetoid", "contratoid", "comercioid", "pessoaid",
                          "funcionarioid", "animalid"})
        modelo.insert(QString::fromLatin1(c), valorSelecionado(QString::fromLatin1(c)));
    {
        // The inner block destroys the form before the list is queried again. The result of exec()
        // is not examined: the list refreshes and closes with accept() even when the user leaves
        // the form without saving.
        TformLancamentosFormulario f(this);
        aplicarModeloNoFormulario(f, modelo);
        f.exec();
    }
    filtrar();
    accept();
}

// Must run before the form is shown, as it fills the public preset fields and not the boxes. A key
// absent from the map becomes 0 or an empty string, which is what QVariant gives for a missing
// value.
void aplicarModeloNoFormulario(TformLancamentosFormulario& f, const QVariantMap& modelo)
{
    const QVariantMap p = predefinicoesDoModelo(modelo);
    // The new entry gets an id of its own. Carrying over the template's id would tie the form to
    // the template's record.
    f.id = novoId();
    f.operacao = p.value("operacao").toInt();
    f.categoria = p.value("categoria").toString();
    f.parcela = p.value("parcela").toString();
    f.documento = p.value("documento").toString();
    f.valor = p.value("valor").toDouble();
    f.comissao = p.value("comissao").toDouble();
    f.descricao = p.value("descricao").toString();
    f.formadepagamento = p.value("formadepagamento").toString();
    f.caixaid = p.value("caixaid").toString();
    f.projetoid = p.value("projetoid").toString();
    f.contratoid = p.value("contratoid").toString();
    f.comercioid = p.value("comercioid").toString();
    f.pessoaid = p.value("pessoaid").toString();
    f.funcionarioid = p.value("funcionarioid").toString();
    f.animalid = p.value("animalid").toString();
}

// Builds the form from two groups of fields, each bound to a column of the record: the entry's own
// data first, then its links to other registers. The column names matter beyond the layout,
// because aoCarregar() and validar() look the controls up by them.
TformLancamentosModelosFormulario::TformLancamentosModelosFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formLancamentosModelosFormulario"), QStringLiteral("lancamentos"), pai)
{
    setWindowTitle(QStringLiteral(".:: Modelo de Lançamento Financeiro ::."));
    const auto M = FormatoEdicao::Maiusculas;
    // The stored code is the entry's code plus kDeslocamentoModelo, which keeps templates apart
    // from real entries in the shared table. An option added without the offset would be saved
    // with the code of an ordinary entry.
    const QList<OpcaoCombo> operacoes = {{"Crédito", kOperacaoCredito + kDeslocamentoModelo},
                                         {"Débito", kOperacaoDebito + kDeslocamentoModelo},
                                         {"Transferência", kOperacaoTransferencia + kDeslocamentoModelo},
                                         {"Contas a Receber", kOperacaoReceber + kDeslocamentoModelo},
                                         {"Contas a Pagar", kOperacaoPagar + kDeslocamentoModelo}};
    auto* principal = new QWidget(this);
    montarCampos(principal, {
        {.rotulo = "Operação", .coluna = "operacao", .nome = "grupoOperacao", .tipo = TipoCampo::Radios, .opcoes = operacoes},
        {.rotulo = "Categoria", .coluna = "categoria", .formato = M, .nome = "edCategoria"},
        {.rotulo = "Parcela", .coluna = "parcela", .nome = "edParcela"},
        {.rotulo = "Documento", .coluna = "documento", .nome = "edDocumento"},
        {.rotulo = "Valor", .coluna = "valor", .formato = FormatoEdicao::Moeda, .nome = "edValor"},
        {.rotulo = "Comissão", .coluna = "comissao", .formato = FormatoEdicao::Moeda, .nome = "edComissao"},
        {.rotulo = "Forma de Pagamento", .coluna = "formadepagamento", .formato = M, .nome = "edFormaPagamento"},
        {.rotulo = "Descrição Modelo do Lançamento", .coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo},
    });
    auto* vinculos = new QGroupBox(QStringLiteral("Vínculos"), this);
    new QVBoxLayout(vinculos);
    montarCampos(vinculos, {
        {.rotulo = "Caixa Padrão", .coluna = "caixaid", .nome = "edCaixa",
         .pesquisa = {.escolher = [](QWidget* p) { return escolherCaixaPesquisa(p); }, .tabela = "caixas"}},
        {.rotulo = "Contrato", .coluna = "contratoid", .nome = "edContrato",
         .pesquisa = {.escolher = [](QWidget* p) { return escolherNaJanelaRegistrada(p, "TformContratosPesquisa"); },
                      .tabela = "contratos", .teclaAbre = true, .cancelarLimpa = true}},
        {.rotulo = "Pessoa", .coluna = "pessoaid", .nome = "edPessoa",
         .pesquisa = {.escolher = [](QWidget* p) { return escolherNaPesquisa<TformPessoasPesquisa>(p); },
                      .tabela = "pessoas"}},
        {.rotulo = "Projeto", .coluna = "projetoid", .nome = "edProjeto",
         .pesquisa = {.escolher = [](QWidget* p) { return escolherNaJanelaRegistrada(p, "TformProjetosPesquisa"); },
                      .tabela = "projetos", .teclaAbre = true, .cancelarLimpa = true}},
        {.rotulo = "Nome da Empresa", .coluna = "empresaid", .nome = "edEmpresa",
         .pesquisa = {.escolher = escolherEmpresa, .tabela = "empresas", .textoVazio = "* NÃO INFORMADO *"}},
    });
    lbValidacao = new QLabel(this);
    lbValidacao->setObjectName(QStringLiteral("lbValidacao"));
    lbValidacao->setStyleSheet(QStringLiteral("color: red;"));
    // Stays hidden until validar() has a failure to show.
    lbValidacao->hide();
    btnSalvar->setText(QStringLiteral("Salvar Modelo [F4]"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(principal);
    l->addWidget(vinculos);
    l->addWidget(lbValidacao);
    l->addWidget(barraBotoes());
}

// The same permission governs the list's "cadastrar" right, so both places must change together.
QString TformLancamentosModelosFormulario::permissao() const
{
    return textoPermissao(Permissao::CadastrarModelosLancamentos);
}

// Defaults for a new template: the session's company, the current time as emission, and the active
// status. The company can still be changed through the "Nome da Empresa" link.
QVariantMap TformLancamentosModelosFormulario::valoresNovo() const
{
    return {{"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
            {"emissao", QDateTime::currentDateTime()},
            {"status", kStatusLancamentoAtivo}};
}

// Attaches suggestions to the category and payment boxes. A completer does not restrict what is
// typed, so a text outside the lists is still accepted.
void TformLancamentosModelosFormulario::aoCarregar()
{
    QStringList categorias, formas;
    listarCategorias(QStringLiteral("categoriasdelancamentos"), categorias);
    // A company with no configured categories still gets suggestions from this fixed list; payment
    // forms fall back to formasPagamentoPadrao() in the same way.
    if (categorias.isEmpty())
        categorias = {"VENDAS A VISTA", "VENDAS A PRAZO", "COMPRAS A VISTA", "COMPRAS A PRAZO", "TRANSFÊNCIAS BANCÁRIAS",
                      "ESTORNOS"};
    listarCategorias(QStringLiteral("formasdepagamentos"), formas);
    if (formas.isEmpty()) formas = formasPagamentoPadrao();
    controle<QLineEdit>("categoria")->setCompleter(new QCompleter(categorias, this));
    controle<QLineEdit>("formadepagamento")->setCompleter(new QCompleter(formas, this));
}

// Checks a copy of the record's fields, and changes the record only once the check has passed. On
// a failure the message appears in the red label, the focus goes to the field at fault if the form
// has a control for that column, and false is returned.
bool TformLancamentosModelosFormulario::validar()
{
    QVariantMap campos;
    for (const QString& c : registro().campos()) campos.insert(c, registro().valor(c));
    // The result converts to true when there is a failure, so the branch is the refusal and
    // falling through means the template was accepted.
    if (const FalhaModelo f = validarModeloLancamento(campos)) {
        lbValidacao->setText(f.mensagem);
        lbValidacao->show();
        if (QWidget* w = controle(f.coluna)) w->setFocus();
        return false;
    }
    // Brings both texts to one spelling for the save: " energia " becomes "ENERGIA". Without it,
    // the same category could be stored in several forms.
    for (const char* c : {"categoria", "formadepagamento"})
        registro().definir(c, registro().valor(c).toString().trimmed().toUpper());
    lbValidacao->hide();
    return true;
}
