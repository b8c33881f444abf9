/*
 * Edits one room and, on a second tab, the printer, width and font of its delivery tickets. The
 * room's fields belong to the record of the base class, while the ticket settings go to the INI
 * file through funcaoComodos. Each change to them sets its own flag, and gravarImpressoraSeGravado
 * writes what is flagged, but not while the room is still being inserted. For a new room the
 * choices therefore wait until aposGravar. m_carregando separates changes made by the code from
 * those made by the user.
 */
#include "registers/imoveis/windows/uComodosFormulario.h"

#include "core/mensagens.h"
#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/imoveis/funcaoComodos.h"
#include "registers/imoveis/funcaoImoveis.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "registers/imoveis/windows/uOcupacoesTarifasPesquisa.h"

#include <QButtonGroup>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kNenhumaImpressora = QStringLiteral("*** NENHUMA IMPRESSORA ESCOLHIDA AINDA ***");

// Converts a Qt font to the form kept in the INI. A QFont carries no colour, so cor and conjunto
// keep the defaults of FonteLocal.
FonteLocal fonteLocal(const QFont& f)
{
    FonteLocal r;
    r.nome = f.family();
    // pointSize is -1 for a font sized in pixels; 8 takes its place.
    r.tamanho = f.pointSize() > 0 ? f.pointSize() : 8;
    // Each style is one bit, so they add up: bold and underline give 1 + 4 = 5.
    r.estilo = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
    return r;
}

// The reverse of fonteLocal, applied to a copy of base. An empty name or a size of zero or less
// keeps what base has, while the four styles are always replaced: 5 turns bold and underline on,
// italic and strike-out off.
QFont fonteQt(const FonteLocal& f, QFont base)
{
    if (!f.nome.isEmpty()) base.setFamily(f.nome);
    if (f.tamanho > 0) base.setPointSize(f.tamanho);
    base.setBold(f.estilo & 1);
    base.setItalic(f.estilo & 2);
    base.setUnderline(f.estilo & 4);
    base.setStrikeOut(f.estilo & 8);
    return base;
}
}

