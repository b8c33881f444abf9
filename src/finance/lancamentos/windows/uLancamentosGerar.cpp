/*
 * Generates a series of instalments from one set of data, in a dialog of three tabs: main data,
 * links and result. An opener fills the public ids and some boxes, and the first showing completes
 * them with defaults and a register. The user goes from continuar to confirmarGeracao, which
 * gathers everything in serieAtual, validates it and writes it through gerarParcelas. The ids
 * written stay in m_geradas, which blocks a second generation and lets cancelarTudo remove them.
 * The origemid shared by the series is what the result grid and the booklet window search by.
 */
#include "finance/lancamentos/windows/uLancamentosGerar.h"

#include "finance/windows/controlesFinanceiro.h"
#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/relogioServidor.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/categoriasCombo.h"
#include "finance/lancamentos/funcaoComissao.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/documentos/windows/uCarnes.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// For an employee the window's filtroPermissao is set to "*" before it opens; for any other person
// it keeps its default.
QString escolherPessoa(QWidget* pai, bool funcionarios)
{
    return escolherNaPesquisa<TformPessoasPesquisa>(pai, [funcionarios](TformPessoasPesquisa& p) {
        if (funcionarios) p.filtroPermissao = QStringLiteral("*");
    });
}

// The choice is read after exec returns. Callers treat an empty id as no register chosen.
QString escolherCaixaLancamentos(QWidget* pai)
{
    TformCaixasEscolha e(pai);
    e.exec();
    return e.ItemSelecionado;
}

// A tab of the window whose fields stand in a form.
QFormLayout* paginaFormulario(QTabWidget* abas, const QString& titulo, QWidget** pagina)
{
    *pagina = novaPagina(abas, titulo);
    // The form is nested in the box layout that novaPagina gives the page. The cast is used
    // untested, so the page must keep a layout of that kind. The page is handed back through the
    // pointer because the callers need it as parent of their fields.
    auto* form = new QFormLayout;
    qobject_cast<QBoxLayout*>((*pagina)->layout())->addLayout(form);
    return form;
}

// A caption that runs acao when clicked (the value boxes recompute from their labels).
QLabel* rotuloAcao(const QString& texto, QWidget* pai, std::function<void()> acao)
{
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">") + texto.toHtmlEscaped() + QStringLiteral("</a>"), pai);
    // pai is the context of the connection, so the action, which usually captures the window, is
    // not run once that window is gone.
    QObject::connect(l, &QLabel::linkActivated, pai, [acao = std::move(acao)] { acao(); });
    return l;
}

}

