/*
 * Builds a form's controls and ties each one to a column of a RegistroBuffer in both directions.
 * Each vincular adds a Vinculo that shows the buffer's value and connects the control's change
 * signal to definir, which writes it back. While exibir or carregarOpcoes runs, m_exibindo is set,
 * so the signals their changes cause write nothing. Controls made by criarCampo are also listed in
 * m_campos, the list that validar, controle, grupo and carregarOpcoes work from. Call exibir after
 * carregarOpcoes, which leaves the boxes it fills with no choice.
 */
#include "core/windows/base/campos/vinculosCampos.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/text/formato/formatoRegional.h"
#include "core/windows/base/campos/camposValor.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>

namespace {
// Letters change case as they are typed (also when pasted).
class ValidadorCaixa final : public QValidator
{
public:
    ValidadorCaixa(bool maiusculas, QObject* pai)
        : QValidator(pai)
        , m_maiusculas(maiusculas)
    {
    }
    State validate(QString& texto, int&) const override
    {
        // QLineEdit takes over the text a validator rewrites, which is how the new case reaches
        // the field. No text is refused.
        texto = m_maiusculas ? texto.toUpper() : texto.toLower();
        return Acceptable;
    }

private:
    bool m_maiusculas;
};

// A number 0 is not empty, since its text is "0"; a text of blanks is.
bool vazio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

// The control of a refused field, its tab brought forward.
void mostrarCampo(QWidget* c)
{
    // The climb goes on to the top, so with tabs inside tabs each level is brought forward. Focus
    // is set last, when the control's page is the current one.
    for (QWidget* p = c->parentWidget(); p; p = p->parentWidget())
        if (auto* abas = qobject_cast<QTabWidget*>(p))
            for (int i = 0; i < abas->count(); ++i)
                if (abas->widget(i)->isAncestorOf(c)) abas->setCurrentIndex(i);
    c->setFocus();
}
}

// The validator belongs to pai. A null result means the format puts no limit on the keys.
QValidator* validadorDe(FormatoEdicao f, QObject* pai)
{
    switch (f) {
    case FormatoEdicao::Maiusculas: return new ValidadorCaixa(true, pai);
    case FormatoEdicao::Minusculas: return new ValidadorCaixa(false, pai);
    case FormatoEdicao::Inteiro:
        // Nine digits at most keep the number within a 32-bit int (999999999 against 2147483647).
        // An empty text and a lone "-" pass here.
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}")), pai);
    // Money and quantities take every key: a validator drops a letter unseen ("1e20" became
    // 120); the typed text is read whole, and the save refuses what is no amount (validar).
    default: return nullptr;
    }
}

VinculosCampos::VinculosCampos(RegistroBuffer* principal, QObject* pai)
    : QObject(pai)
    , m_principal(principal)
{
}

void VinculosCampos::definir(RegistroBuffer* alvo, const QString& campo, const QVariant& valor)
{
    // Nothing is written while values are being shown, nor when the window's m_podeEscrever
    // refuses the column. With no such function set, writes pass.
    if (m_exibindo || (m_podeEscrever && !m_podeEscrever(*alvo, campo))) return;
    alvo->definir(campo, valor);
}

void VinculosCampos::exibir()
{
    // The flag returns to its earlier value, not simply to false, however the function is left, so
    // a nested call does not end the outer one's protection.
    const QScopedValueRollback<bool> exibindo(m_exibindo, true);
    for (const Vinculo& v : std::as_const(m_vinculos)) v.exibir(v.alvo->valor(v.campo));
}

// A one-way link: the function runs at each exibir and nothing is written back. It is not called
// at the time of linking.
void VinculosCampos::exibirEm(const QString& campo, std::function<void(const QVariant&)> exibir, RegistroBuffer* alvo)
{
    m_vinculos << Vinculo{alvoDe(alvo), campo, std::move(exibir)};
}

