/*
 * Edits one row of animais in tabbed pages, with grids for the rows that hang on it. Plain fields
 * are bound by montarCampos; the species and breed combos and the four link fields are tied to the
 * record by hand, so aoCarregar fills them and their handlers write back through
 * registro().definir. Group membership and entry links skip that record: their buttons write by id
 * through formBanco() and then reload the grid. The grids and the balance are read by id as well,
 * so they show what is stored, not what is being typed.
 */
#include "modules/fazenda/windows/uAnimaisFormulario.h"

#include "core/windows/base/controlesJanela.h"
#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/categoriasCombo.h"
#include "core/windows/comandos/escolherRegistrada.h"
#include "modules/fazenda/funcaoAnimais.h"
#include "modules/fazenda/windows/uAnimaisLoteGerar.h"
#include "modules/fazenda/windows/uAnimaisManejos.h"
#include "modules/fazenda/windows/uAnimaisPesquisa.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/windows/abrirPorNome.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Empty text becomes a null of string type, so a cleared link or breed reaches the record as "no
// value" instead of as an empty string. "NELORE" passes through unchanged.
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }

// Shared by the parent pickers and the member picker. With somenteIndividuos the search is set to
// single animals before the user chooses; without it the window keeps its own filter, so a batch
// or group can be picked as mother or father too.
QString escolherAnimalNaPesquisa(QWidget* pai, bool somenteIndividuos)
{
    return escolherNaPesquisa<TformAnimaisPesquisa>(pai, [somenteIndividuos](TformAnimaisPesquisa& p) {
        if (somenteIndividuos) p.definirTipoLote(TformAnimaisPesquisa::Individual, true);
    });
}
}

// The pickers are members filled in before the pages are built. The button and link handlers
// capture this and look the member up when clicked, so a picker replaced after construction is the
// one that runs.
TformAnimaisFormulario::TformAnimaisFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formAnimaisFormulario"), QStringLiteral("animais"), pai)
{
    setWindowTitle(QStringLiteral(".:: Animais - Cadastro ::."));
    resize(980, 620);
    escolherEmpresa = [](QWidget* j) {
        // Only the row's company: the session's selected company stays.
        TformEmpresasPesquisa e(j);
        // The answer is read from itemSelecionado, not from the result of exec, so it must stay
        // empty when no company is picked.
        e.somentePesquisa = 1;
        e.exec();
        return e.itemSelecionado;
    };
    escolherPessoa = [](QWidget* j) { return ganchosCadastros().escolherPessoa(j); };
    escolherAnimal = [](QWidget* j) { return escolherAnimalNaPesquisa(j, false); };
    escolherIndividuo = [](QWidget* j) { return escolherAnimalNaPesquisa(j, true); };
    escolherLancamento = [](QWidget* j) { return escolherLancamentoNaPesquisa(j); };
    // loteid has to be set before exec, because the generator loads the group's members as soon as
    // it is shown. exec blocks, so gerarIndividuos goes on only after the dialog has closed.
    abrirGerador = [](QWidget* j, const QString& loteid) {
        TformAnimaisLoteGerar g(j);
        g.loteid = loteid;
        g.exec();
    };

    abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("abas"));
    // The basic data page goes in first: atualizarAbas and validar go back to it by index 0. The
    // other pages can move, since the ones that get hidden are found by pointer.
    montarDadosBasicos();
    montarIndividuos();
    montarMatriz();
    montarFinanceiro();
    montarManejos();
    montarProducao();
    QWidget* obs = novaPagina(abas, QStringLiteral("Observações"));
    montarCampos(obs, {{.rotulo = QString(), .coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo,
                        .mensagemTamanho = "As observações podem ter no máximo %1 caracteres."}});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(abas, 1);
    layout->addWidget(barraBotoes());
}

