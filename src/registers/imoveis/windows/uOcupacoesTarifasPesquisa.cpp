/*
 * Lists the session company's lodging tariffs, filtered by text, with two radio buttons that
 * choose between the active and the deactivated list. The radios drive both consulta, which asks
 * for the chosen list, and excluir, which derives from them the status a removal writes. Toggling
 * them reloads the grid, which keeps the rows in step with the status that excluir will use.
 */
#include "registers/imoveis/windows/uOcupacoesTarifasPesquisa.h"
#include "core/access/tabelaPermissoes.h"

#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/imoveis/funcaoOcupacoesTarifas.h"
#include "registers/imoveis/windows/uOcupacoesTarifasFormulario.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TformOcupacoesTarifasPesquisa::TformOcupacoesTarifasPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formOcupacoesTarifasPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Ocupações - Pesquisa de Tarifas ::."));
    tabela = QStringLiteral("ocupacoestarifas");
    rotuloRegistro = QStringLiteral("Tarifa");
    // The form returns this same right from its permissao, so the two have to change together.
    direitos.cadastrar = textoPermissao(Permissao::ConfigurarTarifas);
    direitos.excluir = textoPermissao(Permissao::ExcluirTarifas);

    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Nome ou Valor"), painelFiltros()));
    criarFiltroTexto(QStringLiteral("Busca por..."));
    edPesquisa->setMaxLength(100);
    // The setText call fires this signal once more; the text is then equal to its capitals, which
    // ends the loop.
    connect(edPesquisa, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t != t.toUpper()) edPesquisa->setText(t.toUpper());
    });
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar..."), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(btnFiltrar);

    grupoStatus = new QGroupBox(QStringLiteral("Status"), painelFiltros());
    grupoStatus->setObjectName(QStringLiteral("Status"));
    auto* ls = new QHBoxLayout(grupoStatus);
    rbAtivada = new QRadioButton(QStringLiteral("Ativada"), grupoStatus);
    rbDesativada = new QRadioButton(QStringLiteral("Desativada"), grupoStatus);
    ls->addWidget(rbAtivada);
    ls->addWidget(rbDesativada);
    auto* grupo = new QButtonGroup(this);
    grupo->addButton(rbAtivada);
    grupo->addButton(rbDesativada);
    // Ticked before the signal is connected, so this first choice starts no query.
    rbAtivada->setChecked(true);
    // The picker's base choice is the active list.
    rbAtivo = rbAtivada;
    // One switch emits the signal twice, for the button going off and for the one coming on.
    // Testing marcado keeps it to one reload, and isVisible holds back queries while the window is
    // not on screen.
    connect(grupo, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool marcado) {
        if (marcado && isVisible()) filtrar();
    });
    layoutFiltros()->addWidget(grupoStatus);

    // The numbers under "tempo" are the ones the tariff form saves, so a mode added there needs
    // its pair here too. From 1 upward they count hours: 168 is 7 x 24, 336 is 14 x 24, 720 is 30
    // x 24 and 8640 is 360 x 24; 0 stands apart for the minute.
    grade()->definirColunas({
        {"nome", QStringLiteral("Nome"), 260},
        {"valor", QStringLiteral("Valor"), 110, FormatoCampo::Moeda, Qt::AlignRight | Qt::AlignVCenter},
        {"tempo", QStringLiteral("Modo de Tarifação"), 130, FormatoCampo::Padrao, Qt::AlignLeft | Qt::AlignVCenter,
         {{"0", "por Minuto"}, {"1", "por Hora"}, {"24", "por Dia"}, {"168", "por Semana"}, {"336", "por Quinzena"},
          {"720", "por Mês"}, {"8640", "por Ano"}}},
        {"porpessoa", QStringLiteral("Tipo de Cobrança"), 120, FormatoCampo::Padrao, Qt::AlignLeft | Qt::AlignVCenter,
         {{"0", "Por Cômodo"}, {"1", "Por Pessoa"}}},
        {"vencimento", QStringLiteral("Encerramento da Diária"), 140},
    });
}

ConsultaSQL TformOcupacoesTarifasPesquisa::consulta()
{
    // The company is read from the session at each call, so a switch made meanwhile counts from
    // the next load.
    return consultaTarifas(lerSessao(&TSessaoGlobal::empresaId), rbDesativada->isChecked(), textoPesquisa());
}

std::unique_ptr<TformFormularioBase> TformOcupacoesTarifasPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformOcupacoesTarifasFormulario>(this);
}

// The new status follows the ticked radio, not the row's own status, so the grid must hold the
// rows of the ticked list.
void TformOcupacoesTarifasPesquisa::excluir()
{
    // From the active list a tariff moves to the inactive one; from there it leaves both.
    excluirAtual(tabela, direitos.excluir, rotuloRegistro, rbAtivada->isChecked() ? kTarifaDesativada : kStatusExcluido);
}