// Goes through the fields in the order they were created and stops at the first problem, so the
// user gets one warning at a time, with that field focused.
bool VinculosCampos::validar()
{
    for (const Campo& c : std::as_const(m_campos)) {
        const CampoFormulario& d = c.definicao;
        // The text is read again because one that is no number was stored as NULL, and the buffer
        // alone could not tell it from an empty field. A CampoPesquisa stores the chosen id
        // instead of its text, so it is left out.
        if (auto* edicao = qobject_cast<QLineEdit*>(c.controle);
            edicao && !qobject_cast<CampoPesquisa*>(edicao) && !valorDoTexto(d.formato, d.mascara, edicao->text())) {
            mensagens().avisar(mensagemNumeroInvalido(d.rotulo));
            mostrarCampo(c.controle);
            return false;
        }
        if (const QString p = problemaValorColuna(c.alvo->tabela(), d.coluna, c.alvo->valor(d.coluna),
                                                  d.rotulo.isEmpty() ? d.coluna : d.rotulo);
            !p.isEmpty()) {
            mensagens().avisar(p);
            mostrarCampo(c.controle);
            return false;
        }
        // Zero counts as filled in: an unticked check box that stored 0 passes.
        if (d.obrigatorio && vazio(c.alvo->valor(d.coluna))) {
            mensagens().avisar(d.mensagem.isEmpty() ? "Informe " + d.rotulo + "." : d.mensagem);
            mostrarCampo(c.controle);
            return false;
        }
        // An edit is held to its size as it is typed; a memo is told here.
        const int tamanho = tamanhoColuna(c.alvo->tabela(), d.coluna);
        // The limit applies only when the column has a size above 0, and counts the characters now
        // in the memo.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(c.controle); memo && tamanho > 0 && memo->toPlainText().size() > tamanho) {
            mensagens().avisar(d.mensagemTamanho.isEmpty()
                                   ? QStringLiteral("O campo \"%1\" pode ter no máximo %2 caracteres.").arg(d.rotulo).arg(tamanho)
                                   : d.mensagemTamanho.arg(tamanho));
            mostrarCampo(c.controle);
            return false;
        }
    }
    return true;
}

QWidget* VinculosCampos::controle(const QString& coluna, const RegistroBuffer* alvo) const
{
    // No buffer given means the main one. The buffer is compared along with the column because two
    // buffers may have columns of the same name.
    alvo = alvo ? alvo : m_principal;
    for (const Campo& c : m_campos)
        if (c.alvo == alvo && c.definicao.coluna == coluna) return c.controle;
    return nullptr;
}

// Null also for a field that exists but is not made of radio buttons.
QButtonGroup* VinculosCampos::grupo(const QString& coluna, const RegistroBuffer* alvo) const
{
    alvo = alvo ? alvo : m_principal;
    for (const Campo& c : m_campos)
        if (c.alvo == alvo && c.definicao.coluna == coluna) return c.grupo;
    return nullptr;
}

