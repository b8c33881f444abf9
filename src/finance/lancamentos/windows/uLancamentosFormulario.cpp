/*
 * Edits one financial entry: a stored one, a new one with values preset by the opener, or a copy
 * of the one on screen. The opener sets id or the preset members before the form runs; valoresNovo
 * turns the presets into the new record, and aoCarregar then fits the controls to the record's
 * state and the user's rights. On saving, validar checks and completes the record, and
 * gravarRegistro chooses between two ways of writing it. That choice rests on m_emissaoInicial,
 * which aoCarregar sets. criarCopia goes through the same steps again with a new id.
 */
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"

#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include "core/data/funcaoConfiguracoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/erros.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Shared by both person fields and by validar. The filter is set on the search window before it
// opens, and the result is empty when nobody was chosen.
QString escolherPessoa(QWidget* pai, bool funcionarios)
{
    return escolherNaPesquisa<TformPessoasPesquisa>(pai, [funcionarios](TformPessoasPesquisa& p) {
        if (funcionarios) p.filtroPermissao = QStringLiteral("*");
    });
}
}

TformLancamentosFormulario::TformLancamentosFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formLancamentosFormulario"), QStringLiteral("lancamentos"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Lançamento Financeiro ::."));
    const auto M = FormatoEdicao::Maiusculas;
    // The options follow the order of operacoesDoFormulario(). The toggle handler at the end of
    // the constructor turns a button's position back into an operation through the same list, so
    // both have to use one order.
    QList<OpcaoCombo> operacoes;
    for (int op : operacoesDoFormulario()) operacoes << OpcaoCombo{rotuloOperacaoFormulario(op), op};
    const PesquisaCampo caixa{.escolher = [](QWidget* p) { return escolherCaixaPesquisa(p); }, .tabela = "caixas"};
    abas = new QTabWidget(this);
    auto* principal = new QWidget(abas);
    // The returned layout is kept because atualizarVisibilidade hides whole rows of it, label and
    // box together.
    m_principal = montarCampos(principal, {
        {.rotulo = "Operação", .coluna = "operacao", .nome = "grupoOperacao", .tipo = TipoCampo::Radios,
         .opcoes = operacoes},
        {.rotulo = "Identificação do Caixa de Destino", .coluna = "caixaid", .nome = "edCaixa", .pesquisa = caixa},
        {.rotulo = "Identificação do Caixa de Origem", .coluna = "caixaorigemid", .nome = "edCaixaOrigem",
         .pesquisa = caixa},
        {.rotulo = "Categoria", .coluna = "categoria", .formato = M, .nome = "edCategoria"},
        {.rotulo = "Emissão", .coluna = "emissao", .formato = FormatoEdicao::DataHora, .nome = "edEmissao"},
        {.rotulo = "Vencimento", .coluna = "vencimento", .formato = FormatoEdicao::Data, .nome = "edVencimento"},
        {.rotulo = "Valor", .coluna = "valor", .formato = FormatoEdicao::Moeda, .nome = "edValor"},
        {.rotulo = "Comissão", .coluna = "comissao", .formato = FormatoEdicao::Moeda, .nome = "edComissao"},
        {.rotulo = "Forma de Pagamento", .coluna = "formadepagamento", .formato = M, .nome = "edFormaPagamento"},
        {.rotulo = "Parcela", .coluna = "parcela", .nome = "edParcela"},
        {.rotulo = "Documento", .coluna = "documento", .nome = "edDocumento"},
        {.rotulo = "Pessoa", .coluna = "pessoaid", .nome = "edPessoa",
         .pesquisa = {.escolher = [](QWidget* p) { return escolherPessoa(p, false); }, .tabela = "pessoas"}},
        {.rotulo = "Funcionário (Responsável)", .coluna = "funcionarioid", .nome = "edFuncionario",
         .pesquisa = {.escolher = [](QWidget* p) { return escolherPessoa(p, true); }, .tabela = "pessoas"}},
    });
    montarExtrasPrincipais();
    abas->addTab(principal, QStringLiteral("Informações Principais"));
    auto* outros = new QWidget(abas);
    new QVBoxLayout(outros);
    montarVinculos(outros);
    montarCampos(outros, {
        {.rotulo = "Detalhe", .coluna = "detalhepagamento", .nome = "edDetalhe"},
        {.rotulo = "CNPJ Credenciadora", .coluna = "cnpjcredenciadora", .nome = "edCnpjCredenciadora"},
    });
    abas->addTab(outros, QStringLiteral("Outros Vínculos"));
    m_paginaQuitacoes = new QWidget(abas);
    // A tab only while there are settlements: until then a hidden child, or it would be drawn
    // over the tabs' own pages.
    m_paginaQuitacoes->hide();
    auto* lq = new QVBoxLayout(m_paginaQuitacoes);
    gradeQuitacoes = new TGradeConsulta(QStringLiteral("gradeQuitacoes"), m_paginaQuitacoes);
    gradeQuitacoes->definirColunas({
        {"categoria", QStringLiteral("Categoria"), 140},
        {"valor", QStringLiteral("Valor Total"), 90, FormatoCampo::Moeda},
        {"emissao", QStringLiteral("Emissao"), 120},
        {"parcela", QStringLiteral("Parcela"), 60},
        {"documento", QStringLiteral("Documento"), 80},
        {"comissao", QStringLiteral("Comissão"), 80, FormatoCampo::Moeda},
        {"formadepagamento", QStringLiteral("Pagamento"), 110},
        {"funcionarionome", QStringLiteral("Responsável"), 140},
    });
    lbTotalQuitado = new QLabel(m_paginaQuitacoes);
    lbTotalQuitado->setObjectName(QStringLiteral("lbTotalQuitado"));
    auto* btnExcluirQuitacao = botaoJanela(m_paginaQuitacoes, QStringLiteral("btnExcluirQuitacao"), QStringLiteral("Excluir Quitação..."));
    connect(btnExcluirQuitacao, &QPushButton::clicked, this, [this] { excluirQuitacao(); });
    lq->addWidget(gradeQuitacoes);
    lq->addWidget(lbTotalQuitado);
    lq->addWidget(btnExcluirQuitacao);

    // The description sits outside the tabs, so it stays in view whichever page is open.
    auto* edDescricao = new QWidget(this);
    montarCampos(edDescricao, {{.rotulo = "Descrição", .coluna = "descricao", .nome = "edDescricao",
                                .tipo = TipoCampo::Memo}});
    lbValidacao = new QLabel(this);
    lbValidacao->setObjectName(QStringLiteral("lbValidacao"));
    lbValidacao->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Hidden until falhar has a message to show. validar hides it again once an entry passes, and
    // criarCopia does so for a fresh copy.
    lbValidacao->hide();
    auto* menu = new QMenuBar(this);
    menuDocumentos = menu->addMenu(QStringLiteral("Documentos"));
    montarDocumentos(menuDocumentos);
    auto* ferramentas = menu->addMenu(QStringLiteral("Ferrramentas"));
    acaoCriarCopia = ferramentas->addAction(QStringLiteral("Criar uma copia desse lançamento..."));
    acaoCriarCopia->setObjectName(QStringLiteral("Criarumacpiadesselanamento1"));
    connect(acaoCriarCopia, &QAction::triggered, this, [this] { criarCopia(); });

    // Shown only: every save marks the entry for upload again.
    checkSincronizado = new QCheckBox(QStringLiteral("Lançamento Sincronizado..."), this);
    checkSincronizado->setObjectName(QStringLiteral("checkSincronizado"));
    checkSincronizado->setEnabled(false);
    auto* topo = new QHBoxLayout;
    topo->addWidget(rotuloCopiarId(this, QStringLiteral("edID")));
    topo->addStretch();
    topo->addWidget(checkSincronizado);

    auto* l = new QVBoxLayout(this);
    l->setMenuBar(menu);
    l->addLayout(topo);
    // The pages scroll, so that the buttons below stay in view on the smallest screen.
    l->addWidget(areaRolavel(abas, this), 1);
    l->addWidget(edDescricao);
    l->addWidget(lbValidacao);
    l->addWidget(checkRecibo);
    l->addWidget(barraBotoes());
    connect(grupo("operacao"), &QButtonGroup::idToggled, this, [this](int posicao, bool marcado) {
        // A change of choice toggles two buttons, the old one off and the new one on. Only the
        // second call carries the new operation.
        if (!marcado) return;
        // The choice in the group's order (the record may take it after this handler).
        seguirPessoaDaOperacao(operacoesDoFormulario().value(posicao, kOperacaoNenhuma));
        atualizarVisibilidade();
    });
}

