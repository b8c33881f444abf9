#include "registers/imoveis/windows/uOcupacoesTarifasFormulario.h"

#include "core/records/funcaoObterNomeID.h"
#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/imoveis/funcaoOcupacoesTarifas.h"
#include "registers/itens/windows/uItensPesquisa.h"
#include "registers/itens/windows/uPrecosEscolha.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// The item (and its variant) whose register gives the stay's lodging line its NCM, origin and
// CSOSN/CST: the line is written by the stay, so its fiscal data come from here.
PesquisaCampo itemDaNota()
{
    PesquisaCampo p;
    p.tabela = QStringLiteral("itensprecos");
    p.textoVazio = QStringLiteral("* NENHUM (a hospedagem não sai em nota fiscal) *");
    p.escolher = [](QWidget* pai) {
        TformItensPesquisa* itens = formItensPesquisa(pai);
        // A stay is a service: its line takes nothing out of stock, so only items without
        // stock control are offered.
        const QString itemId = escolherNaPesquisa<TformItensPesquisa>(*itens, [](TformItensPesquisa& i) {
            i.limparFiltros();
            i.controlarestoque = QStringLiteral("0");
        });
        if (itemId.isEmpty()) return QString();
        TformPrecosEscolha precos(pai);
        precos.itemid = itemId;
        precos.lbitem->setText(itens->valorSelecionado(QStringLiteral("nome")).toString());
        precos.exec();
        return precos.itemSelecionado;
    };
    p.texto = [](const QString& precoId) {
        const QString item = obterNomeID(QStringLiteral("itensprecos"), QStringLiteral("itemid"), precoId, QString());
        return (obterNomeID(QStringLiteral("itens"), QStringLiteral("nome"), item, QString()) + QStringLiteral(" ") +
                obterNomeID(QStringLiteral("itensprecos"), QStringLiteral("nome"), precoId, QString()))
            .trimmed();
    };
    return p;
}
}

TformOcupacoesTarifasFormulario::TformOcupacoesTarifasFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formOcupacoesTarifasFormulario"), QStringLiteral("ocupacoestarifas"), pai)
{
    setWindowTitle(QStringLiteral(".:: Ocupações - Cadastro de Tarifas ::."));
    auto* pagina = new QWidget(this);
    // In the order the save checks them.
    montarCampos(pagina, {
        {.rotulo = "Nome", .coluna = "nome", .formato = FormatoEdicao::Maiusculas, .obrigatorio = true,
         .nome = "edNome", .mensagem = "Informe o Nome da Tarifa."},
        {.rotulo = "Valor", .coluna = "valor", .formato = FormatoEdicao::Moeda, .obrigatorio = true, .nome = "edValor",
         .mensagem = "Informe o Valor (pode ser zero, só não deixe em branco!)."},
        {.rotulo = "Modo de Tarifação", .coluna = "tempo", .obrigatorio = true, .nome = "cbTempo",
         .mensagem = "Informe o Modo de Tarifação.",
         .opcoes = {{"por Minuto", 0}, {"por Hora", 1}, {"por Dia", 24}, {"por Semana", 168},
                    {"por Quinzena", 336}, {"por Mês", 720}, {"por Ano", 8640}}},
        {.rotulo = "Forma de Arredondamento", .coluna = "arredondamento", .obrigatorio = true,
         .nome = "cbArredondamento", .mensagem = "Informe a Forma de Arredondamento.",
         .opcoes = {{"Para Baixo", -1}, {"Valor Exato", 0}, {"Para Cima", 1}, {"Mais Próximo", 2}}},
        {.rotulo = "Tipo de Cobrança", .coluna = "porpessoa", .obrigatorio = true, .nome = "grupoPorPessoa",
         .mensagem = "Informe o Tipo de Cobrança (por pessoa ou por cômodo).", .tipo = TipoCampo::Radios,
         .opcoes = {{"Por Cômodo", 0}, {"Por Pessoa", 1}}},
        {.rotulo = "Encerramento da Diária", .coluna = "vencimento", .formato = FormatoEdicao::Maiusculas,
         .nome = "edVencimento"},
        {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
         .opcoes = {{"Ativo", kStatusAtivo}, {"Inativo", kStatusInativo}}},
        {.rotulo = "Item da Nota Fiscal (NCM e CSOSN/CST da hospedagem)", .coluna = "precoid", .nome = "edItemNota",
         .pesquisa = itemDaNota()},
    });
    auto* l = new QVBoxLayout(this);
    l->addWidget(pagina);
    l->addWidget(barraBotoes());
}

QVariantMap TformOcupacoesTarifasFormulario::valoresNovo() const
{
    // The turnover a new tariff offers is stored as shown: an empty one adds no day after noon.
    return {{"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
            {"valor", 0},
            {"status", kStatusAtivo},
            {"vencimento", QStringLiteral("12:00")}};
}

void TformOcupacoesTarifasFormulario::aoCarregar()
{
    // A tariff removed from the active list is inactive here too.
    if (registro().valor("status").toInt() == kTarifaDesativada) botaoDoValor(grupo("status"), kStatusInativo)->setChecked(true);
    controle("nome")->setFocus();
}