// Builds the bound fields first and then the controls that montarCampos doesn't cover: two
// editable combos and four link fields. These last six need the help of aoCarregar, mostrarNomes
// and escolherVinculo to stay in step with the record.
void TformAnimaisFormulario::montarDadosBasicos()
{
    QWidget* dados = novaPagina(abas, QStringLiteral("Dados Básicos"));
    const auto M = FormatoEdicao::Maiusculas;
    montarCampos(dados, {
        {.rotulo = "Tipo de Cadastro", .coluna = "tipolote", .nome = "grupoTipoLote", .tipo = TipoCampo::Radios,
         .opcoes = {{QStringLiteral("Único"), kAnimalUnico},
                    {QStringLiteral("Genérico"), kAnimalGenerico},
                    {QStringLiteral("Grupo"), kAnimalGrupo}}},
        {.rotulo = "Sexo", .coluna = "sexo", .nome = "grupoSexo", .tipo = TipoCampo::Radios,
         .opcoes = {{QStringLiteral("Indefinido"), kSexoIndefinido},
                    {QStringLiteral("Macho"), kSexoMacho},
                    {QStringLiteral("Fêmea"), kSexoFemea}}},
        {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
         .opcoes = {{QStringLiteral("Ativo"), kAnimalAtivo},
                    {QStringLiteral("Vendido"), kAnimalVendido},
                    {QStringLiteral("Abatido"), kAnimalAbatido},
                    {QStringLiteral("Desaparecido"), kAnimalDesaparecido}}},
        {.rotulo = "Código", .coluna = "codigo", .nome = "edCodigo", .dica = "Código, Brinco, ID"},
        {.rotulo = "Nome", .coluna = "nome", .formato = M, .nome = "edNome"},
        {.rotulo = "Nascimento", .coluna = "nascimento", .formato = FormatoEdicao::Data, .nome = "edNascimento"},
        {.rotulo = "Aquisição", .coluna = "aquisicao", .formato = FormatoEdicao::Data, .nome = "edAquisicao"},
    });
    // These groups exist only once montarCampos has created the radios, so the lookup must follow
    // it. They are kept as members because atualizarAbas reads them and aoCarregar locks the kind.
    grupoTipoLote = grupo(QStringLiteral("tipolote"));
    grupoSexo = grupo(QStringLiteral("sexo"));
    cbEspecie = new QComboBox(dados);
    cbEspecie->setObjectName(QStringLiteral("cbEspecie"));
    cbRaca = new QComboBox(dados);
    cbRaca->setObjectName(QStringLiteral("cbRaca"));
    // The standard lists fill the combos at construction; aoMostrar later loads the registered
    // categories into the same combos. Both steps come before or apart from the record, which is
    // why the text is set again in aoCarregar.
    cbEspecie->addItems(especiesPadrao());
    cbRaca->addItems(racasPadrao());
    edEmpresa = new CampoVinculo(QStringLiteral("edEmpresa"), dados);
    edProprietario = new CampoVinculo(QStringLiteral("edProprietario"), dados);
    edMae = new CampoVinculo(QStringLiteral("edMae"), dados);
    edPai = new CampoVinculo(QStringLiteral("edPai"), dados);
    auto* fv = new QFormLayout;
    fv->addRow(QStringLiteral("Espécie"), cbEspecie);
    fv->addRow(QStringLiteral("Raça"), cbRaca);
    fv->addRow(QStringLiteral("Empresa"), edEmpresa);
    fv->addRow(QStringLiteral("Proprietário do Animal"), edProprietario);
    fv->addRow(QStringLiteral("Origem Mãe"), edMae);
    fv->addRow(QStringLiteral("Origem Pai"), edPai);
    // The cast relies on novaPagina giving the page a QVBoxLayout. With another layout type there
    // the call would be undefined behaviour, so the two must change together.
    static_cast<QVBoxLayout*>(dados->layout())->addLayout(fv);
    for (QComboBox* c : {cbEspecie, cbRaca}) {
        // Editable, so a species or breed that isn't in the list can be typed. editTextChanged
        // covers both typing and choosing from the list, which makes one handler enough.
        c->setEditable(true);
        connect(c, &QComboBox::editTextChanged, this, [this, c](const QString& t) {
            // The text can also change while no row is open, for instance when the list is
            // refilled; there is then nothing to write to.
            if (registro().estado() == RegistroBuffer::Estado::Fechado) return;
            // The record gets capitals while the combo keeps what was typed: "nelore" on screen is
            // "NELORE" in raca. An emptied combo stores null.
            registro().definir(c == cbEspecie ? QStringLiteral("especie") : QStringLiteral("raca"), textoOuNulo(t.toUpper()));
        });
    }

    // buttonClicked comes from the user's clicks and not from radios ticked by code, so loading a
    // row doesn't pass here and aoCarregar calls atualizarAbas itself.
    for (QButtonGroup* g : {grupoTipoLote, grupoSexo})
        connect(g, &QButtonGroup::buttonClicked, this, [this] { atualizarAbas(); });
    edEmpresa->teclaAbre = edProprietario->teclaAbre = edMae->teclaAbre = edPai->teclaAbre = true;
    // validar calls this same function when the company is missing, so it must work without a
    // click on the field.
    edEmpresa->aoEscolher = [this] { escolherVinculo(QStringLiteral("empresaid"), escolherEmpresa); };
    edProprietario->aoEscolher = [this] { escolherVinculo(QStringLiteral("proprietarioid"), escolherPessoa); };
    edMae->aoEscolher = [this] { escolherVinculo(QStringLiteral("maeid"), escolherAnimal); };
    edPai->aoEscolher = [this] { escolherVinculo(QStringLiteral("paiid"), escolherAnimal); };
}

