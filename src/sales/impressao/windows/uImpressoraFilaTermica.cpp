/*
 * Edits the thermal printer settings of one print queue, fixed when the window is built. The
 * constructor fills the controls from the stored settings, and configuracao reads them back into
 * the same structure. Both the warning and the save use that reading, so the warning judges
 * exactly the values that would be stored. Changes stay in the controls until btnSalvarClick
 * writes them.
 */
#include "sales/impressao/windows/uImpressoraFilaTermica.h"

#include "core/mensagens.h"
#include "core/windows/base/controlesJanela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TformImpressoraFilaTermica::TformImpressoraFilaTermica(const QString& fila, QWidget* pai)
    : TformDialogoBase(QStringLiteral("formImpressoraFilaTermica"), pai)
    , m_fila(fila)
{
    setWindowTitle(QStringLiteral(".:: Impressora Térmica de Cupom ::."));
    const ConfigFilaTermica c = lerFilaTermica(fila);
    auto* lbFila = new QLabel(QStringLiteral("Impressora: ") + fila, this);
    checkEscPos = caixaSelecao(this, QStringLiteral("checkEscPos"),
                               QStringLiteral("Impressora térmica de cupom (ESC/POS)"));
    checkEscPos->setChecked(c.escPos);
    cbxModelo = new QComboBox(this);
    cbxModelo->setObjectName(QStringLiteral("cbxModelo"));
    cbxModelo->addItems(modelosImpressoraPos());
    // The stored model is a position in this list, and so is the code page below; reordering
    // either list would make existing settings point to another entry.
    cbxModelo->setCurrentIndex(c.modelo);
    cbxPagCodigo = new QComboBox(this);
    cbxPagCodigo->setObjectName(QStringLiteral("cbxPagCodigo"));
    cbxPagCodigo->addItems(paginasCodigoPos());
    cbxPagCodigo->setCurrentIndex(c.paginaCodigo);
    seLinhasCorte = new QSpinBox(this);
    seLinhasCorte->setObjectName(QStringLiteral("seLinhasCorte"));
    seLinhasCorte->setRange(0, 255);
    // The spin box clips a stored value outside its range, so 300 shows as 255 and is saved that
    // way.
    seLinhasCorte->setValue(c.linhasEntreCupons);
    lbAviso = new QLabel(this);
    lbAviso->setObjectName(QStringLiteral("lbAviso"));
    lbAviso->setWordWrap(true);
    lbAviso->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Connected after the controls have their values, so filling them does not run the check; the
    // constructor's last line runs it once, which shows a warning for settings that already clash.
    for (QComboBox* b : {cbxModelo, cbxPagCodigo})
        connect(b, &QComboBox::currentIndexChanged, this, [this] { atualizarAviso(); });
    connect(checkEscPos, &QCheckBox::toggled, this, [this] { atualizarAviso(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Modelo"), cbxModelo);
    form->addRow(QStringLiteral("Pág.Código"), cbxPagCodigo);
    form->addRow(QStringLiteral("Linhas antes do corte"), seLinhasCorte);
    auto* btnCancelar = botaoJanela(this, QString(), QStringLiteral("Cancelar [ESC]"), [this] { reject(); });
    auto* btnSalvar = botaoJanela(this, QStringLiteral("btnSalvar"), QStringLiteral("Salvar [F4]"),
                                  [this] { btnSalvarClick(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F4, [this] { btnSalvarClick(); });
    auto* l = new QVBoxLayout(this);
    l->addWidget(lbFila);
    l->addWidget(checkEscPos);
    l->addLayout(form);
    l->addWidget(lbAviso);
    auto* botoes = linhaNasPontas(btnCancelar, btnSalvar);
    l->addLayout(botoes);
    atualizarAviso();
}

ConfigFilaTermica TformImpressoraFilaTermica::configuracao() const
{
    ConfigFilaTermica c;
    c.escPos = checkEscPos->isChecked();
    // currentIndex() is -1 when nothing is selected, as happens when the stored position is past
    // the end of the list. It is read as 0, the first entry, so saving then replaces the old
    // position.
    c.modelo = std::max(0, cbxModelo->currentIndex());
    c.paginaCodigo = std::max(0, cbxPagCodigo->currentIndex());
    c.linhasEntreCupons = seLinhasCorte->value();
    return c;
}

void TformImpressoraFilaTermica::atualizarAviso()
{
    // The code page is checked only while the ESC/POS box is ticked; unticking it empties the
    // text, which also hides the label.
    const QString aviso = checkEscPos->isChecked() ? avisoPaginaCodigoPos(configPosFila(m_fila, configuracao(), 0))
                                                   : QString();
    lbAviso->setText(aviso);
    lbAviso->setVisible(!aviso.isEmpty());
}

bool TformImpressoraFilaTermica::btnSalvarClick()
{
    // A failed write leaves the window open with the values as entered, so the user can try again;
    // the window closes only once they are stored.
    if (!gravarFilaTermica(m_fila, configuracao())) {
        mensagens().erro(QStringLiteral("Não foi possível gravar as configurações da impressora."));
        return false;
    }
    accept();
    return true;
}