TformComodosFormulario::TformComodosFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formComodosFormulario"), QStringLiteral("locais"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cômodos - Formulário ::."));
    const PesquisaCampo imovel{[](QWidget* pai) { return escolherNaPesquisa<TformImoveisPesquisa>(pai); }, "imoveis",
                               "nome", "* Nenhum *"};
    const PesquisaCampo tarifa{[](QWidget* pai) { return escolherNaPesquisa<TformOcupacoesTarifasPesquisa>(pai); },
                               "ocupacoestarifas", "nome", "* Nenhuma *"};

    auto* topo = new QWidget(this);
    montarCampos(topo, {{.rotulo = "Status", .coluna = "status", .nome = "grupoStatus", .tipo = TipoCampo::Radios,
                         .opcoes = {{"Ativo", kStatusAtivo}, {"Inativo", kStatusInativo}}}});

    abas = new QTabWidget(this);
    auto* dados = new QWidget(abas);
    montarCampos(dados, {
        {.rotulo = "Imóvel", .coluna = "imovelid", .nome = "edImovel", .pesquisa = imovel},
        {.rotulo = "Nome", .coluna = "nome", .formato = FormatoEdicao::Maiusculas, .nome = "edNome"},
        {.rotulo = "Código", .coluna = "codigo", .formato = FormatoEdicao::Maiusculas, .nome = "edCodigo"},
        {.rotulo = "Descrição", .coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo},
        {.rotulo = "Largura", .coluna = "largura", .formato = FormatoEdicao::Moeda, .nome = "edLargura"},
        {.rotulo = "Comprimento", .coluna = "comprimento", .formato = FormatoEdicao::Moeda, .nome = "edComprimento"},
        {.rotulo = "Altura", .coluna = "altura", .formato = FormatoEdicao::Moeda, .nome = "edAltura"},
        {.rotulo = "Local de Entrega?", .coluna = "entrega", .nome = "ckEntrega", .tipo = TipoCampo::Marcar},
        {.rotulo = "Locação/Hotel?", .coluna = "locacao", .nome = "ckLocacao", .tipo = TipoCampo::Marcar},
        {.rotulo = "Tarifa:", .coluna = "tarifaid", .nome = "edTarifa", .pesquisa = tarifa},
    });
    abas->addTab(dados, QStringLiteral("Dados Principais"));

    auto* impressora = new QWidget(abas);
    auto* li = new QVBoxLayout(impressora);
    auto* caixa = new QGroupBox(QStringLiteral("Configurações de Impressão dos Itens para Entrega"), impressora);
    auto* lc = new QVBoxLayout(caixa);
    lbImpressora = new QLabel(kNenhumaImpressora, caixa);
    lbImpressora->setObjectName(QStringLiteral("lbImpressora"));
    lc->addWidget(lbImpressora);
    lc->addWidget(new QLabel(QStringLiteral("Escolha a Impressora Padrão:"), caixa));
    listaImpressoras = new QListWidget(caixa);
    listaImpressoras->setObjectName(QStringLiteral("listaImpressoras"));
    lc->addWidget(listaImpressoras, 1);
    auto* btnNaoImprimir = new QPushButton(QStringLiteral("Não Imprimir"), caixa);
    btnNaoImprimir->setObjectName(QStringLiteral("btnNaoImprimir"));
    // In a dialog, Enter can press an auto-default button; here that would drop the chosen
    // printer.
    btnNaoImprimir->setAutoDefault(false);
    lbColunas = new QLabel(caixa);
    sliderColunas = new QSlider(Qt::Horizontal, caixa);
    sliderColunas->setObjectName(QStringLiteral("sliderColunas"));
    // Raising the minimum moves the slider from 0 to 20. Doing it before valueChanged is connected
    // keeps that move from counting as a change by the user.
    sliderColunas->setRange(kColunasImpressaoMinimo, kColunasImpressaoMaximo);
    auto* btnFonte = new QPushButton(QStringLiteral("Escolher Fonte"), caixa);
    btnFonte->setObjectName(QStringLiteral("btnEscolherFonte"));
    btnFonte->setAutoDefault(false);
    auto* linha = new QHBoxLayout;
    linha->addWidget(btnNaoImprimir);
    linha->addWidget(btnFonte);
    linha->addStretch(1);
    lc->addLayout(linha);
    lc->addWidget(lbColunas);
    lc->addWidget(sliderColunas);
    amostraFonte = new QPlainTextEdit(caixa);
    amostraFonte->setObjectName(QStringLiteral("amostraFonte"));
    amostraFonte->setReadOnly(true);
    QStringList amostra{QStringLiteral("---  ITENS PARA ENTREGA---  ")};
    for (int i = 0; i < 7; ++i) amostra << QStringLiteral("*** EXEMPLO DE FONTE ***");
    amostraFonte->setPlainText(amostra.join('\n'));
    lc->addWidget(amostraFonte, 1);
    li->addWidget(caixa);
    abas->addTab(impressora, QStringLiteral("Configurar Impressora Padrão"));

    // The signal also fires when code fills or clears the list; the flag keeps those cases from
    // being saved as a choice.
    connect(listaImpressoras, &QListWidget::currentRowChanged, this, [this](int linha) {
        if (!m_carregando) escolherImpressora(linha);
    });
    connect(btnNaoImprimir, &QPushButton::clicked, this, [this] { escolherImpressora(-1); });
    // Dragging only updates the label and marks the change; the file is written on release, not at
    // every step. Moves by keyboard send no release, so they wait for the next call of
    // gravarImpressoraSeGravado.
    connect(sliderColunas, &QSlider::valueChanged, this, [this](int v) {
        lbColunas->setText(QStringLiteral("Ajuste da Largura de Impressão: %1 colunas").arg(v));
        if (!m_carregando) m_colunasAlteradas = true;
    });
    connect(sliderColunas, &QSlider::sliderReleased, this, &TformComodosFormulario::gravarColunas);
    connect(btnFonte, &QPushButton::clicked, this, &TformComodosFormulario::escolherFonte);

    auto* l = new QVBoxLayout(this);
    l->addWidget(topo);
    l->addWidget(abas, 1);
    l->addWidget(barraBotoes());
}

// The opener may preset the property and the two uses; entrega and locacao are texts, and only "1"
// sets the flag. What is not preset is left out of the map.
QVariantMap TformComodosFormulario::valoresNovo() const
{
    QVariantMap v{{"empresaid", lerSessao(&TSessaoGlobal::empresaId)}, {"tipo", kLocalComodo}, {"status", kStatusAtivo}};
    if (!imovelid.isEmpty()) v.insert("imovelid", imovelid);
    if (entrega == QLatin1String("1")) v.insert("entrega", 1);
    if (locacao == QLatin1String("1")) v.insert("locacao", 1);
    return v;
}

void TformComodosFormulario::aoCarregar()
{
    abas->setCurrentIndex(0);
    carregarImpressora();
    controle("nome")->setFocus();
}

