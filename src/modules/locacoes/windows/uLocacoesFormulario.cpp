/*
 * Edits one rental on top of the base form, which holds the record and calls the overrides here
 * for new values, permission, checks and what follows a load. The plain columns are described to
 * montarCampos, while company, person, item and employee are link fields: the record keeps their
 * ids and mostrarNomes looks up the names to show. A pick therefore goes from a picker into the
 * record and then back to the screen through mostrarNomes. The rental rules themselves are in
 * funcaoLocacoes; validar only hands over the values and reacts to a refusal.
 */
#include "modules/locacoes/windows/uLocacoesFormulario.h"

#include "core/access/tabelaPermissoes.h"
#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "modules/locacoes/funcaoLocacoes.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/itens/windows/uItensPesquisa.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// An empty id becomes a null of string type, so a link without a choice is held as null and not as
// empty text.
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
const QString kNenhum = QStringLiteral("* Nenhum *");
}

QString escolherItemLocacao(QWidget* pai)
{
    TformItensPesquisa* p = formItensPesquisa(pai);
    const QString id = escolherNaPesquisa<TformItensPesquisa>(*p, [](TformItensPesquisa& itens) {
        // Clearing comes first, so that it cannot undo the two kinds ticked right after it.
        itens.limparFiltros();
        itens.CheckProdutos->setChecked(true);
        itens.CheckItensPatrimoniais->setChecked(true);
        // Disabled boxes keep the user from adding kinds that cannot be rented while this pick is
        // open.
        for (QCheckBox* c : {itens.CheckInsumos, itens.CheckComplementos, itens.CheckServicos}) c->setEnabled(false);
    });
    // The kept picker serves other windows afterwards with every kind.
    for (QCheckBox* c : {p->CheckInsumos, p->CheckComplementos, p->CheckServicos}) c->setEnabled(true);
    // The boxes are enabled again before returning on either outcome; id is empty when nothing was
    // picked.
    return id;
}