// Membership is a link on the member's side: adding gives the chosen animal this form's id as its
// batch, and removing gives it an empty one. Both buttons reload the grid even after an error, so
// it goes back to what is stored.
void TformAnimaisFormulario::montarIndividuos()
{
    TabIndividuos = novaPagina(abas, QStringLiteral("Indivíduos"));
    QHBoxLayout* bi = barraNaPagina(TabIndividuos);
    btnAdicionarAnimal = criarBotao(QStringLiteral("Adicionar Animal"), QStringLiteral("btnAdicionarAnimal"), TabIndividuos);
    btnRemoverDoLote = criarBotao(QStringLiteral("Remover do Lote"), QStringLiteral("btnRemoverDoLote"), TabIndividuos);
    btnGerarIndividuos = criarBotao(QStringLiteral("Gerar Indivíduos"), QStringLiteral("btnGerarIndividuos"), TabIndividuos);
    for (QPushButton* b : {btnAdicionarAnimal, btnRemoverDoLote, btnGerarIndividuos}) bi->addWidget(b);
    bi->addStretch(1);
    gridMembros = gradeNaPagina(TabIndividuos, QStringLiteral("gridMembros"),
                                {{"especie", QStringLiteral("Espécie"), 100},
                                 {"raca", QStringLiteral("Raça"), 100},
                                 {"codigo", QStringLiteral("Código"), 80},
                                 {"nome", QStringLiteral("Nome"), 250}});

    connect(btnAdicionarAnimal, &QPushButton::clicked, this, [this] {
        const QString membro = escolherIndividuo(this);
        // A cancelled search must stop here; going on would call definirLoteAnimal without an
        // animal.
        if (membro.isEmpty()) return;
        QString erro;
        if (!definirLoteAnimal(formBanco().Banco(), membro, id, &erro))
            mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao adicionar o animal ao lote."), erro));
        carregarMembros();
    });
    connect(btnRemoverDoLote, &QPushButton::clicked, this, [this] {
        if (!gridMembros->temLinhas()) return;
        QString erro;
        // The empty QString is the batch id: the member ends up in no batch. The first argument
        // after the connection is the member's own key from the grid, not this form's id.
        if (!definirLoteAnimal(formBanco().Banco(), gridMembros->chaveAtual(), QString(), &erro))
            mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao remover o animal do lote."), erro));
        carregarMembros();
    });
    connect(btnGerarIndividuos, &QPushButton::clicked, this, &TformAnimaisFormulario::gerarIndividuos);
}

// The page is built whatever the sex, and atualizarAbas decides whether it shows. Hiding it clears
// nothing, so dates already typed are still there if the sex is changed back.
void TformAnimaisFormulario::montarMatriz()
{
    TabMatriz = novaPagina(abas, QStringLiteral("Matriz"));
    montarCampos(TabMatriz, {
        {.rotulo = "Provável Parto", .coluna = "provavelparto", .formato = FormatoEdicao::Data, .nome = "edProvavelParto"},
        {.rotulo = "Último Acasalamento", .coluna = "ultimoacasalamento", .formato = FormatoEdicao::Data,
         .nome = "edUltimoAcasalamento"},
        {.rotulo = "Último Parto", .coluna = "ultimoparto", .formato = FormatoEdicao::Data, .nome = "edUltimoParto"},
        {.rotulo = "Prenha?", .coluna = "prenhez", .nome = "grupoPrenhez", .tipo = TipoCampo::Radios,
         .opcoes = {{QStringLiteral("Sim"), 1}, {QStringLiteral("Não"), 0}}},
    });
}

