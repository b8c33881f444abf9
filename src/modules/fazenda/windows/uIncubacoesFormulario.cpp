/*
 * Edits one egg batch of "incubacoes". Plain fields are tied to their columns by montarCampos,
 * while company, incubator and bird are stored as ids and shown by name, so each pick writes the
 * id to the record and then calls mostrarNomes. The hatch rate is derived: leaving the hatched
 * count runs calcularTaxa, which writes the result to the record and shows it. The pickers are
 * replaceable functions called at the moment of the pick, so a replacement made after construction
 * takes effect.
 */
#include "modules/fazenda/windows/uIncubacoesFormulario.h"

#include "core/access/tabelaPermissoes.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/acoesControle.h"
#include "modules/fazenda/funcaoIncubacoes.h"
#include "modules/fazenda/windows/uAnimaisPesquisa.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// An empty pick becomes a null text and not an empty string, so a link that was cleared is held as
// having no value.
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
}

TformIncubacoesFormulario::TformIncubacoesFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formIncubacoesFormulario"), QStringLiteral("incubacoes"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Incubações ::."));
    escolherEmpresa = [](QWidget* j) {
        // The batch's company only: the session's selected company stays.
        TformEmpresasPesquisa e(j);
        e.somentePesquisa = 1;
        e.exec();
        return e.itemSelecionado;
    };
    escolherChocadeira = [](QWidget* j) { return escolherItemServicos(j, false); };
    escolherAnimal = [](QWidget* j) { return escolherNaPesquisa<TformAnimaisPesquisa>(j); };

    auto* pagina = new QWidget(this);
    montarCampos(pagina, {
        {.rotulo = "Nome (Identificação)", .coluna = "nome", .nome = "edNome"},
        {.rotulo = "Data de Início (1° dia)", .coluna = "datainicio", .formato = FormatoEdicao::Data, .nome = "edDataInicio"},
        {.rotulo = "Duração (ciclo em dias)", .coluna = "dias", .formato = FormatoEdicao::Inteiro, .nome = "edDias"},
        {.rotulo = "Qtd. de Ovos", .coluna = "quantidade", .formato = FormatoEdicao::Inteiro, .nome = "edQuantidade"},
        {.rotulo = "Taxa de Eclosão (%)", .coluna = "taxaeclosao", .formato = FormatoEdicao::Quantidade, .nome = "edTaxa",
         .foraDaTabulacao = true},
        {.rotulo = "Qtd. Eclodida", .coluna = "quantidadeeclosao", .formato = FormatoEdicao::Inteiro,
         .nome = "edQuantidadeEclosao"},
        {.rotulo = "Observações (anotações)", .coluna = "obs", .nome = "edObs", .tipo = TipoCampo::Memo,
         .mensagemTamanho = "As observações podem ter no máximo %1 caracteres."},
        {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
         .opcoes = {{QStringLiteral("Monitorando"), kIncubacaoMonitorando},
                    {QStringLiteral("Concluída"), kIncubacaoConcluida},
                    {QStringLiteral("Cancelada"), kIncubacaoCancelada}}},
    });
    // These lookups find the controls that montarCampos created, so they must come after it.
    edQuantidade = controle<QLineEdit>(QStringLiteral("quantidade"));
    edQuantidadeEclosao = controle<QLineEdit>(QStringLiteral("quantidadeeclosao"));
    edTaxa = controle<QLineEdit>(QStringLiteral("taxaeclosao"));
    // The rate is an outcome of the two counts, so the user cannot type it.
    edTaxa->setReadOnly(true);
    // The rate follows the hatched count when the user leaves it, and at no other moment.
    aoSair(edQuantidadeEclosao, [this] { calcularTaxa(); });
    edEmpresa = new CampoVinculo(QStringLiteral("edEmpresa"), pagina);
    edChocadeira = new CampoVinculo(QStringLiteral("edChocadeira"), pagina);
    edAnimal = new CampoVinculo(QStringLiteral("edAnimal"), pagina);
    edChocadeira->teclaAbre = edAnimal->teclaAbre = true;
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Chocadeira Usada"), edChocadeira);
    f->addRow(QStringLiteral("Animal Utilizado"), edAnimal);
    f->addRow(QStringLiteral("Empresa"), edEmpresa);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pagina, 1);
    layout->addLayout(f);
    layout->addWidget(barraBotoes());

    edEmpresa->aoEscolher = [this] {
        const QString e = escolherEmpresa(this);
        // An empty pick keeps the present company. The incubator and the bird below differ: there
        // an empty pick clears the link.
        if (!e.isEmpty()) registro().definir(QStringLiteral("empresaid"), e);
        mostrarNomes();
    };
    edChocadeira->aoEscolher = [this] {
        // Closing the picker without a choice also lands here with an empty id, and so removes the
        // incubator from the batch.
        registro().definir(QStringLiteral("equipamentoid"), textoOuNulo(escolherChocadeira(this)));
        mostrarNomes();
    };
    edAnimal->aoEscolher = [this] {
        registro().definir(QStringLiteral("animalid"), textoOuNulo(escolherAnimal(this)));
        mostrarNomes();
    };
}