// The order of the tests decides the control: the three kinds Radios, Marcar and Contador first,
// then a search, options, a date format, a memo, and a plain edit for the rest. So a field with
// options gives a combo box even when its kind is Memo, and options on a Radios field become
// buttons.
QWidget* VinculosCampos::criarCampo(QWidget* pai, const CampoFormulario& d, RegistroBuffer* alvo)
{
    alvo = alvoDe(alvo);
    const int tamanho = tamanhoColuna(alvo->tabela(), d.coluna);
    QWidget* w = nullptr;
    QButtonGroup* grupoRadios = nullptr;
    if (d.tipo == TipoCampo::Radios) {
        auto* caixa = new QGroupBox(d.rotulo, pai);
        QBoxLayout* l = d.umaOpcaoPorLinha ? static_cast<QBoxLayout*>(new QVBoxLayout(caixa)) : new QHBoxLayout(caixa);
        grupoRadios = new QButtonGroup(caixa);
        int posicao = 0;
        for (const OpcaoCombo& o : d.opcoes) {
            auto* b = new QRadioButton(o.texto, caixa);
            // The group's id is just the position; the option's value is kept on the button, where
            // valorDoBotao finds it when the choice is stored.
            definirValorDoBotao(b, o.valor.toInt());
            grupoRadios->addButton(b, posicao++);
            l->addWidget(b);
        }
        l->addStretch(1);
        vincular(grupoRadios, d.coluna, alvo);
        w = caixa;
    } else if (d.tipo == TipoCampo::Marcar) {
        auto* c = new QCheckBox(d.rotulo, pai);
        vincular(c, d.coluna, alvo);
        w = c;
    } else if (d.tipo == TipoCampo::Contador) {
        auto* c = new QSpinBox(pai);
        // QSpinBox starts with the range 0 to 99 and clamps what it is given, so a stored 150
        // would show as 99.
        c->setRange(-999999, 999999);
        vincular(c, d.coluna, alvo);
        w = c;
    } else if (d.pesquisa.escolher) {
        auto* p = new CampoPesquisa(d.pesquisa, pai);
        vincular(p, d.coluna, alvo);
        w = p;
    } else if (!d.opcoes.isEmpty() || !d.opcoesConsulta.texto.isEmpty()) {
        auto* c = new QComboBox(pai);
        for (const OpcaoCombo& o : d.opcoes) c->addItem(o.texto, o.valor);
        // Adding the first item selects it. The choice is undone before vincular connects the
        // signal, so neither change reaches the buffer.
        c->setCurrentIndex(-1);
        vincular(c, d.coluna, alvo);
        w = c;
    } else if (d.formato == FormatoEdicao::Data || d.formato == FormatoEdicao::DataHora) {
        QDateTimeEdit* e = nullptr;
        if (d.formato == FormatoEdicao::Data) {
            e = new CampoData(QDate(), pai, true);
        } else {
            e = new CampoDataHora(pai);
        }
        vincular(e, d.coluna, alvo);
        w = e;
    } else if (d.tipo == TipoCampo::Memo) {
        auto* m = new QPlainTextEdit(pai);
        m->setPlaceholderText(d.dica);
        vincular(m, d.coluna, alvo);
        w = m;
    } else {
        auto* l = new QLineEdit(pai);
        l->setPlaceholderText(d.dica);
        // A masked field is held to its digits by the mask: a length limit would cut a pasted
        // text with other characters ("12.345-678") before the mask sees its digits.
        if (d.mascara == Mascara::Nenhuma && tamanho > 0) l->setMaxLength(tamanho);
        if (d.formato == FormatoEdicao::Moeda || d.formato == FormatoEdicao::Quantidade)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        vincular(l, d.coluna, d.formato, d.mascara, alvo);
        w = l;
    }
    w->setObjectName(d.nome);
    // A click still focuses the control; Tab passes it by.
    if (d.foraDaTabulacao) w->setFocusPolicy(Qt::ClickFocus);
    // The list order is the order in which validar checks. The group is null except for radio
    // buttons.
    m_campos << Campo{d, w, alvo, grupoRadios};
    return w;
}

QFormLayout* VinculosCampos::montarCampos(QWidget* pagina, const QList<CampoFormulario>& campos, RegistroBuffer* alvo)
{
    auto* layout = new QFormLayout;
    // A page that already has a box layout gets the form added at its end, so several groups of
    // fields can share one page.
    if (auto* caixa = qobject_cast<QBoxLayout*>(pagina->layout()))
        caixa->addLayout(layout);
    else
        pagina->setLayout(layout);
    for (const CampoFormulario& d : campos) {
        QWidget* w = criarCampo(pagina, d, alvo);
        // Boxes and check boxes carry their caption themselves.
        if (d.rotulo.isEmpty() || d.tipo == TipoCampo::Radios || d.tipo == TipoCampo::Marcar)
            layout->addRow(w);
        else
            layout->addRow(d.rotulo, w);
    }
    return layout;
}