// Lists the entries tied to this animal and their balance. Each handler that may change an entry
// or its link ends in carregarLancamentos, which renews the grid and the balance together; a new
// handler here should do the same or the two will disagree.
void TformAnimaisFormulario::montarFinanceiro()
{
    QWidget* fin = novaPagina(abas, QStringLiteral("Financeiro"));
    QHBoxLayout* bf = barraNaPagina(fin);
    QPushButton* lbFinanceiro = criarRotuloClicavel(QStringLiteral("Lançamentos Financeiros Relacionários ao Lote / Animal"),
                                                    QStringLiteral("lbFinanceiro"), fin);
    btnAssociarLancamento = criarBotao(QStringLiteral("Associar um Lançamento "), QStringLiteral("btnAssociarLancamento"), fin);
    btnNovoLancamento = criarBotao(QStringLiteral("Novo"), QStringLiteral("btnNovoLancamento"), fin);
    btnRemoverAssociacao = criarBotao(QStringLiteral("Remover Associação"), QStringLiteral("btnRemoverAssociacao"), fin);
    bf->addWidget(lbFinanceiro);
    bf->addStretch(1);
    for (QPushButton* b : {btnAssociarLancamento, btnNovoLancamento, btnRemoverAssociacao}) bf->addWidget(b);
    gridFinanceiro = gradeNaPagina(fin, QStringLiteral("gridFinanceiro"),
                                   {{"operacaonome", QStringLiteral("Operação"), 120, FormatoCampo::Texto},
                                    {"categoria", QStringLiteral("Categoria"), 140},
                                    {"valor", QStringLiteral("Valor"), 90, FormatoCampo::Moeda},
                                    {"valorquitado", QStringLiteral("Valor Quitado"), 90, FormatoCampo::Moeda},
                                    {"vencimento", QStringLiteral("Vencimento"), 90},
                                    {"parcela", QStringLiteral("Parc."), 50},
                                    {"documento", QStringLiteral("Documento"), 80},
                                    {"emissao", QStringLiteral("Emissão"), 120},
                                    {"comissao", QStringLiteral("Comissão"), 80, FormatoCampo::Moeda},
                                    {"formadepagamento", QStringLiteral("Forma de Pagamento"), 120}});
    // Holds a starting text until the first carregarLancamentos. It is a button dressed as a
    // label, so a click can run calcularSaldo without reloading the list.
    lbSaldo = criarRotuloClicavel(kSaldoAnimalInicial, QStringLiteral("lbSaldo"), fin);
    fin->layout()->addWidget(lbSaldo);
    connect(lbSaldo, &QPushButton::clicked, this, &TformAnimaisFormulario::calcularSaldo);

    connect(lbFinanceiro, &QPushButton::clicked, this, &TformAnimaisFormulario::carregarLancamentos);
    connect(btnAssociarLancamento, &QPushButton::clicked, this, [this] {
        const QString lancamento = escolherLancamento(this);
        if (!lancamento.isEmpty()) {
            QString erro;
            if (!vincularLancamentoAnimal(formBanco().Banco(), lancamento, id, &erro))
                mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao associar o lançamento."), erro));
        }
        // Runs after a cancelled choice too, which costs one query and leaves the links as they
        // were.
        carregarLancamentos();
    });
    connect(btnNovoLancamento, &QPushButton::clicked, this, [this] {
        // No register given: the entry form books on the working register, or asks for one,
        // as it does for every new entry.
        abrirLancamento(this, {.id = novoId(), .animalid = id});
        carregarLancamentos();
    });
    connect(btnRemoverAssociacao, &QPushButton::clicked, this, [this] {
        if (gridFinanceiro->temLinhas()) {
            QString erro;
            // Same call as for linking, with an empty animal id to undo it. The entry is named by
            // its grid key; nothing here asks for its deletion.
            if (!vincularLancamentoAnimal(formBanco().Banco(), gridFinanceiro->chaveAtual(), QString(), &erro))
                mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao remover a associação."), erro));
        }
        carregarLancamentos();
    });
    connect(gridFinanceiro, &QTableView::doubleClicked, this, [this] {
        if (!gridFinanceiro->temLinhas()) return;
        // An existing entry is opened by its key alone; its animal is already part of the stored
        // row.
        abrirLancamento(this, {.id = gridFinanceiro->chaveAtual()});
        carregarLancamentos();
    });
}