TformLocacoesFormulario::TformLocacoesFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formLocacoesFormulario"), QStringLiteral("locacoes"), pai)
{
    setWindowTitle(QStringLiteral(".:: Locação de Itens ::."));
    // The three pickers are set to their real windows here and are called through the members, so
    // one assigned after construction takes effect at the next pick.
    escolherEmpresa = [](QWidget* j) {
        // The rental's company only: the session's selected company stays.
        TformEmpresasPesquisa e(j);
        e.somentePesquisa = 1;
        e.exec();
        return e.itemSelecionado;
    };
    escolherPessoa = [](QWidget* j) { return ganchosCadastros().escolherPessoa(j); };
    escolherItem = [](QWidget* j) { return escolherItemLocacao(j); };

    auto* pagina = new QWidget(this);
    edEmpresa = new CampoVinculo(QStringLiteral("edEmpresa"), pagina);
    edPessoa = new CampoVinculo(QStringLiteral("edPessoa"), pagina);
    edItem = new CampoVinculo(QStringLiteral("edItem"), pagina);
    edFuncionario = new CampoVinculo(QStringLiteral("edFuncionario"), pagina);
    edPessoa->teclaAbre = edItem->teclaAbre = edFuncionario->teclaAbre = true;
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Empresa"), edEmpresa);
    f->addRow(QStringLiteral("Nome da Pessoa"), edPessoa);
    f->addRow(QStringLiteral("Nome do Item (Objeto da Locação)"), edItem);
    f->addRow(QStringLiteral("Funcionário Responsável pela Entrega"), edFuncionario);
    auto* lp = new QVBoxLayout(pagina);
    lp->addLayout(f);
    montarCampos(pagina, {
        {.rotulo = "Data da Locação", .coluna = "datalocacao", .formato = FormatoEdicao::DataHora, .nome = "edDataLocacao"},
        {.rotulo = "Data Devolução", .coluna = "datadevolucao", .formato = FormatoEdicao::DataHora, .nome = "edDataDevolucao"},
        {.rotulo = "Data Prevista da Devolução", .coluna = "dataprevisao", .formato = FormatoEdicao::DataHora,
         .nome = "edDataPrevisao"},
        {.rotulo = "Quantidade", .coluna = "quantidade", .formato = FormatoEdicao::Quantidade, .nome = "edQuantidade"},
        {.rotulo = "Valor da Locação", .coluna = "valorlocado", .formato = FormatoEdicao::Moeda, .nome = "edValorLocado"},
        {.rotulo = "Valor Recebido", .coluna = "valorrecebido", .formato = FormatoEdicao::Moeda, .nome = "edValorRecebido"},
        {.rotulo = "Observações", .coluna = "obs", .nome = "edObs", .tipo = TipoCampo::Memo,
         .mensagemTamanho = "As observações podem ter no máximo %1 caracteres."},
        {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
         .opcoes = {{QStringLiteral("Pendente"), kLocacaoPendente},
                    {QStringLiteral("Devolvido"), kLocacaoDevolvida},
                    {QStringLiteral("Cancelado"), kLocacaoCancelada}}},
    });
    // Must come after montarCampos, which builds the status radios that this looks up by column
    // name.
    grupoStatus = grupo(QStringLiteral("status"));
    lbDataLocacao = criarRotuloClicavel(QStringLiteral("Data da Locação"), QStringLiteral("lbDataLocacao"), pagina);
    lbDataDevolucao = criarRotuloClicavel(QStringLiteral("Data Devolução"), QStringLiteral("lbDataDevolucao"), pagina);
    auto* agora = new QHBoxLayout;
    agora->addWidget(lbDataLocacao);
    agora->addWidget(lbDataDevolucao);
    agora->addStretch(1);
    lp->addLayout(agora);
    btnSalvar->setText(QStringLiteral("Salvar [F4]"));
    btnCancelar->setText(QStringLiteral("Cancelar [ESC]"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pagina, 1);
    layout->addWidget(barraBotoes());

    edEmpresa->aoEscolher = [this] {
        const QString e = escolherEmpresa(this);
        // An empty pick leaves the company as it was. The other three links differ: they go
        // through escolher, which writes null in that case.
        if (!e.isEmpty()) registro().definir(QStringLiteral("empresaid"), e);
        mostrarNomes();
    };
    edPessoa->aoEscolher = [this] { escolher(QStringLiteral("pessoaid"), escolherPessoa); };
    edItem->aoEscolher = [this] { escolher(QStringLiteral("itemid"), escolherItem); };
    edFuncionario->aoEscolher = [this] { escolher(QStringLiteral("funcionarioid"), escolherPessoa); };
    // Each label button stamps the current moment into its own date column, then redraws the
    // fields from the record. The column name is copied into the lambda because the loop variable
    // is gone by the time of a click. Clicking lbDataDevolucao, for example, writes datadevolucao
    // and leaves datalocacao and the status untouched.
    for (const auto& [botao, col] : {std::pair{lbDataLocacao, "datalocacao"}, std::pair{lbDataDevolucao, "datadevolucao"}})
        connect(botao, &QPushButton::clicked, this, [this, c = QString::fromLatin1(col)] {
            registro().definir(c, QDateTime::currentDateTime());
            exibirRegistro();
        });
}

// Starting values of a new rental: company and user come from the session, person and item from
// the public members. An opener that presets those two has to do so before the base form asks for
// these values.
QVariantMap TformLocacoesFormulario::valoresNovo() const
{
    return valoresNovaLocacao(lerSessao(&TSessaoGlobal::empresaId), lerSessao(&TSessaoGlobal::usuarioId), pessoaid, itemid,
                              QDateTime::currentDateTime());
}

QString TformLocacoesFormulario::permissao() const { return textoPermissao(Permissao::CadastrarLocacoesItens); }

// The link fields are not among the columns given to montarCampos, so their names have to be
// filled in separately after a load.
void TformLocacoesFormulario::aoCarregar() { mostrarNomes(); }

void TformLocacoesFormulario::mostrarNomes()
{
    // Reads the id from the record and looks up its name. An empty result, whether from a null id
    // or from a row without a name, shows the vazio text instead.
    const auto nome = [this](const char* tabela, const char* col, const QString& vazio) {
        const QString n = obterNomeID(QString::fromLatin1(tabela), QStringLiteral("nome"),
                                      registro().valor(QString::fromLatin1(col)).toString(), QString());
        return n.isEmpty() ? vazio : n;
    };
    edEmpresa->setText(nome("empresas", "empresaid", QString()));
    edPessoa->setText(nome("pessoas", "pessoaid", kNenhum));
    edItem->setText(nome("itens", "itemid", kNenhum));
    // Employees are rows of pessoas too, so the same table serves both the person and the
    // employee.
    edFuncionario->setText(nome("pessoas", "funcionarioid", kNenhum));
}

// Runs the picker, stores the id and refreshes the names. Closing a picker without a choice
// returns an empty id, which is stored as null and so clears the link; the field then shows the
// kNenhum text.
void TformLocacoesFormulario::escolher(const QString& coluna, const std::function<QString(QWidget*)>& picker)
{
    registro().definir(coluna, textoOuNulo(picker(this)));
    mostrarNomes();
}

// Copies the record into a map by column name, so that validarLocacao can judge the rental without
// knowing the form.
bool TformLocacoesFormulario::validar()
{
    QVariantMap campos;
    for (const QString& c : registro().campos()) campos.insert(c, registro().valor(c));
    const RecusaLocacao r = validarLocacao(campos);
    if (!r.recusada()) return true;
    mensagens().avisar(r.mensagem);
    // After the warning, the picker of the refused link opens at once. The result is still false
    // even if something is picked there, so the user has to save again and the checks run from the
    // start.
    if (r.campo == CampoLocacao::Pessoa) edPessoa->aoEscolher();
    if (r.campo == CampoLocacao::Item) edItem->aoEscolher();
    return false;
}