// The pages are built in tab order because the rest of the class addresses them by number: 0 for
// data, 1 for links, 2 for the result. The fields must exist before ligarNumerosEValores connects
// them, and the tabs before montarBotoes lays them out.
TformLancamentosGerar::TformLancamentosGerar(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formLancamentosGerar"), pai)
{
    setWindowTitle(QStringLiteral(".:: Gerar Parcelas de Lancamentos Financeiro ::."));
    resize(720, 600);
    abas = new QTabWidget(this);

    montarPaginaDados();
    montarPaginaVinculos();
    montarPaginaResultado();
    montarBotoes();
    ligarNumerosEValores();
    // Goes straight to reject, as "Fechar Janela" does, and not through cancelarTudo: leaving this
    // way does not ask for the generated instalments to be removed.
    atalho(Qt::Key_Escape, [this] { reject(); });
}

// Most boxes here are read only when serieAtual runs. The operation and the register are the
// exceptions: their signals copy them into members as soon as they change.
void TformLancamentosGerar::montarPaginaDados()
{
    QWidget* dados;
    QFormLayout* fd = paginaFormulario(abas, QStringLiteral("Dados Principais"), &dados);
    auto* operacoes = new QGroupBox(QStringLiteral("Operação"), dados);
    auto* lo = new QHBoxLayout(operacoes);
    grupoOperacao = new QButtonGroup(this);
    // A button's id in the group is its position here, 0 to 3, not the operation code.
    // selecionarOperacao repeats this order, so the two lists must be changed together.
    const std::pair<const char*, int> opcoes[] = {
        {"Receber", kOperacaoReceber}, {"Pagar", kOperacaoPagar}, {"Crédito", kOperacaoCredito}, {"Débito", kOperacaoDebito}};
    int n = 0;
    for (const auto& [rotulo, codigo] : opcoes) {
        auto* r = new QRadioButton(QString::fromUtf8(rotulo), operacoes);
        r->setObjectName(QStringLiteral("rbOperacao%1").arg(n));
        grupoOperacao->addButton(r, n++);
        lo->addWidget(r);
        connect(r, &QRadioButton::toggled, this, [this, c = codigo](bool marcado) {
            // toggled also fires for the button being switched off; only the newly marked one may
            // set the operation.
            if (!marcado) return;
            operacao = c;
            // The person follows the operation only when the opener gave a separate one for
            // payables and the user has not picked anyone. Choosing "Pagar" or "Débito" puts
            // pessoaidPagar in the field, and going back to "Receber" or "Crédito" restores the
            // person the window opened with.
            if (pessoaidPagar.isEmpty() || m_pessoaEscolhida) return;
            pessoaid = c == kOperacaoPagar || c == kOperacaoDebito ? pessoaidPagar : m_pessoaidReceber;
            edPessoa->definirId(pessoaid);
        });
    }
    fd->addRow(operacoes);

    edCategoria = new QComboBox(dados);
    edCategoria->setObjectName(QStringLiteral("edCategoria"));
    edCategoria->setEditable(true);
    edCategoria->addItems({"VENDAS A VISTA", "VENDAS A PRAZO", "COMPRAS A VISTA", "COMPRAS A PRAZO",
                           "TRANSFERÊNCIAS BANCÁRIAS", "ESTORNOS"});
    // Filling an empty combo box selects its first item. This undoes it, so the category starts
    // blank and a forgotten one does not pass as "VENDAS A VISTA".
    edCategoria->setCurrentIndex(-1);
    edFormaPagamento = new QComboBox(dados);
    edFormaPagamento->setObjectName(QStringLiteral("edFormaPagamento"));
    edFormaPagamento->setEditable(true);
    edFormaPagamento->addItems({"A PRAZO", "DINHEIRO", "CARTÃO DE CRÉDITO", "CARTÃO DE DÉBITO", "PIX",
                                "TRANSFERÊNCIA BANCÁRIA", "CARNÊ", "BOLETO", "CHEQUE", "VALE"});
    edFormaPagamento->setCurrentText(QStringLiteral("A PRAZO"));
    fd->addRow(QStringLiteral("Categoria"), edCategoria);
    fd->addRow(QStringLiteral("Forma de Pagamento"), edFormaPagamento);

    // At most three digits, so numero reads 0 to 999 and cannot overflow. The pattern also accepts
    // an empty box, which lets editingFinished fire for it.
    const auto numeroCaixa = [dados](const char* nome, const QString& texto) {
        auto* e = new QLineEdit(texto, dados);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(3);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), e));
        return e;
    };
    edQuantidade = numeroCaixa("edQuantidade", QString());
    edPrimeiraParcela = numeroCaixa("edPrimeiraParcela", QStringLiteral("1"));
    edUltimaParcela = numeroCaixa("edUltimaParcela", QString());
    fd->addRow(linhaRotulada(dados, {{QStringLiteral("Quantidade"), edQuantidade},
                                     {QStringLiteral("N° 1° Parcela"), edPrimeiraParcela},
                                     {QStringLiteral("N° Última Parcela"), edUltimaParcela}}));

    edValorTotal = controleNomeado<CampoMoeda>(dados, "edValorTotal");
    edValorParcela = controleNomeado<CampoMoeda>(dados, "edValorParcela");
    edComissao = controleNomeado<QLineEdit>(dados, "edComissao");
    edComissao->setPlaceholderText(QStringLiteral("0 a 100"));
    edComissao->setToolTip(QStringLiteral("0 a 100"));
    // The captions are links that compute in opposite directions: this one makes the total from
    // the instalment, the next one the instalment from the total.
    fd->addRow(rotuloAcao(QStringLiteral("Valor Total"), this, [this] { calcularValorTotal(); }), edValorTotal);
    fd->addRow(rotuloAcao(QStringLiteral("Valor da Parcela"), this, [this] { calcularValorParcela(); }), edValorParcela);
    fd->addRow(QStringLiteral("Comissão (%)"), edComissao);
    edDocumento = new QLineEdit(dados);
    edDocumento->setObjectName(QStringLiteral("edDocumento"));
    fd->addRow(QStringLiteral("Documento"), edDocumento);
    edDescricao = new QPlainTextEdit(dados);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    edDescricao->setMaximumHeight(70);
    fd->addRow(QStringLiteral("Descrição"), edDescricao);
    // addMonths keeps to the end of a shorter month: opened on 31 January, the box proposes the
    // last day of February.
    edVencimento = new CampoData(QDate::currentDate().addMonths(1), dados);
    edVencimento->setObjectName(QStringLiteral("edVencimento"));
    fd->addRow(QStringLiteral("Data do 1° Vencimento"), edVencimento);
    edEmissao = new CampoDataHora(dados);
    edEmissao->setDateTime(agoraEstacao());
    edEmissao->setObjectName(QStringLiteral("edEmissao"));
    edEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // Connected after the initial time is set, so filling the box does not count as the user's
    // choice. From then on a change of the value marks it as informed, and serieAtual passes it
    // on.
    connect(edEmissao, &QDateTimeEdit::dateTimeChanged, this, [this] { m_emissaoInformada = true; });
    fd->addRow(QStringLiteral("Data e Hora de Emissão: "), edEmissao);
    edCiclo = new QComboBox(dados);
    edCiclo->setObjectName(QStringLiteral("edCiclo"));
    // serieAtual casts the chosen index to CicloPagamento, so the names must come in the order of
    // the enum's values.
    edCiclo->addItems(nomesCiclosPagamento());
    // Starts with no cycle, so that continuar can tell a forgotten choice from a made one.
    edCiclo->setCurrentIndex(-1);
    fd->addRow(QStringLiteral("Ciclo de Pagamento"), edCiclo);
    edCaixa = new CampoPesquisa({.escolher = escolherCaixaLancamentos, .tabela = "caixas", .textoVazio = "*** CAIXA ***"},
                                dados);
    edCaixa->setObjectName(QStringLiteral("edCaixa"));
    connect(edCaixa, &CampoPesquisa::idEscolhido, this, [this](const QString& id) {
        // An empty id is ignored: the register already chosen stays, and the series is not left
        // without one.
        if (!id.isEmpty()) caixaid = id;
    });
    fd->addRow(QStringLiteral("Caixa Destino"), edCaixa);
    btnContinuar = botaoJanela(dados, QStringLiteral("btnContinuar"), QStringLiteral("Tudo Certo! Continuar..."));
    connect(btnContinuar, &QPushButton::clicked, this, [this] { continuar(); });
    fd->addRow(btnContinuar);
}