// Handlings are rows of the tarefas table, opened in their own window by abrirManejo. The button
// passes true for a new one and the double click passes false for the current row.
void TformAnimaisFormulario::montarManejos()
{
    QWidget* man = novaPagina(abas, QStringLiteral("Manejos"));
    QHBoxLayout* bm = barraNaPagina(man);
    QPushButton* lbManejos =
        criarRotuloClicavel(QStringLiteral("HISTÓRICO DE MANEJOS REALIZADOS"), QStringLiteral("lbManejos"), man);
    btnAdicionarManejo = criarBotao(QStringLiteral("Adicionar Novo"), QStringLiteral("btnAdicionarManejo"), man);
    btnExcluirManejo = criarBotao(QStringLiteral("Excluir Manejo"), QStringLiteral("btnExcluirManejo"), man);
    bm->addWidget(lbManejos);
    bm->addStretch(1);
    bm->addWidget(btnAdicionarManejo);
    bm->addWidget(btnExcluirManejo);
    gridManejos = gradeNaPagina(man, QStringLiteral("gridManejos"),
                                {{"categoria", QStringLiteral("Tipo"), 160},
                                 {"descricao", QStringLiteral("Descrição"), 250},
                                 {"statusnome", QStringLiteral("Status"), 90, FormatoCampo::Texto},
                                 {"peso", QStringLiteral("Peso"), 70},
                                 {"conclusaoefetiva", QStringLiteral("Data"), 120}});

    connect(lbManejos, &QPushButton::clicked, this, &TformAnimaisFormulario::carregarManejos);
    connect(btnAdicionarManejo, &QPushButton::clicked, this, [this] { abrirManejo(true); });
    connect(gridManejos, &QTableView::doubleClicked, this, [this] { abrirManejo(false); });
    connect(btnExcluirManejo, &QPushButton::clicked, this, [this] {
        if (!gridManejos->temLinhas()) return;
        // The request names the permission that the removal needs and gives kManejoCancelado as
        // the new status for the row. The grid is reloaded whatever the outcome, so a refusal
        // simply shows the row again.
        excluirLinha(OpcoesExcluirLinha{.tabela = QStringLiteral("tarefas"),
                                        .id = gridManejos->chaveAtual(),
                                        .permissao = textoPermissao(Permissao::ExcluirRegistroManejosAnimais),
                                        .rotulo = QStringLiteral("Manejo Animal"),
                                        .novoStatus = kManejoCancelado});
        carregarManejos();
    });
}

// A read-only list: the lines come from sales, and a double click opens the sale itself. The query
// is repeated after that, since the sale may have been changed meanwhile.
void TformAnimaisFormulario::montarProducao()
{
    QWidget* prod = novaPagina(abas, QStringLiteral("Produção de Itens"));
    QHBoxLayout* bp = barraNaPagina(prod);
    QPushButton* lbProducao = criarRotuloClicavel(QStringLiteral("RELAÇÃO DOS ÚLTIMOS ITENS PRODUZIDOS POR ESTE ANIMAL"),
                                                  QStringLiteral("lbProducao"), prod);
    bp->addWidget(lbProducao);
    bp->addStretch(1);
    gridProducao = gradeNaPagina(prod, QStringLiteral("gridProducao"),
                                 {{"abertura", QStringLiteral("Abertura"), 120},
                                  {"fechamento", QStringLiteral("Fechamento"), 120},
                                  {"descricao", QStringLiteral("Descrição"), 300},
                                  {"quantidade", QStringLiteral("Quantidade"), 80}});

    connect(lbProducao, &QPushButton::clicked, this, [this] {
        gridProducao->recarregar(consultaProducaoAnimal(id), gridProducao->chaveAtual());
    });
    connect(gridProducao, &QTableView::doubleClicked, this, [this] {
        if (!gridProducao->temLinhas()) return;
        // The sale is found by the comercioid column, because the grid's own key isn't what
        // abrirVenda takes here. Passing chaveAtual instead would ask for the wrong id.
        abrirVenda(this, {.id = gridProducao->valorAtual(QStringLiteral("comercioid")).toString(), .tipo = 5});
        gridProducao->recarregar(consultaProducaoAnimal(id), gridProducao->chaveAtual());
    });
}