// An empty property opens the picker, yet the save is refused even if one is picked, so the user
// must save again. The name is trimmed before it is checked and stored.
bool TformComodosFormulario::validar()
{
    if (registro().valor("imovelid").toString().isEmpty()) {
        mensagens().avisar(QStringLiteral("Você deve informar qual é o imóvel que este Cômodo pertence!"));
        controle<CampoPesquisa>("imovelid")->escolher();
        return false;
    }
    const QString nome = registro().valor("nome").toString().trimmed();
    if (nome.isEmpty()) {
        mensagens().avisar(QStringLiteral("Você deve informar o nome do cômodo!"));
        // The name field is on the first tab and could not take the focus while another tab is
        // showing.
        abas->setCurrentIndex(0);
        controle("nome")->setFocus();
        return false;
    }
    registro().definir("nome", nome);
    return true;
}

// Writes the ticket settings held back while the room was new. It answers true in any case, so a
// settings failure does not affect the saved room.
bool TformComodosFormulario::aposGravar()
{
    gravarImpressoraSeGravado();
    return true;
}

// Fills the second tab from the INI and the printers installed now. The whole refill runs with
// m_carregando set, or each step would be saved as if the user had chosen it.
void TformComodosFormulario::carregarImpressora()
{
    // Only the list shows the choice: the program's own printer is not touched.
    m_carregando = true;
    const QStringList impressoras = QPrinterInfo::availablePrinterNames();
    listaImpressoras->clear();
    listaImpressoras->addItems(impressoras);
    const ImpressoraLocal atual = lerImpressoraLocal(id, impressoras);
    // Index -1 leaves no current row, which mostrarImpressora shows as no printer chosen.
    listaImpressoras->setCurrentRow(atual.indice);
    sliderColunas->setValue(atual.colunas);
    // Set by hand because valueChanged does not fire when the slider already has this value.
    lbColunas->setText(QStringLiteral("Ajuste da Largura de Impressão: %1 colunas").arg(atual.colunas));
    // The sample's present font is both the fallback for missing keys and the base for the
    // attributes that the INI does not hold.
    const QFont fonte = fonteQt(lerFonteLocal(id, fonteLocal(amostraFonte->font())), amostraFonte->font());
    amostraFonte->setFont(fonte);
    amostraFonte->appendPlainText(QStringLiteral("Fonte Carregada!"));
    m_carregando = false;
    mostrarImpressora();
}

void TformComodosFormulario::mostrarImpressora()
{
    QListWidgetItem* item = listaImpressoras->currentItem();
    lbImpressora->setText(item && listaImpressoras->currentRow() >= 0 ? "Impressão sairá em: " + item->text()
                                                                     : kNenhumaImpressora);
}

// The list calls this with the row it has just made current, and the "Não Imprimir" button with
// -1. For -1 the list is cleared under m_carregando, since the row change would otherwise call
// this method again.
void TformComodosFormulario::escolherImpressora(int indice)
{
    if (indice < 0) {
        m_carregando = true;
        listaImpressoras->setCurrentRow(-1);
        listaImpressoras->clearSelection();
        m_carregando = false;
    }
    m_impressoraAlterada = true;
    mostrarImpressora();
    gravarImpressoraSeGravado();
}

void TformComodosFormulario::gravarColunas()
{
    m_colunasAlteradas = true;
    gravarImpressoraSeGravado();
}

void TformComodosFormulario::escolherFonte()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, amostraFonte->font(), this, QStringLiteral("Escolher Fonte"));
    // Cancelling leaves the sample and the flag untouched, so nothing is written.
    if (!ok) return;
    amostraFonte->setFont(f);
    m_fonteAlterada = true;
    gravarImpressoraSeGravado();
}

// Writes each flagged setting under the room's id. While the room is being inserted or the record
// is closed it returns with the flags still set, so a later call can write them.
void TformComodosFormulario::gravarImpressoraSeGravado()
{
    if (registro().estado() == RegistroBuffer::Estado::Inserindo || registro().estado() == RegistroBuffer::Estado::Fechado)
        return;
    // A settings file that cannot be written is no reason to stop the user.
    if (m_impressoraAlterada) {
        // Read from the list at the moment of writing, so only the last of several choices counts.
        // Row -1 has no item to read and is stored with an empty name.
        const int linha = listaImpressoras->currentRow();
        gravarImpressoraLocal(id, linha, linha >= 0 ? listaImpressoras->item(linha)->text() : QString());
        // Cleared whatever the write returned: a failed one is not repeated until the user changes
        // the printer again.
        m_impressoraAlterada = false;
    }
    if (m_colunasAlteradas) {
        gravarColunasImpressaoLocal(id, sliderColunas->value());
        m_colunasAlteradas = false;
    }
    if (m_fonteAlterada) {
        // The sample box holds the chosen font; no separate copy is kept.
        gravarFonteLocal(id, fonteLocal(amostraFonte->font()));
        m_fonteAlterada = false;
    }
}