// Company, contract, sale and project are shown for reading only and are filled by
// mostrarVinculos. The person and the employee can be changed here, and their signals write
// straight to the members that serieAtual reads.
void TformLancamentosGerar::montarPaginaVinculos()
{
    QWidget* vinculos;
    QFormLayout* fv = paginaFormulario(abas, QStringLiteral("Pessoas e Vínculos"), &vinculos);
    edEmpresa = campoSomenteLeitura(vinculos, QStringLiteral("edEmpresa"));
    edContrato = campoSomenteLeitura(vinculos, QStringLiteral("edContrato"));
    edNegociacao = campoSomenteLeitura(vinculos, QStringLiteral("edNegociacao"));
    edPessoa = new CampoPesquisa(
        {.escolher = [](QWidget* p) { return escolherPessoa(p, false); }, .tabela = "pessoas", .textoVazio = "* Nenhum *"},
        vinculos);
    edPessoa->setObjectName(QStringLiteral("edPessoa"));
    connect(edPessoa, &CampoPesquisa::idEscolhido, this, [this](const QString& id) {
        pessoaid = id;
        // From here on the operation buttons leave the person alone. Unlike the register field,
        // this one takes an empty id as well.
        m_pessoaEscolhida = true;
    });
    edFuncionario = new CampoPesquisa(
        {.escolher = [](QWidget* p) { return escolherPessoa(p, true); }, .tabela = "pessoas", .textoVazio = "* Nenhum *"},
        vinculos);
    edFuncionario->setObjectName(QStringLiteral("edFuncionario"));
    connect(edFuncionario, &CampoPesquisa::idEscolhido, this, [this](const QString& id) { funcionarioid = id; });
    edProjeto = campoSomenteLeitura(vinculos, QStringLiteral("edProjeto"));
    fv->addRow(QStringLiteral("Empresa"), edEmpresa);
    fv->addRow(QStringLiteral("Contrato"), edContrato);
    fv->addRow(QStringLiteral("Negociação"), edNegociacao);
    fv->addRow(QStringLiteral("Pessoa"), edPessoa);
    fv->addRow(QStringLiteral("Funcionário"), edFuncionario);
    fv->addRow(QStringLiteral("Projeto"), edProjeto);
    fv->addRow(new QLabel(QStringLiteral("Dê um clique Duplo para Alterar um Vínculo"), vinculos));
    btnConfirmar = botaoJanela(vinculos, QStringLiteral("btnConfirmar"), QStringLiteral("Confirmar Geração de Parcelas"));
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirmarGeracao(); });
    fv->addRow(btnConfirmar);
}