// A new animal starts with the session's company, so empresaid is normally filled before validar
// asks for it. The user can still change it through the link field, without touching the session.
QVariantMap TformAnimaisFormulario::valoresNovo() const { return valoresNovoAnimal(lerSessao(&TSessaoGlobal::empresaId)); }

QString TformAnimaisFormulario::permissao() const { return textoPermissao(Permissao::CadastrarAnimais); }

// What depends on the rest of the program is asked on showing, not in the constructor: the
// registered categories, and whether the windows for creating and for choosing an entry are
// available. A button whose window isn't there stays disabled.
bool TformAnimaisFormulario::aoMostrar()
{
    carregarCategoriasDBComboBox(QStringLiteral("especies"), cbEspecie);
    carregarCategoriasDBComboBox(QStringLiteral("racas"), cbRaca);
    btnNovoLancamento->setEnabled(lancamentoDisponivel());
    btnAssociarLancamento->setEnabled(extratoDisponivel());
    return true;
}

// Brings all that isn't bound by montarCampos in line with the row just loaded. The grids depend
// on id and the tabs on the ticked radios, so this must run once both are in place.
void TformAnimaisFormulario::aoCarregar()
{
    // The kind of a stored row stays what it was made.
    const bool novo = registro().estado() == RegistroBuffer::Estado::Inserindo;
    for (QAbstractButton* b : grupoTipoLote->buttons()) b->setEnabled(novo);
    // Setting a different text also fires the combo's handler, so the value goes back into the
    // record in capitals.
    cbEspecie->setEditText(coluna(QStringLiteral("especie")));
    cbRaca->setEditText(coluna(QStringLiteral("raca")));
    atualizarAbas();
    mostrarNomes();
    carregarMembros();
    carregarLancamentos();
    carregarManejos();
    // The first load has no current row, so no key is passed; the later reloads hand over
    // chaveAtual.
    gridProducao->recarregar(consultaProducaoAnimal(id));
    cbEspecie->setFocus();
}

// registro() isn't const, hence the cast; the value is only read. A null column comes back as an
// empty string, so callers can test for "not filled" with isEmpty alone.
QString TformAnimaisFormulario::coluna(const QString& nome) const
{
    return const_cast<TformAnimaisFormulario*>(this)->registro().valor(nome).toString();
}

// Decides from the ticked radios, not from the stored row, so the tabs follow each click before
// saving. With nothing ticked it assumes undefined sex and a single animal.
void TformAnimaisFormulario::atualizarAbas()
{
    const QVariant sexo = valorMarcado(grupoSexo);
    const QVariant tipo = valorMarcado(grupoTipoLote);
    const AbasAnimal a = abasAnimal(sexo.isNull() ? kSexoIndefinido : sexo.toInt(), tipo.isNull() ? kAnimalUnico : tipo.toInt());
    // Goes to the first page before hiding others, so the page being hidden is never the current
    // one and Qt doesn't have to pick a replacement.
    abas->setCurrentIndex(0);
    abas->setTabVisible(abas->indexOf(TabMatriz), a.matriz);
    abas->setTabVisible(abas->indexOf(TabIndividuos), a.individuos);
}