// Swaps the proposed person along with the operation while a new entry has two candidates. With
// pessoaid "A" and pessoaidPagar "B", choosing to pay or debit proposes B, and other operations
// propose A. If the user has picked "C", it matches neither and stays. Without pessoaidPagar, or
// on a stored entry, nothing happens.
void TformLancamentosFormulario::seguirPessoaDaOperacao(int op)
{
    if (pessoaidPagar.isEmpty() || registro().estado() != RegistroBuffer::Estado::Inserindo) return;
    const QString atual = registro().valor("pessoaid").toString();
    if (atual != pessoaid && atual != pessoaidPagar) return; // a person the user picked stays
    const QString pessoa = op == kOperacaoPagar || op == kOperacaoDebito ? pessoaidPagar : pessoaid;
    if (pessoa == atual) return;
    // The record and the box are set separately, because the box is not redrawn from the record
    // here.
    registro().definir("pessoaid", pessoa);
    // Only the person's box: the operation's own is still being chosen.
    if (auto* caixa = qobject_cast<CampoPesquisa*>(controle("pessoaid"))) caixa->definirId(pessoa);
}

QString TformLancamentosFormulario::permissao() const { return QString::fromUtf8(kPermissaoCadastrarLancamentos); }

// Builds the first values of a new record from the members the opener preset. Empty ones fall
// back: the register and the responsible employee to those of the session, the instalment to "1/1"
// and the document to "*". criarCopia depends on this too, as it loads the members from the
// original and then calls it.
QVariantMap TformLancamentosFormulario::valoresNovo() const
{
    // Read once, so that the emission and the due date come from the same moment. Two readings
    // around midnight could fall on different days.
    const QDateTime agora = QDateTime::currentDateTime();
    return {{"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
            {"operacao", operacao},
            {"caixaid", caixaid.isEmpty() ? lerSessao(&TSessaoGlobal::caixaId) : caixaid},
            {"caixaorigemid", caixaorigemid},
            {"comercioid", comercioid},
            {"contratoid", contratoid},
            {"projetoid", projetoid},
            {"osid", osid},
            {"itemid", itemid},
            {"origemid", origemid},
            {"animalid", animalid},
            {"pessoaid", pessoaid},
            {"categoria", categoria},
            {"parcela", parcela.isEmpty() ? QStringLiteral("1/1") : parcela},
            {"documento", documento.isEmpty() ? QStringLiteral("*") : documento},
            {"formadepagamento", formadepagamento},
            {"descricao", descricao},
            {"valor", valor},
            {"comissao", comissao},
            {"emissao", agora},
            {"vencimento", agora.date()},
            {"funcionarioid", funcionarioid.isEmpty() ? lerSessao(&TSessaoGlobal::usuarioId) : funcionarioid},
            {"status", kStatusLancamentoAtivo}};
}

bool TformLancamentosFormulario::aoMostrar()
{
    carregarListas();
    return true;
}

// Each list has a first source and a fallback that is used only when the first one comes back
// empty; the two are not merged.
void TformLancamentosFormulario::carregarListas()
{
    QStringList categorias;
    listarCategorias(QStringLiteral("categoriasdelancamentos"), categorias);
    if (categorias.isEmpty()) listarCategoriasLancamentos(categorias);
    QStringList formas;
    listarCategorias(QStringLiteral("formasdepagamentos"), formas);
    if (formas.isEmpty()) formas = formasPagamentoPadrao();
    // A completer only suggests, so a category or payment form outside the lists can still be
    // typed.
    controle<QLineEdit>("categoria")->setCompleter(new QCompleter(categorias, this));
    controle<QLineEdit>("formadepagamento")->setCompleter(new QCompleter(formas, this));
}

// Fits the form to the record just loaded, and criarCopia calls it again for the copy. The
// controls are only disabled here, not enabled again, so whoever reuses the form for another
// record must enable them first.
void TformLancamentosFormulario::aoCarregar()
{
    const bool existente = registro().estado() != RegistroBuffer::Estado::Inserindo;
    // Remembers the emission proposed for a new entry, so that gravarRegistro can tell whether the
    // user changed it. For a stored entry it is left invalid, which rules out the path that writes
    // the current time.
    m_emissaoInicial = existente ? QDateTime() : registro().valor("emissao").toDateTime();
    if (existente) {
        caixaid = registro().valor("caixaid").toString();
        // A closing entry and a removed one can be viewed but not saved from this form.
        btnSalvar->setEnabled(registro().valor("operacao").toInt() != kOperacaoFechamento &&
                              registro().valor("status").toInt() != kStatusLancamentoRemovido);
        // Without the right, nothing that changes the entry's money can be changed.
        if (!verificarPermissao(QString::fromUtf8(kPermissaoEditarLancamentos), false))
            for (const QString& c : camposProtegidosLancamento())
                if (QWidget* w = controle(c)) w->setEnabled(false);
    } else if (!verificarPermissao(QString::fromUtf8(kPermissaoEditarLancamentos), false)) {
        // On a new entry the user without the editing right still fills in the value and the rest.
        // Only these three keep what valoresNovo proposed.
        for (const char* c : {"emissao", "comissao", "funcionarioid"})
            if (QWidget* w = controle(c)) w->setEnabled(false);
    }
    checkSincronizado->setChecked(registro().valor("sincronizado").toInt() == 1);
    // The locks asked for by the opener come after the rights, and can only restrict further. In a
    // copy they apply again, since criarCopia enables the protected fields before it calls this
    // method.
    if (caixaBloqueado) controle("caixaid")->setEnabled(false);
    if (caixaOrigemBloqueado) controle("caixaorigemid")->setEnabled(false);
    atualizarVisibilidade();
    carregarQuitacoes();
    atualizarDocumentos();
}

void TformLancamentosFormulario::atualizarVisibilidade()
{
    const int op = registro().valor("operacao").toInt();
    // The source register matters only in a transfer, and the due date only for the operations
    // that operacaoAPrazo accepts. Hiding a row does not clear its column in the record.
    m_principal->setRowVisible(controle("caixaorigemid"), op == kOperacaoTransferencia);
    m_principal->setRowVisible(controle("vencimento"), operacaoAPrazo(op));
}

// Loads the settlements of the current id and shows their tab only when there are some. It can run
// many times on one form: after loading, after a settlement is cancelled and after a copy is made.
void TformLancamentosFormulario::carregarQuitacoes()
{
    QString erro;
    const bool ok = gradeQuitacoes->recarregar(consultaQuitacoes(id), QString(), &erro);
    // The error is told only while modoProducao is 0. In other modes a failed query looks the same
    // as an entry without settlements, and the tab goes away.
    if (!ok && SessaoGlobal.modoProducao.load() == 0) mensagens().erro(QStringLiteral("Erro 664: ") + erro);
    gradeQuitacoes->modelo()->buscarTodas();
    // indexOf gives -1 while the page is not a tab. Both uses below test it, so a repeated call
    // neither adds the tab twice nor removes another one.
    const int indice = abas->indexOf(m_paginaQuitacoes);
    if (!ok || !gradeQuitacoes->temLinhas()) {
        // removeTab takes the page out without deleting it, so the same page and grid can be added
        // again later.
        if (indice >= 0) abas->removeTab(indice);
        m_paginaQuitacoes->hide();
        return;
    }
    if (indice < 0) abas->addTab(m_paginaQuitacoes, QStringLiteral("Quitações"));
    // Each value is rounded before it is added, so the total is the sum of rounded amounts and
    // hidden fractions cannot pile up in it.
    double total = 0;
    for (int i = 0; i < gradeQuitacoes->modelo()->linhas(); ++i)
        total += arredondarDinheiro(gradeQuitacoes->modelo()->valor(i, "valor").toDouble());
    lbTotalQuitado->setText(QStringLiteral("Total Quitado: ") + floatParaMoeda(total));
}

void TformLancamentosFormulario::excluirQuitacao()
{
    if (!gradeQuitacoes->temLinhas()) return;
    // The result is not looked at: the reload that follows reads the settlements again either way.
    // If the last one is gone, the tab disappears with it.
    excluirLinha(opcoesExcluirLancamento(gradeQuitacoes->chaveAtual(), kStatusLancamentoRemovido, QStringLiteral("cancelar")));
    carregarQuitacoes();
}

// Turns the form into a new entry with the contents of the one shown. The values travel through
// the preset members, so valoresNovo sets the rest: emission now, due today, status active, and
// its fallbacks for fields left empty. Nothing is saved until the user does so.
void TformLancamentosFormulario::criarCopia()
{
    if (registro().estado() == RegistroBuffer::Estado::Fechado) return;
    const auto texto = [this](const char* c) { return registro().valor(QString::fromLatin1(c)).toString(); };
    // The members must be filled before cancelar and before the buffer is replaced, as the record
    // is their only source.
    itemid = texto("itemid");
    caixaid = texto("caixaid");
    origemid = texto("origemid");
    caixaorigemid = texto("caixaorigemid");
    comercioid = texto("comercioid");
    contratoid = texto("contratoid");
    animalid = texto("animalid");
    projetoid = texto("projetoid");
    pessoaid = texto("pessoaid");
    osid = texto("osid");
    descricao = texto("descricao");
    categoria = texto("categoria");
    parcela = texto("parcela");
    documento = texto("documento");
    formadepagamento = texto("formadepagamento");
    funcionarioid = texto("funcionarioid");
    valor = registro().valor("valor").toDouble();
    comissao = registro().valor("comissao").toDouble();
    const QVariant op = registro().valor("operacao");
    // toInt() would turn a null into 0, so the missing operation is mapped to kOperacaoNenhuma
    // explicitly.
    operacao = op.isNull() ? kOperacaoNenhuma : op.toInt();

    registro().cancelar();
    // The new id has to be in place before the record is opened. carregarQuitacoes also queries by
    // it, so the original's settlements are not shown for the copy.
    id = novoId();
    registro() = RegistroBuffer(QStringLiteral("lancamentos"));
    QString erro;
    if (!registro().abrirParaEdicao(formBanco().Banco(), id, valoresNovo(), &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao criar a cópia do lançamento."), erro));
        // The original's record has already been given up at this point, so there is nothing to
        // return to and the form closes.
        reject();
        return;
    }
    // The copy is a new entry: what guarded the original's money gives way to the rules of a
    // new one. An opening or closing belongs to its register's operation and is not written
    // from here.
    for (const QString& c : camposProtegidosLancamento())
        if (QWidget* w = controle(c)) w->setEnabled(true);
    // aoCarregar sets this button only for stored entries. Without this line, a copy made from a
    // removed entry would keep the button disabled.
    btnSalvar->setEnabled(operacao != kOperacaoFechamento);
    lbValidacao->hide();
    exibirRegistro();
    aoCarregar();
    mensagens().informar(QStringLiteral("Copia Criada com Sucesso!"));
}

// Shows the reason and takes the user to the field. The first tab is opened before the focus is
// set, because a box on a hidden page cannot show it. When no control belongs to coluna, only the
// message appears.
void TformLancamentosFormulario::falhar(const QString& mensagem, const QString& coluna)
{
    lbValidacao->setText(mensagem);
    lbValidacao->show();
    abas->setCurrentIndex(0);
    if (QWidget* w = controle(coluna)) w->setFocus();
}

bool TformLancamentosFormulario::validar()
{
    // campos is a snapshot for the checks. A value picked in a dialog below must go into both the
    // record and this map, or the checks would judge the old one.
    QVariantMap campos;
    for (const QString& c : registro().campos()) campos.insert(c, registro().valor(c));
    if (!campos.value("operacao").isNull() && campos.value("operacao").toInt() != kOperacaoNenhuma &&
        campos.value("caixaid").toString().isEmpty()) {
        // To book, the register is chosen as the working register.
        TformCaixasEscolha e(this);
        e.exec();
        // Closing the dialog without a choice is not an error here. The register stays empty, and
        // validarLancamento decides what that means.
        if (!e.ItemSelecionado.isEmpty()) {
            registro().definir("caixaid", e.ItemSelecionado);
            campos.insert("caixaid", e.ItemSelecionado);
            exibirRegistro();
        }
    }
    // One failure is reported at a time. Only a missing employee can be put right on the spot;
    // after the pick the whole check runs again, since another field may now be the one that
    // fails.
    FalhaLancamento f = validarLancamento(campos);
    if (f.campo == CampoLancamento::Funcionario) {
        mensagens().avisar(QStringLiteral("Informe o funcionário responsável por este lançamento"));
        const QString escolhido = escolherPessoa(this, true);
        if (!escolhido.isEmpty()) {
            registro().definir("funcionarioid", escolhido);
            campos.insert("funcionarioid", escolhido);
            exibirRegistro();
            f = validarLancamento(campos);
        }
    }
    // Links a failed field to the column whose control gets the focus. A field that is not listed
    // gives an empty name, so falhar shows only the message.
    static const QHash<CampoLancamento, QString> colunas = {
        {CampoLancamento::Caixa, "caixaid"},           {CampoLancamento::Emissao, "emissao"},
        {CampoLancamento::Vencimento, "vencimento"},   {CampoLancamento::Funcionario, "funcionarioid"},
        {CampoLancamento::Categoria, "categoria"},     {CampoLancamento::Valor, "valor"},
        {CampoLancamento::FormaPagamento, "formadepagamento"}, {CampoLancamento::Descricao, "descricao"},
    };
    if (f) {
        falhar(f.mensagem, colunas.value(f.campo));
        return false;
    }
    QString erro;
    if (!podeGravarLancamento(campos, &erro)) {
        falhar(erro, QString());
        return false;
    }
    // The normalised values go back to the record only after both checks have passed, so a refused
    // entry keeps what the user typed. Only these five columns are taken from the result.
    const QVariantMap normal = normalizarLancamento(campos);
    for (const char* c : {"categoria", "formadepagamento", "vencimento", "valor", "comissao"})
        registro().definir(c, normal.value(c));
    lbValidacao->hide();
    return true;
}

// Saves in one of two ways. A new entry whose emission was left as proposed goes to
// gravarLancamento with EmissaoLancamento::Agora; everything else takes the base class's path.
bool TformLancamentosFormulario::gravarRegistro(QString* erro)
{
    const QDateTime emissao = registro().valor("emissao").toDateTime();
    // Compares whole seconds. Proposed at 10:00:00 and saved at 10:07 with the box untouched, the
    // difference is 0 and the entry counts as issued now. Changed to 09:30:00, it is -1800 and the
    // typed time is kept. Lost milliseconds still give 0.
    const bool agora = registro().estado() == RegistroBuffer::Estado::Inserindo && m_emissaoInicial.isValid() &&
                       emissao.isValid() && m_emissaoInicial.secsTo(emissao) == 0;
    if (!agora) return TformFormularioBase::gravarRegistro(erro);
    // Null columns are left out, so the writer receives only what has a value. The id is added
    // from the form itself.
    QVariantMap campos;
    for (const QString& c : registro().campos())
        if (!registro().valor(c).isNull()) campos.insert(c, registro().valor(c));
    campos.insert("id", id);
    // Filled apart from erro, so a refusal can be passed to recusarGravacao while other failures
    // are reported through erro alone.
    QString recusa;
    if (!gravarLancamento(campos, erro, EmissaoLancamento::Agora, &recusa)) {
        if (!recusa.isEmpty()) recusarGravacao(recusa);
        return false;
    }
    // The row as written (the server's time in it), edited from here on as a stored one.
    if (!registro().carregar(formBanco().Banco(), id, erro)) return false;
    // The record leaves the inserting state, so a second save updates this row through the base
    // path. Clearing m_emissaoInicial closes the other path as well.
    registro().editar();
    m_emissaoInicial = QDateTime();
    exibirRegistro();
    return true;
}

// Checks the entry against what the sale owes, on the connection it is given. Both outcomes other
// than success return false, but only a refusal is passed on to recusarGravacao. erro is read
// there, so it must not be null.
bool TformLancamentosFormulario::conferirNaGravacao(const QSqlDatabase& db, QString* erro)
{
    QVariantMap campos;
    for (const QString& c : registro().campos())
        if (!registro().valor(c).isNull()) campos.insert(c, registro().valor(c));
    campos.insert("id", id);
    bool recusada = false;
    if (conferirDevidoVenda(db, {campos}, erro, &recusada)) return true;
    if (recusada) recusarGravacao(*erro);
    return false;
}

// The id is set before exec, so the form opens on this entry. The call returns when the form is
// closed and does not tell whether anything was saved; a caller that shows the entry has to
// reload.
void abrirLancamento(QWidget* pai, const QString& id)
{
    TformLancamentosFormulario f(pai);
    f.id = id;
    f.exec();
}

// True means that a row was there and its entry was opened, not that it was changed. False means
// the grid was empty.
bool abrirLancamentoDaGrade(QWidget* pai, const TGradeConsulta* grade)
{
    if (!grade->temLinhas()) return false;
    abrirLancamento(pai, grade->chaveAtual());
    return true;
}
