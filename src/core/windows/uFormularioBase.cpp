/*
 * Base for forms that edit one database record through a buffer, m_registro. A form ties its
 * controls to fields with vincular, which stores how to show the value and connects the control's
 * change signal to definir. The first show opens the record and fills the controls; edits go to
 * the buffer alone until gravar validates and writes it. Controls must be tied before that first
 * show, or they are not filled by it. Leaving without saving cancels the buffer in done.
 */
#include "core/windows/uFormularioBase.h"

#include "core/mensagens.h"
#include "core/uBanco.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>

namespace {
// Letters become capitals as they are typed (also when pasted).
class ValidadorMaiusculas final : public QValidator
{
public:
    using QValidator::QValidator;
    // The text is changed in place and the line edit takes it over; Acceptable for any text means
    // no key is refused.
    State validate(QString& texto, int&) const override
    {
        texto = texto.toUpper();
        return Acceptable;
    }
};
}

// m_barra is put in no layout here, so a form built on this one has to place it.
TformFormularioBase::TformFormularioBase(const QString& nome, const QString& tabela, QWidget* pai)
    : TformDialogoBase(nome, pai)
    , m_registro(tabela)
{
    resize(700, 500);

    m_barra = new QWidget(this);
    btnSalvar = new QPushButton(QStringLiteral("Salvar [F4]"), m_barra);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), m_barra);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* layout = new QHBoxLayout(m_barra);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(btnSalvar);
    layout->addWidget(btnCancelar);
    connect(btnSalvar, &QPushButton::clicked, this, &TformFormularioBase::salvar);
    connect(btnCancelar, &QPushButton::clicked, this, &TformFormularioBase::cancelar);

    atalho(QKeySequence(Qt::Key_F4), [this] {
        btnSalvar->setFocus(); // the control being edited hands its text over first
        salvar();
    });
}

// Loads the record once. Spontaneous events, such as restoring a minimised window, are skipped, or
// the user's edits would be replaced by the stored values.
void TformFormularioBase::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (e->spontaneous() || m_preparado) return;
    m_preparado = true;
    // A false here leaves the record unopened, and since m_preparado is already set a later show
    // does not try again.
    if (!aoMostrar()) return;

    QString erro;
    if (!m_registro.abrirParaEdicao(formBanco().Banco(), id, valoresNovo(), &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o registro."), erro));
        // The window is still being shown at this point, so closing waits for the event loop.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // The controls are filled before aoCarregar, which can therefore rely on what they show.
    exibirRegistro();
    aoCarregar();
}

void TformFormularioBase::done(int resultado)
{
    // Closing by any other way than "Salvar" drops what was not posted.
    if (resultado != QDialog::Accepted && m_registro.estado() != RegistroBuffer::Estado::Fechado) m_registro.cancelar();
    TformDialogoBase::done(resultado);
}

// Ignores changes made by exibirRegistro. Without this, an integer box showing 5 that is refilled
// from a null field would turn empty and store 0 over the null.
void TformFormularioBase::definir(const QString& campo, const QVariant& valor)
{
    if (!m_exibindo) m_registro.definir(campo, valor);
}

void TformFormularioBase::exibirRegistro()
{
    m_exibindo = true;
    for (const Vinculo& v : m_vinculos) v.exibir(m_registro.valor(v.campo));
    m_exibindo = false;
}

// Writes the record without closing the window. validar can stop it before the database is
// touched; aposGravar runs after the write has succeeded, and its false keeps salvar from closing
// the window.
bool TformFormularioBase::gravar()
{
    if (m_registro.estado() == RegistroBuffer::Estado::Fechado) return false;
    if (!validar()) return false;
    QString erro;
    if (!m_registro.gravar(formBanco().Banco(), &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao salvar o registro."), erro));
        return false;
    }
    return aposGravar();
}

bool TformFormularioBase::salvar()
{
    if (!gravar()) return false;
    accept();
    return true;
}

void TformFormularioBase::cancelar() { reject(); }

// The binding keeps the plain pointer c, so the control must live as long as the form uses it.
void TformFormularioBase::vincular(QLineEdit* c, const QString& campo, FormatoEdicao formato)
{
    if (formato == FormatoEdicao::Maiusculas) c->setValidator(new ValidadorMaiusculas(c));
    // Nine digits at most, so the largest value, 999999999, still fits an int.
    if (formato == FormatoEdicao::Inteiro)
        c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}")), c));
    m_vinculos << Vinculo{campo, [c, formato](const QVariant& v) {
                              // A null integer is shown as an empty box, not as 0.
                              if (formato == FormatoEdicao::Inteiro)
                                  c->setText(v.isNull() ? QString() : QString::number(v.toInt()));
                              else
                                  c->setText(v.toString());
                          }};
    // textChanged also covers text set by code, not just typing. For integers, an empty box or a
    // lone minus sign stores 0 and "-12" stores -12.
    connect(c, &QLineEdit::textChanged, this, [this, campo, formato](const QString& t) {
        if (formato == FormatoEdicao::Inteiro)
            definir(campo, t.isEmpty() || t == QLatin1String("-") ? 0 : t.toInt());
        else
            definir(campo, t);
    });
}

void TformFormularioBase::vincular(QPlainTextEdit* c, const QString& campo)
{
    m_vinculos << Vinculo{campo, [c](const QVariant& v) { c->setPlainText(v.toString()); }};
    connect(c, &QPlainTextEdit::textChanged, this, [this, c, campo] { definir(campo, c->toPlainText()); });
}

// A spin box limits values to its range: with 0 to 99 a stored 150 shows as 99, yet the record
// keeps 150 until the user changes it. Null shows as 0, or the nearest limit.
void TformFormularioBase::vincular(QSpinBox* c, const QString& campo)
{
    m_vinculos << Vinculo{campo, [c](const QVariant& v) { c->setValue(v.toInt()); }};
    connect(c, &QSpinBox::valueChanged, this, [this, campo](int v) { definir(campo, v); });
}

void TformFormularioBase::vincular(QCheckBox* c, const QString& campo)
{
    // Only 1 ticks the box; null, 0 or any other number leaves it unticked.
    m_vinculos << Vinculo{campo, [c](const QVariant& v) { c->setChecked(v.toInt() == 1); }};
    connect(c, &QCheckBox::toggled, this, [this, campo](bool marcado) { definir(campo, marcado ? 1 : 0); });
}

// The button ids are the values stored in the field, so the form must give its buttons those ids.
void TformFormularioBase::vincular(QButtonGroup* g, const QString& campo)
{
    m_vinculos << Vinculo{campo, [g](const QVariant& v) {
                              QAbstractButton* b = v.isNull() ? nullptr : g->button(v.toInt());
                              if (b) {
                                  b->setChecked(true);
                              } else if (QAbstractButton* marcado = g->checkedButton()) {
                                  // A value no button stands for: none is ticked.
                                  const bool exclusivo = g->exclusive();
                                  // An exclusive group does not let its ticked button be unticked,
                                  // so the rule is lifted for a moment and then restored.
                                  g->setExclusive(false);
                                  marcado->setChecked(false);
                                  g->setExclusive(exclusivo);
                              }
                          }};
    connect(g, &QButtonGroup::idToggled, this, [this, campo](int valor, bool marcado) {
        // Moving from button 1 to button 2 sends two signals, one for each; only the ticked one,
        // 2, is stored.
        if (marcado) definir(campo, valor);
    });
}