// Turns the four link ids in the record into names. As the ids come from the record and not from
// the table, a choice not yet saved shows at once. If the lookup finds no name, the field shows
// its placeholder: an empty maeid gives "* NÃO INFORMADO *".
void TformAnimaisFormulario::mostrarNomes()
{
    const auto nome = [this](const char* tabela, const char* col, const QString& vazio) {
        const QString n = obterNomeID(QString::fromLatin1(tabela), QStringLiteral("nome"), coluna(QString::fromLatin1(col)), QString());
        return n.isEmpty() ? vazio : n;
    };
    edEmpresa->setText(nome("empresas", "empresaid", QStringLiteral("Nenhuma")));
    edProprietario->setText(nome("pessoas", "proprietarioid", QStringLiteral("* Nenhum *")));
    edMae->setText(nome("animais", "maeid", QStringLiteral("* NÃO INFORMADO *")));
    edPai->setText(nome("animais", "paiid", QStringLiteral("* NÃO INFORMADO *")));
}

// Runs the picker, stores its answer in the column and redraws the names. Closing the picker
// without a choice counts as "none": the empty id turns into null and the link is cleared. That is
// also the way to take a mother or an owner off.
void TformAnimaisFormulario::escolherVinculo(const QString& col, const std::function<QString(QWidget*)>& escolher)
{
    const QString escolhido = escolher(this);
    registro().definir(col, textoOuNulo(escolhido));
    mostrarNomes();
}

// Checks the record's values, not the widgets, so each control must have written its change before
// this runs. One refusal is handled at a time, and the user is taken to the field concerned on the
// first page.
bool TformAnimaisFormulario::validar()
{
    const RecusaAnimal r = validarAnimal(coluna(QStringLiteral("empresaid")), coluna(QStringLiteral("especie")),
                                         coluna(QStringLiteral("nome")));
    if (!r.recusada()) return true;
    mensagens().avisar(r.mensagem);
    abas->setCurrentIndex(0);
    // A missing company opens its picker at once. The answer is still false, so the save has to be
    // asked for again even when a company was chosen.
    if (r.campo == CampoAnimal::Empresa) edEmpresa->aoEscolher();
    if (r.campo == CampoAnimal::Especie) cbEspecie->setFocus();
    if (r.campo == CampoAnimal::Nome) controle(QStringLiteral("nome"))->setFocus();
    return false;
}

void TformAnimaisFormulario::carregarMembros() { gridMembros->recarregar(consultaMembrosLote(id), gridMembros->chaveAtual()); }

void TformAnimaisFormulario::carregarLancamentos()
{
    // A failed reload leaves the list as it was; the balance is read all the same.
    gridFinanceiro->recarregar(consultaLancamentosAnimal(id), gridFinanceiro->chaveAtual());
    calcularSaldo();
}

// The balance is computed from the database by id. The placeholder goes in first, so an old amount
// doesn't stand for the new one if the reading doesn't finish.
void TformAnimaisFormulario::calcularSaldo()
{
    lbSaldo->setText(QStringLiteral("Não calculado!"));
    lbSaldo->setText(textoSaldoAnimal(saldoAnimal(formBanco().Banco(), id)));
}

void TformAnimaisFormulario::carregarManejos()
{
    gridManejos->recarregar(consultaManejosAnimal(id), gridManejos->chaveAtual());
}

// A new group is already being inserted and goes straight to gravar; a stored one that is just
// being shown must first be put into editing. If the save is refused nothing is generated, as the
// members would lack a stored group to copy.
void TformAnimaisFormulario::gerarIndividuos()
{
    // The generator copies the group as stored, so the group is saved first, checked as any save.
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    if (!gravar()) return;
    abrirGerador(this, id);
    // Saving ended the edit, so the record is opened again and the user can go on changing the
    // group after the generator closes, whether or not it made any animals.
    registro().editar();
    carregarMembros();
}

// Opens the handling window for a new row or for the current one. The first guard keeps an empty
// grid from opening a window without a key; the second asks for the permission to register before
// a new one is started.
void TformAnimaisFormulario::abrirManejo(bool novo)
{
    if (!novo && !gridManejos->temLinhas()) return;
    if (novo && !verificarPermissao(Permissao::RegistrarManejosAnimais)) return;
    TformAnimaisManejos m(this);
    m.id = novo ? novoId() : gridManejos->chaveAtual();
    // Just a new handling is told its animal; a stored one is found by its id and already has it.
    // Both values must be set before exec.
    if (novo) m.animalid = id;
    m.exec();
    carregarManejos();
}