QVariantMap TformIncubacoesFormulario::valoresNovo() const
{
    // A new batch starts with the session's company and today's date, plus the incubator and bird
    // the opener may have set in the members; an existing batch shows its own ids through
    // mostrarNomes.
    return valoresNovaIncubacao(lerSessao(&TSessaoGlobal::empresaId), equipamentoid, animalid, QDate::currentDate());
}

QString TformIncubacoesFormulario::permissao() const { return textoPermissao(Permissao::CadastrarIncubacoes); }

void TformIncubacoesFormulario::aoCarregar() { mostrarNomes(); }

// Looks the three names up again from the ids held by the record. It runs after loading and after
// each pick, since the link controls do not follow the record by themselves.
void TformIncubacoesFormulario::mostrarNomes()
{
    const auto valor = [this](const char* c) { return registro().valor(QString::fromLatin1(c)).toString(); };
    edEmpresa->setText(obterNomeID(QStringLiteral("empresas"), QStringLiteral("nome"), valor("empresaid"), QString()));
    edChocadeira->setText(obterNomeID(QStringLiteral("itens"), QStringLiteral("nome"), valor("equipamentoid"), QString()));
    const QString animal = valor("animalid");
    const QString nome = obterNomeID(QStringLiteral("animais"), QStringLiteral("nome"), animal, QString());
    // The code is added to tell apart animals of the same name, as in "Pintada #12". Without a
    // name the field stays empty and does not show a lone "#".
    edAnimal->setText(nome.isEmpty() ? QString()
                                     : nome + " #" + obterNomeID(QStringLiteral("animais"), QStringLiteral("codigo"), animal, QString()));
}

// Works on the record's values and not on the text in the controls, so a count must have reached
// the record before this is called.
void TformIncubacoesFormulario::calcularTaxa()
{
    const std::optional<double> taxa = taxaEclosao(registro().valor(QStringLiteral("quantidade")),
                                                   registro().valor(QStringLiteral("quantidadeeclosao")));
    // No result means the rate cannot be computed from these counts; the record then keeps the
    // rate it had.
    if (!taxa) return;
    registro().definir(QStringLiteral("taxaeclosao"), *taxa);
    // definir changes the record only; this brings the new rate to the screen.
    exibirRegistro();
}

bool TformIncubacoesFormulario::validar()
{
    // Trimmed before the test, so a name made of spaces is refused like an empty one.
    if (!registro().valor(QStringLiteral("nome")).toString().trimmed().isEmpty()) return true;
    mensagens().avisar(kMensagemNomeIncubacao);
    controle(QStringLiteral("nome"))->setFocus();
    return false;
}