// Tab 2 shows the entries stored under origemid, read back by recarregarGrade rather than copied
// from the boxes of the first tab.
void TformLancamentosGerar::montarPaginaResultado()
{
    QWidget* resultado = novaPagina(abas, QStringLiteral("Resultado dos Parcelas Geradas"));
    auto* lr = qobject_cast<QBoxLayout*>(resultado->layout());
    grade = new TGradeConsulta(QStringLiteral("gradeParcelas"), resultado);
    grade->definirColunas({
        {"parcela", QStringLiteral("Parcela"), 60},
        {"vencimento", QStringLiteral("Vencimento"), 90},
        {"valor", QStringLiteral("Valor"), 90, FormatoCampo::Moeda},
        {"comissao", QStringLiteral("Comissão"), 80, FormatoCampo::Moeda},
        {"categoria", QStringLiteral("Categoria"), 140},
        {"formadepagamento", QStringLiteral("Pagamento"), 110},
        {"descricao", QStringLiteral("Descrição"), 200},
    });
    checkEditar = new QCheckBox(QStringLiteral("Editar"), resultado);
    checkEditar->setObjectName(QStringLiteral("checkEditar"));
    lr->addWidget(checkEditar);
    // With "Editar" marked the row goes to editarParcela. Otherwise the entry opens in its own
    // form, and the grid is read again because that form may have changed it.
    connect(grade, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (!grade->temLinhas()) return;
        if (checkEditar->isChecked()) return editarParcela(i.row());
        abrirLancamento(this, grade->chaveAtual());
        recarregarGrade();
    });
    btnCancelarTudo = botaoJanela(resultado, QStringLiteral("btnCancelarTudo"), QStringLiteral("Cancelar Tudo!"));
    connect(btnCancelarTudo, &QPushButton::clicked, this, [this] { cancelarTudo(); });
    lr->addWidget(grade);
    lr->addWidget(btnCancelarTudo);
}

