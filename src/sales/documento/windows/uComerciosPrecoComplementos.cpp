/*
 * Lets the operator choose the complements of one price and turns the confirmed choices into the
 * lines kept in m_escolhidos. Loading fills m_grupos and builds one panel per group, so a single
 * index addresses a group, its panel and its counts. The controls themselves hold the choices: the
 * checks for the maximum, on each change, and for the minimum, on confirming, both read them
 * through escolhas(). Confirming or cancelling sets complementosValidados and m_escolhidos
 * together before the dialog closes.
 */
#include "sales/documento/windows/uComerciosPrecoComplementos.h"

#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/windows/base/controlesJanela.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TformComerciosPrecoComplementos::TformComerciosPrecoComplementos(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosPrecoComplementos"), pai)
{
    setWindowTitle(QStringLiteral(".:: Complementos / Adicionais / Opcionais ::."));
    resize(460, 560);
    auto* raiz = new QVBoxLayout(this);
    auto* rolagem = new QScrollArea(this);
    rolagem->setWidgetResizable(true);
    auto* conteudo = new QWidget(rolagem);
    m_coluna = new QVBoxLayout(conteudo);
    // The stretch stays the last item of the column, so that the panels gather at the top;
    // montarPaineis inserts each one just before it.
    m_coluna->addStretch(1);
    rolagem->setWidget(conteudo);
    raiz->addWidget(rolagem, 1);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnSalvar = new QPushButton(QStringLiteral("Confirmar [F4]"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    raiz->addLayout(linhaBotoesDireita({btnCancelar, btnSalvar}));
    connect(btnSalvar, &QPushButton::clicked, this, &TformComerciosPrecoComplementos::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TformComerciosPrecoComplementos::btnCancelarClick);
    // The button says F4; F5 confirms as well, as it always did here.
    atalho(Qt::Key_F4, [this] { btnSalvarClick(); });
    atalho(Qt::Key_F5, [this] { btnSalvarClick(); });
    atalho(Qt::Key_Escape, [this] { btnCancelarClick(); });
}

// Needs precoid and categoriaid set beforehand, since the query and the captions use them.
// Dropping the flag and the kept lines means a confirmation given for an earlier price can't be
// taken for this one.
void TformComerciosPrecoComplementos::btnCarregarTabelasClick()
{
    QString erro;
    if (!carregarGruposComplementos(precoid, &m_grupos, &erro))
        mensagens().erro(QStringLiteral("Erro #661 ao carregar complementos: ") + erro);
    montarPaineis();
    complementosValidados = false;
    m_escolhidos.clear();
}

// Answers from the groups last loaded, so btnCarregarTabelasClick has to run first.
bool TformComerciosPrecoComplementos::ComplementosObrigatorios() const { return complementosObrigatorios(m_grupos); }

void TformComerciosPrecoComplementos::montarPaineis()
{
    // Deleting a panel also deletes its child controls and its radio group, and with them their
    // signal connections, so no lambda is left holding an index into the old groups.
    for (const PainelGrupo& p : std::as_const(m_paineis)) delete p.painel;
    m_paineis.clear();
    QWidget* conteudo = m_coluna->parentWidget();
    for (int g = 0; g < m_grupos.size(); ++g) {
        const GrupoComplemento& grupo = m_grupos[g];
        PainelGrupo p;
        p.painel = new QWidget(conteudo);
        p.painel->setObjectName(QStringLiteral("painelGrupo%1").arg(g + 1));
        auto* camada = new QVBoxLayout(p.painel);
        camada->setContentsMargins(0, 0, 0, 0);
        p.titulo = new QToolButton(p.painel);
        p.titulo->setText(grupo.titulo(categoriaid));
        p.titulo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        p.titulo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        p.titulo->setCheckable(true);
        p.opcoes = new QWidget(p.painel);
        auto* lista = new QVBoxLayout(p.opcoes);
        camada->addWidget(p.titulo);
        camada->addWidget(p.opcoes);
        const ModoGrupoComplemento modo = grupo.modo();
        // The button group makes the radios exclusive, so at most one counts as chosen; that is
        // why they aren't connected to aoMudarEscolha as the counters and check boxes are.
        QButtonGroup* radios = modo == ModoGrupoComplemento::Radio ? new QButtonGroup(p.opcoes) : nullptr;
        for (int o = 0; o < grupo.opcoes.size(); ++o) {
            const QString texto = grupo.opcoes[o].texto();
            QWidget* controle = nullptr;
            if (modo == ModoGrupoComplemento::Radio) {
                auto* r = new QRadioButton(texto, p.opcoes);
                radios->addButton(r);
                controle = r;
                lista->addWidget(r);
            } else if (modo == ModoGrupoComplemento::Quantidade) {
                auto* linha = new QHBoxLayout;
                auto* s = new QSpinBox(p.opcoes);
                s->setRange(0, kQuantidadeMaximaOpcao);
                s->setFixedWidth(49);
                s->setToolTip(grupo.id);
                linha->addWidget(new QLabel(texto, p.opcoes), 1);
                linha->addWidget(s);
                lista->addLayout(linha);
                connect(s, &QSpinBox::valueChanged, this, [this, g, s] { aoMudarEscolha(g, s); });
                controle = s;
            } else {
                auto* c = new QCheckBox(texto, p.opcoes);
                c->setToolTip(grupo.id);
                lista->addWidget(c);
                connect(c, &QCheckBox::toggled, this, [this, g, c] { aoMudarEscolha(g, c); });
                controle = c;
            }
            controle->setProperty("opcao", o + 1);
            p.controles << controle;
        }
        connect(p.titulo, &QToolButton::toggled, this, [this, g](bool aberto) { expandir(g, aberto); });
        m_coluna->insertWidget(m_coluna->count() - 1, p.painel);
        // A group with nothing to choose from is not shown.
        p.painel->setVisible(!grupo.opcoes.isEmpty());
        // The panel has to be in the list before expandir is called, because expandir ignores an
        // index outside it. Groups without options are added too, which keeps the indexes equal to
        // those of m_grupos. A group with a minimum of 1 starts open, one with 0 starts collapsed.
        m_paineis << p;
        expandir(g, grupo.minimo > 0);
    }
}

void TformComerciosPrecoComplementos::expandir(int grupo, bool aberto)
{
    if (grupo < 0 || grupo >= m_paineis.size()) return;
    const PainelGrupo& p = m_paineis[grupo];
    p.opcoes->setVisible(aberto);
    // With the signals blocked, setting the caption's checked state doesn't emit toggled and call
    // expandir again.
    p.titulo->blockSignals(true);
    p.titulo->setChecked(aberto);
    p.titulo->blockSignals(false);
    p.titulo->setArrowType(aberto ? Qt::DownArrow : Qt::RightArrow);
}

// Gives one list per group and one count per option, in the order of m_grupos. A counter gives its
// value, a radio button or check box 1 or 0: three check boxes with only the second ticked give 0,
// 1, 0.
EscolhasComplementos TformComerciosPrecoComplementos::escolhas() const
{
    EscolhasComplementos r;
    for (const PainelGrupo& p : m_paineis) {
        QList<int> contagens;
        for (QWidget* c : p.controles) {
            if (auto* s = qobject_cast<QSpinBox*>(c))
                contagens << s->value();
            else if (auto* b = qobject_cast<QAbstractButton*>(c))
                contagens << (b->isChecked() ? 1 : 0);
            else
                contagens << 0;
        }
        r << contagens;
    }
    return r;
}

// Runs after the control has changed, so the total already includes the new choice and an excess
// is undone on that same control. Lowering a counter emits valueChanged again, which repeats this
// check with the lower value until the group fits.
void TformComerciosPrecoComplementos::aoMudarEscolha(int grupo, QWidget* controle)
{
    if (!excedeMaximo(m_grupos[grupo], totalEscolhidoGrupo(escolhas(), grupo))) return;
    mensagens().avisar(mensagemMaximo(m_grupos[grupo]));
    if (auto* s = qobject_cast<QSpinBox*>(controle))
        s->setValue(s->value() - 1);
    else if (auto* c = qobject_cast<QCheckBox*>(controle))
        c->setChecked(false);
}

void TformComerciosPrecoComplementos::btnSalvarClick()
{
    const EscolhasComplementos e = escolhas();
    const int falta = grupoAbaixoDoMinimo(m_grupos, e);
    // A negative index means no group is short. Otherwise the group is opened, as it may be
    // collapsed, and the dialog stays up with its choices intact.
    if (falta >= 0) {
        complementosValidados = false;
        expandir(falta, true);
        mensagens().avisar(mensagemMinimo(m_grupos[falta], categoriaid));
        return;
    }
    complementosValidados = true;
    // quantidadeItemPrincipal is read only now, so the value it holds on confirming is the one
    // that counts.
    m_escolhidos = complementosEscolhidos(m_grupos, e, quantidadeItemPrincipal);
    accept();
}

void TformComerciosPrecoComplementos::btnCancelarClick()
{
    complementosValidados = false;
    m_escolhidos.clear();
    reject();
}