void VinculosCampos::carregarOpcoes()
{
    // Filling a box moves its choice: that is no change of the row.
    const QScopedValueRollback<bool> exibindo(m_exibindo, true);
    for (const Campo& c : std::as_const(m_campos)) {
        const ConsultaSQL& consulta = c.definicao.opcoesConsulta;
        auto* combo = qobject_cast<QComboBox*>(c.controle);
        // Combo boxes with fixed options only keep the items criarCampo gave them.
        if (!combo || consulta.texto.isEmpty()) continue;
        QSqlQuery q(formBanco().Banco());
        q.setForwardOnly(true);
        bool ok = q.prepare(consulta.texto);
        // Values are bound by position, so their order has to match the placeholders in the query.
        for (const QVariant& v : consulta.valores) q.addBindValue(v);
        // A failed query is told and the other boxes are still filled. This one keeps the items it
        // had, because clear() comes only after success.
        if (!ok || !q.exec()) {
            mensagens().erro(comDetalheTecnico("Erro ao carregar as opções de " + c.definicao.rotulo + ".", q.lastError().text()));
            continue;
        }
        combo->clear();
        // The fixed options come first, then the query's rows, with column 0 as the stored value
        // and column 1 as the text shown.
        for (const OpcaoCombo& o : c.definicao.opcoes) combo->addItem(o.texto, o.valor);
        while (q.next()) combo->addItem(q.value(1).toString(), q.value(0));
        // The row's value is not chosen again here; that takes an exibir.
        combo->setCurrentIndex(-1);
    }
}

// Looks only among the main buffer's fields and puts w to the right of the control, in the same
// form row.
void VinculosCampos::colocarAoLado(const QString& coluna, QWidget* w)
{
    QWidget* c = controle(coluna);
    if (!c || !c->parentWidget()) return;
    for (QFormLayout* f : c->parentWidget()->findChildren<QFormLayout*>()) {
        int linha = -1;
        QFormLayout::ItemRole papel;
        f->getWidgetPosition(c, &linha, &papel);
        // papel is filled in only when the widget was found, so linha is tested first. Rows where
        // the control spans both columns are passed over.
        if (linha < 0 || papel != QFormLayout::FieldRole) continue;
        // takeRow detaches the row without deleting its widgets, where removeRow would delete the
        // control too.
        const QFormLayout::TakeRowResult r = f->takeRow(linha);
        auto* caixa = new QHBoxLayout;
        caixa->setContentsMargins(0, 0, 0, 0);
        caixa->addWidget(c, 1);
        caixa->addWidget(w);
        // The caption widget is fetched before its layout item is deleted. Deleting the item
        // leaves the widget alive, to be used again in the new row.
        QWidget* rotulo = r.labelItem ? r.labelItem->widget() : nullptr;
        delete r.labelItem;
        delete r.fieldItem;
        // The same row number keeps the form's order.
        if (rotulo) f->insertRow(linha, rotulo, caixa);
        else f->insertRow(linha, caixa);
        return;
    }
}

void VinculosCampos::vincular(QLineEdit* c, const QString& campo, FormatoEdicao formato, Mascara mascara,
                                   RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvoDe(alvo);
    // A masked field gets no validator: its text is shaped by aplicarMascara alone.
    if (mascara == Mascara::Nenhuma)
        if (QValidator* v = validadorDe(formato, c)) c->setValidator(v);
    if (formato == FormatoEdicao::Moeda || formato == FormatoEdicao::Quantidade)
        c->setProperty(kPropriedadeFormatoNumero, static_cast<int>(formato));
    m_vinculos << Vinculo{b, campo, [c, formato, mascara](const QVariant& v) { c->setText(textoDoValor(formato, mascara, v)); }};
    if (mascara != Mascara::Nenhuma)
        connect(c, &QLineEdit::textEdited, c, [c, mascara](const QString& t) {
            // textEdited comes from the user's edits and not from setText, so the masked text does
            // not come back to this handler. textChanged does fire for it and stores the result.
            const QString m = aplicarMascara(mascara, t);
            if (m != t) c->setText(m);
        });
    // An unfinished number ("-", ",") stores NULL, never the value typed before it; the save
    // refuses it (validar).
    connect(c, &QLineEdit::textChanged, this, [this, b, campo, formato, mascara](const QString& t) {
        definir(b, campo, valorDoTexto(formato, mascara, t).value_or(QVariant()));
    });
}

void VinculosCampos::vincular(QPlainTextEdit* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvoDe(alvo);
    m_vinculos << Vinculo{b, campo, [c](const QVariant& v) { c->setPlainText(v.toString()); }};
    // The signal carries no text, so the memo's content is read from the control at each change.
    connect(c, &QPlainTextEdit::textChanged, this, [this, b, c, campo] { definir(b, campo, c->toPlainText()); });
}