void TformLancamentosGerar::montarBotoes()
{
    auto* btnCancelar = botaoJanela(this, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"));
    // Once instalments exist, this button removes them before closing, whereas "Fechar Janela"
    // further down closes and leaves them.
    connect(btnCancelar, &QPushButton::clicked, this, [this] { cancelarTudo(); });
    btnCarne = botaoJanela(this, QStringLiteral("btnCarne"), QStringLiteral("Gerar Documentos (Carnê)"));
    // Stays hidden until confirmarGeracao succeeds, since before that there is no new series to
    // print.
    btnCarne->hide();
    connect(btnCarne, &QPushButton::clicked, this, [this] {
        TformCarnes c(this);
        // The booklet window finds the instalments by their common origin, so it must be set
        // before carregar. When carregar returns false the window is not shown.
        c.origemid = origemid;
        if (c.carregar()) c.exec();
    });
    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela"));
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    lbMensagem = new QLabel(this);
    lbMensagem->setObjectName(QStringLiteral("lbMensagem"));
    lbMensagem->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lbMensagem->setWordWrap(true);
    lbMensagem->hide();

    auto* baixo = new QHBoxLayout;
    baixo->addWidget(btnCarne);
    baixo->addStretch();
    baixo->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(linhaBotoesDireita({btnCancelar}));
    l->addWidget(abas, 1);
    l->addWidget(lbMensagem);
    l->addLayout(baixo);
}

// Both directions write into each other's boxes, so m_atualizando marks a change made by the code
// and keeps one handler from answering the other.
void TformLancamentosGerar::ligarNumerosEValores()
{
    // The numbers follow one another: quantity and first number give the last, the last typed
    // gives the quantity; each then recomputes the instalment value. The last that follows the
    // quantity is only shown in the empty box, so what the user types there is all it holds.
    const auto ultimaPelaQuantidade = [this] {
        if (m_atualizando) return;
        m_atualizando = true;
        // A last number typed earlier is dropped, because serieAtual prefers it to the quantity
        // and would otherwise build the series on the old figure.
        edUltimaParcela->clear();
        mostrarUltimaPelaQuantidade();
        m_atualizando = false;
        calcularValorParcela();
    };
    connect(edQuantidade, &QLineEdit::textEdited, this, ultimaPelaQuantidade);
    connect(edPrimeiraParcela, &QLineEdit::textEdited, this, ultimaPelaQuantidade);
    connect(edUltimaParcela, &QLineEdit::editingFinished, this, [this] {
        // An empty box means that the last number follows the quantity, so there is nothing to
        // work out from it.
        if (m_atualizando || edUltimaParcela->text().trimmed().isEmpty()) return;
        m_atualizando = true;
        // Both ends count: first 3 and last 14 give 14 - 3 + 1 = 12 instalments. A last number
        // well below the first, such as 5 and 2, would give -2 and is held at 0, for which
        // calcularValorParcela leaves the instalment value alone.
        edQuantidade->setText(QString::number(qMax(0, numero(edUltimaParcela) - numero(edPrimeiraParcela) + 1)));
        mostrarUltimaPelaQuantidade();
        m_atualizando = false;
        calcularValorParcela();
    });
    connect(edValorTotal, &QLineEdit::editingFinished, this, [this] { calcularValorParcela(); });
    // Typing an instalment value makes the total; a value computed from the total leaves it.
    connect(edValorParcela, &QLineEdit::textEdited, this, [this] { calcularValorTotal(); });
}

// An empty box reads as 0, so callers that must tell a blank from a typed zero test the text
// themselves.
int TformLancamentosGerar::numero(const QLineEdit* caixa) const { return caixa->text().trimmed().toInt(); }

// Marking the button fires its toggled handler, which sets operacao and may switch the person. A
// code that is not in the list marks nothing, and the user still has to choose.
void TformLancamentosGerar::selecionarOperacao(int codigo)
{
    const int ordem[] = {kOperacaoReceber, kOperacaoPagar, kOperacaoCredito, kOperacaoDebito};
    for (int i = 0; i < 4; ++i)
        if (ordem[i] == codigo) grupoOperacao->button(i)->setChecked(true);
}

void TformLancamentosGerar::calcularValorParcela()
{
    // Blank amounts become "0" first, so an empty total counts as zero and only text that cannot
    // be read reaches the error below.
    for (CampoMoeda* e : {edValorTotal, edValorParcela})
        if (e->vazio()) e->setText(QStringLiteral("0"));
    const std::optional<double> total = edValorTotal->valor();
    const int quantidade = numero(edQuantidade);
    if (!total) {
        mensagens().erro(QStringLiteral("Erro 353: o valor total \"") + edValorTotal->text() +
                         QStringLiteral("\" não é um número válido."));
        return;
    }
    // Without at least one instalment there is nothing to divide by, and the value on the screen
    // stays. A total of 1200 with quantity 12 goes on and gives 100.
    if (edQuantidade->text().trimmed().isEmpty() || quantidade < 1) return;
    edValorParcela->definirValor(valorParcela(*total, quantidade));
}

// Runs at each keystroke in the instalment box, so a half-typed amount is passed over without a
// message. An instalment of 150 with quantity 4 makes the total 600.
void TformLancamentosGerar::calcularValorTotal()
{
    const std::optional<double> valor = edValorParcela->valor();
    if (!valor) return;
    edValorTotal->definirValor(*valor * numero(edQuantidade));
}

// Takes a fresh picture of members and boxes at each call and checks nothing itself; validarSerie
// does that. The company is the session's at that moment, not the name shown on the second tab.
SerieParcelas TformLancamentosGerar::serieAtual() const
{
    SerieParcelas s;
    s.empresaid = lerSessao(&TSessaoGlobal::empresaId);
    s.operacao = operacao;
    s.origemid = origemid;
    s.caixaid = caixaid;
    s.pessoaid = pessoaid;
    s.funcionarioid = funcionarioid;
    s.comercioid = comercioid;
    s.contratoid = contratoid;
    s.projetoid = projetoid;
    s.osid = osid;
    s.itemid = itemid;
    s.animalid = animalid;
    s.categoria = edCategoria->currentText().trimmed();
    s.formadepagamento = edFormaPagamento->currentText().trimmed();
    s.documento = edDocumento->text().trimmed();
    s.descricao = edDescricao->toPlainText().trimmed();
    // Without a change by the user the field keeps its default, so the workstation time shown in
    // the box is not passed on as a chosen issue time.
    if (m_emissaoInformada) s.emissao = edEmissao->dateTime();
    s.primeiroVencimento = edVencimento->date();
    s.ciclo = static_cast<CicloPagamento>(edCiclo->currentIndex());
    s.primeiraParcela = numero(edPrimeiraParcela);
    // A typed last number wins. With the box empty it is derived as the placeholder shows it:
    // first 3 and quantity 12 give 3 + 12 - 1 = 14.
    s.ultimaParcela = edUltimaParcela->text().trimmed().isEmpty() ? s.primeiraParcela + numero(edQuantidade) - 1
                                                                  : numero(edUltimaParcela);
    // A total that is no amount counts as none: the series is then refused for want of one.
    s.total = edValorTotal->valor().value_or(0);
    // Text that is no number would silently become 0 here, which is why confirmarGeracao checks
    // the commission's text before it calls this.
    s.comissaoPercentual = numeroDigitado(edComissao->text()).value_or(0);
    return s;
}

// Completes what the opener left open. It returns false when the user may not register entries or
// when no register is chosen, the two cases in which the window cannot do its work.
bool TformLancamentosGerar::aoPrimeiraExibicao()
{
    if (!exigirPermissao(Permissao::CadastrarLancamentosFinanceiros, true, this)) return false;
    // Without the edit permission these three stay at their starting values: issue time not
    // informed, the commission as it stands, and the employee given by the opener or the session's
    // user.
    if (!verificarPermissao(Permissao::EditarLancamentosFinanceiros, false))
        for (QWidget* w : std::initializer_list<QWidget*>{edEmissao, edComissao, edFuncionario}) w->setEnabled(false);
    // Must come before selecionarOperacao: marking the button can already replace pessoaid by
    // pessoaidPagar, and the receivable person would be lost.
    m_pessoaidReceber = pessoaid;
    selecionarOperacao(operacao);
    // Set before the grid is read, since the grid searches by it. An opener that gives its own
    // origin sees the entries already stored under it.
    if (origemid.isEmpty()) origemid = novoId();
    if (funcionarioid.isEmpty()) funcionarioid = lerSessao(&TSessaoGlobal::usuarioId);
    edPessoa->definirId(pessoaid);
    edFuncionario->definirId(funcionarioid);
    recarregarGrade();
    abas->setCurrentIndex(0);
    mostrarUltimaPelaQuantidade();
    if (!edValorTotal->text().trimmed().isEmpty() && !edQuantidade->text().trimmed().isEmpty()) calcularValorParcela();
    // The register is asked for only when the opener gave none. Cancelling that choice is told to
    // the user and refuses the window.
    if (caixaid.isEmpty()) {
        caixaid = escolherCaixaLancamentos(this);
        if (caixaid.isEmpty()) {
            mensagens().avisar(mensagemCaixaNaoEscolhido());
            return false;
        }
    }
    edCaixa->definirId(caixaid);
    carregarCategoriasComboBox(QStringLiteral("categoriasdelancamentos"), edCategoria);
    carregarCategoriasComboBox(QStringLiteral("formasdepagamentos"), edFormaPagamento);
    return true;
}

// The tab is changed before the focus is given because the boxes passed here all stand on tab 0.
// With a null foco only the message and the tab change remain.
void TformLancamentosGerar::falhar(const QString& mensagem, QWidget* foco)
{
    mensagens().avisar(mensagem);
    abas->setCurrentIndex(0);
    if (foco) foco->setFocus();
}

// Stops at the first missing item, in the order operation, cycle, description, quantity. This is
// an early check only: confirmarGeracao validates the whole series on its own and does not rely on
// it.
void TformLancamentosGerar::continuar()
{
    if (operacao == 0) return falhar(QStringLiteral("Você deve informar a operação antes de continuar!"), nullptr);
    if (edCiclo->currentIndex() < 0)
        return falhar(QStringLiteral("Você deve escolher um intervalo (ciclo) antes de continuar!"), edCiclo);
    if (edDescricao->toPlainText().trimmed().isEmpty())
        return falhar(QStringLiteral("Você deve informar a Descrição do Lançamento antes de continuar!"), edDescricao);
    if (edQuantidade->text().trimmed().isEmpty())
        return falhar(QStringLiteral("Você deve informar a Quantidade de Parcelas antes de continuar!"), edQuantidade);
    mostrarVinculos();
}

void TformLancamentosGerar::mostrarUltimaPelaQuantidade()
{
    const bool semQuantidade = edQuantidade->text().trimmed().isEmpty();
    // Written as placeholder, so the box's text stays empty and still means "not typed". Quantity
    // 12 from number 1 shows 12; from number 3 it shows 14.
    edUltimaParcela->setPlaceholderText(
        semQuantidade ? QString() : QString::number(numero(edQuantidade) + numero(edPrimeiraParcela) - 1));
}

// Filled at each passage from the first tab, because the operation chosen there may have switched
// the person meanwhile.
void TformLancamentosGerar::mostrarVinculos()
{
    edEmpresa->setText(lerSessao(&TSessaoGlobal::empresaNome));
    edContrato->setText(obterNomeID(QStringLiteral("contratos"), QStringLiteral("nome"), contratoid, {}));
    // The sale's opening as the shop reads a date and time, not the stored timestamp's text.
    const QDateTime abertura = QDateTime::fromString(
        obterNomeID(QStringLiteral("comercios"), QStringLiteral("abertura"), comercioid, {}), Qt::ISODateWithMs);
    // With no sale, or an opening that cannot be read as a date, the result is an invalid date and
    // the field is left blank.
    edNegociacao->setText(abertura.isValid() ? localeBR().toString(abertura, QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                                             : QString());
    edProjeto->setText(obterNomeID(QStringLiteral("projetos"), QStringLiteral("nome"), projetoid, {}));
    edPessoa->definirId(pessoaid);
    edFuncionario->definirId(funcionarioid);
    abas->setCurrentIndex(1);
}

// Returns true only when the instalments were written. Each refusal before that leaves the tabs
// usable, so the user can correct the data and confirm again.
bool TformLancamentosGerar::confirmarGeracao()
{
    // The ids of a finished generation block a second one, so confirming again cannot duplicate
    // the series.
    if (!m_geradas.isEmpty()) return false;
    if (edComissao->text().trimmed().isEmpty()) edComissao->setText(QStringLiteral("0"));
    // Brings the instalment box in line with the total and quantity about to be written, and turns
    // a blank total into 0 for the validation to judge.
    calcularValorParcela();
    QString erro;
    if (!lerPercentual(edComissao->text(), QString(), &erro)) {
        falhar(QStringLiteral("Comissão (%): ") + erro, edComissao);
        return false;
    }
    const SerieParcelas s = serieAtual();
    // A FalhaSerie counts as true when there is a failure. Its field picks the box to focus; a
    // field without a box here falls to default, and the message is shown with no focus change.
    if (const FalhaSerie f = validarSerie(s)) {
        QWidget* foco = nullptr;
        switch (f.campo) {
        case CampoSerie::Ciclo: foco = edCiclo; break;
        case CampoSerie::Quantidade: foco = edQuantidade; break;
        case CampoSerie::Categoria: foco = edCategoria; break;
        case CampoSerie::FormaPagamento: foco = edFormaPagamento; break;
        case CampoSerie::Total: foco = edValorTotal; break;
        case CampoSerie::Descricao: foco = edDescricao; break;
        case CampoSerie::Comissao: foco = edComissao; break;
        default: break;
        }
        falhar(f.mensagem, foco);
        return false;
    }
    // Only receivables and payables ask for a person; credits and debits go on without one. The
    // search is offered first, and its signal fills pessoaid, so the second test sees the pick. If
    // it is still empty the user may go on knowingly, and declining ends here with nothing
    // written.
    if ((operacao == kOperacaoReceber || operacao == kOperacaoPagar) && pessoaid.isEmpty()) {
        edPessoa->escolher();
        if (pessoaid.isEmpty() &&
            !mensagens().confirmar(
                QStringLiteral("Você ainda não associou nenhuma pessoa às parcelas. \n\nLançamentos a prazo sem pessoa "
                               "associada podem prejudicar o controle financeiro e causar dificuldades para rastrear "
                               "pagamentos.\n\nDeseja prosseguir com esses lançamentos mesmo sem uma pessoa associada?")))
            return false;
    }
    const QString texto = btnConfirmar->text();
    btnConfirmar->setText(QStringLiteral("Gerando parcelas... Aguarde!"));
    QStringList ids;
    // The series is gathered again instead of reusing s, because the person may have been chosen
    // since it was validated.
    const bool ok = gerarParcelas(serieAtual(), &ids, &erro);
    // The caption is restored before the result is examined, so it is right after a failure as
    // well as after a success.
    btnConfirmar->setText(texto);
    if (!ok) {
        // Nothing was written: the user may correct the data and confirm again.
        mensagens().erro(QStringLiteral("Não foi possível gerar as parcelas. Nenhuma parcela foi gravada.\n\n") + erro);
        return false;
    }
    // Kept before anything else is done with the result: these ids are what cancelarTudo needs to
    // undo the generation.
    m_geradas = ids;
    recarregarGrade();
    // The input tabs are hidden once the series is stored, since changing their boxes would no
    // longer affect it.
    abas->setTabVisible(0, false);
    abas->setTabVisible(1, false);
    abas->setCurrentIndex(2);
    btnCarne->show();
    return true;
}

void TformLancamentosGerar::recarregarGrade()
{
    // The rest of the rows is fetched only after a successful reload, so that the grid holds the
    // whole series and not just its first part.
    if (grade->recarregar(consultaParcelasSerie(origemid))) grade->modelo()->buscarTodas();
}

// Before a generation this just closes the window. After one it removes the instalments first, and
// if that fails the window stays open with m_geradas intact, so the user can try again.
void TformLancamentosGerar::cancelarTudo()
{
    if (!m_geradas.isEmpty()) {
        QString erro;
        if (!cancelarParcelas(m_geradas, &erro)) {
            mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível cancelar as parcelas geradas."), erro));
            return;
        }
        m_geradas.clear();
        mensagens().informar(QStringLiteral("As parcelas geradas foram excluídas..."));
    }
    reject();
}

// Everything is set before exec, because the first showing reads these fields to choose person,
// origin and register. A key that is absent gives an empty id, which means no link.
void abrirGeradorParcelas(QWidget* pai, const QVariantMap& campos)
{
    TformLancamentosGerar g(pai);
    g.comercioid = campos.value("comercioid").toString();
    g.pessoaid = campos.value("pessoaid").toString();
    g.pessoaidPagar = campos.value("pessoaidPagar").toString();
    g.contratoid = campos.value("contratoid").toString();
    g.projetoid = campos.value("projetoid").toString();
    g.itemid = campos.value("itemid").toString();
    g.animalid = campos.value("animalid").toString();
    g.osid = campos.value("osid").toString();
    g.caixaid = campos.value("caixaid").toString();
    // The boxes are touched only when their key is present, so an opener that leaves one out keeps
    // the box's own starting content.
    if (campos.contains("edDescricao")) g.edDescricao->setPlainText(campos.value("edDescricao").toString());
    if (campos.contains("edValorTotal")) g.edValorTotal->setText(campos.value("edValorTotal").toString());
    if (campos.contains("edValorParcela")) g.edValorParcela->setText(campos.value("edValorParcela").toString());
    if (campos.contains("GrupoOperacao"))
        g.operacao = campos.value("GrupoOperacao").toInt() == 1 ? kOperacaoPagar : kOperacaoReceber;
    g.exec();
}