void VinculosCampos::vincular(QSpinBox* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvoDe(alvo);
    // NULL shows as 0, but showing it writes nothing: the column stays NULL until the user changes
    // the number.
    m_vinculos << Vinculo{b, campo, [c](const QVariant& v) { c->setValue(v.toInt()); }};
    connect(c, &QSpinBox::valueChanged, this, [this, b, campo](int v) { definir(b, campo, v); });
}

void VinculosCampos::vincular(QCheckBox* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvoDe(alvo);
    // Only 1 ticks the box; NULL and any other number show it unticked. A change by the user
    // stores 1 or 0, not NULL.
    m_vinculos << Vinculo{b, campo, [c](const QVariant& v) { c->setChecked(v.toInt() == 1); }};
    connect(c, &QCheckBox::toggled, this, [this, b, campo](bool marcado) { definir(b, campo, marcado ? 1 : 0); });
}

void VinculosCampos::vincular(QButtonGroup* g, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvoDe(alvo);
    m_vinculos << Vinculo{b, campo, [g](const QVariant& v) {
                              QAbstractButton* botao = botaoDoValor(g, v);
                              if (botao) {
                                  botao->setChecked(true);
                              } else if (QAbstractButton* marcado = g->checkedButton()) {
                                  // A value no button stands for: none is ticked.
                                  const bool exclusivo = g->exclusive();
                                  // An exclusive group does not let its ticked button be unticked,
                                  // so the rule is lifted for that one step and then put back.
                                  g->setExclusive(false);
                                  marcado->setChecked(false);
                                  g->setExclusive(exclusivo);
                              }
                          }};
    connect(g, &QButtonGroup::buttonToggled, this, [this, b, campo](QAbstractButton* botao, bool marcado) {
        // Choosing another button sends two signals, one for the button going off and one for the
        // button coming on. Only the second carries the new value.
        if (marcado) definir(b, campo, valorDoBotao(botao));
    });
}

void VinculosCampos::vincular(QComboBox* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvoDe(alvo);
    // A value that is not among the items shows no choice either, as findData returns -1 for it;
    // the buffer keeps the value, since showing writes nothing.
    m_vinculos << Vinculo{b, campo, [c](const QVariant& v) { c->setCurrentIndex(vazio(v) ? -1 : c->findData(v)); }};
    connect(c, &QComboBox::currentIndexChanged, this,
            [this, b, c, campo](int i) { definir(b, campo, i < 0 ? QVariant() : c->itemData(i)); });
}

void VinculosCampos::vincular(QDateTimeEdit* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvoDe(alvo);
    // QDateEdit derives from QDateTimeEdit, so this one overload serves both and asks which kind
    // it has.
    const bool soData = qobject_cast<QDateEdit*>(c) != nullptr;
    // Set here as well, so that a box not made by criarCampo has an empty state too.
    c->setMinimumDate(kDataVazia);
    c->setSpecialValueText(QStringLiteral(" "));
    m_vinculos << Vinculo{b, campo, [c, soData](const QVariant& v) {
                              if (vazio(v))
                                  c->setDateTime(c->minimumDateTime());
                              else if (soData)
                                  c->setDate(v.toDate());
                              else
                                  c->setDateTime(v.toDateTime());
                          }};
    connect(c, &QDateTimeEdit::dateTimeChanged, this, [this, b, campo, soData](const QDateTime& quando) {
        // The date alone decides, so a box at 01/01/1900 stores NULL whatever its time. A date box
        // stores a QDate; a date-time goes through valorDataHora with the current connection.
        if (quando.date() <= kDataVazia)
            definir(b, campo, QVariant());
        else if (soData)
            definir(b, campo, quando.date());
        else
            definir(b, campo, valorDataHora(formBanco().Banco(), quando));
    });
}

void VinculosCampos::vincular(CampoPesquisa* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvoDe(alvo);
    m_vinculos << Vinculo{b, campo, [c](const QVariant& v) { c->definirId(v.toString()); }};
    // The write follows the choice of an id, not the text in the field.
    connect(c, &CampoPesquisa::idEscolhido, this, [this, b, campo](const QString& escolhido) { definir(b, campo, escolhido); });
}

