#include "core/windows/base/uFormularioBase.h"

#include "core/data/funcaoCarimbo.h"
#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/mensagens.h"
#include "core/data/uBanco.h"
#include "core/windows/base/camposValor.h"
#include "core/windows/base/uGradeConsulta.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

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
        texto = m_maiusculas ? texto.toUpper() : texto.toLower();
        return Acceptable;
    }

private:
    bool m_maiusculas;
};

QValidator* validadorDe(FormatoEdicao f, QObject* pai)
{
    switch (f) {
    case FormatoEdicao::Maiusculas: return new ValidadorCaixa(true, pai);
    case FormatoEdicao::Minusculas: return new ValidadorCaixa(false, pai);
    case FormatoEdicao::Inteiro:
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}")), pai);
    case FormatoEdicao::Moeda:
        // Also as the regional display writes it, thousands grouped ("1.234,56").
        return new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?(\\d{0,13}([,.]\\d{0,2})?|\\d{1,3}(\\.\\d{3}){1,4}(,\\d{0,2})?)")), pai);
    case FormatoEdicao::Quantidade:
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,12}([,.]\\d{0,3})?")), pai);
    default: return nullptr;
    }
}

bool vazio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

}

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

    for (const int tecla : {Qt::Key_F4, Qt::Key_F5})
        atalho(QKeySequence(tecla), [this] {
            btnSalvar->setFocus(); // the control being edited hands its text over first
            salvar();
        });
}

void TformFormularioBase::incluirFilho(RegistroFilho* filho, const QString& mensagemErro)
{
    if (filho) m_filhos << Filho{filho, mensagemErro};
}

void TformFormularioBase::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (e->spontaneous() || m_preparado) return;
    m_preparado = true;
    if (id.isEmpty()) {
        mensagens().erro(QStringLiteral("Erro: ID não informada"));
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    if (!aoMostrar()) return;
    const QString direito = permissao();
    if (!direito.isEmpty() && !exigirPermissao(direito, true, this)) return;

    const QSqlDatabase db = formBanco().Banco();
    QString erro;
    if (!m_registro.abrirParaEdicao(db, id, valoresNovo(), &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o registro."), erro));
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    for (const Filho& f : std::as_const(m_filhos)) {
        if (f.filho->abrir(db, id, &erro)) continue;
        // Without its child row a save would add a second one: the window does not stay.
        mensagens().erro(comDetalheTecnico(f.mensagemErro, erro));
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    carregarOpcoes();
    exibirRegistro();
    aoCarregar();
    for (TGradeConsulta* g : findChildren<TGradeConsulta*>())
        if (g->modelo()->aberto()) g->carregarLayout();
}

void TformFormularioBase::done(int resultado)
{
    // Closing by any other way than "Salvar" drops what was not posted.
    if (resultado != QDialog::Accepted) {
        if (m_registro.estado() != RegistroBuffer::Estado::Fechado) m_registro.cancelar();
        for (const Filho& f : std::as_const(m_filhos))
            if (f.filho->registro().estado() != RegistroBuffer::Estado::Fechado) f.filho->registro().cancelar();
    }
    // Only a grid that was filled: a hidden one has nothing of the user's to keep.
    for (TGradeConsulta* g : findChildren<TGradeConsulta*>())
        if (g->modelo()->aberto()) g->salvarLayout();
    TformDialogoBase::done(resultado);
}

void TformFormularioBase::definir(RegistroBuffer* alvo, const QString& campo, const QVariant& valor)
{
    if (!m_exibindo) alvo->definir(campo, valor);
}

void TformFormularioBase::exibirRegistro()
{
    m_exibindo = true;
    for (const Vinculo& v : std::as_const(m_vinculos)) v.exibir(v.alvo->valor(v.campo));
    m_exibindo = false;
}

void TformFormularioBase::mostrarCampo(QWidget* c)
{
    for (QWidget* p = c->parentWidget(); p; p = p->parentWidget())
        if (auto* abas = qobject_cast<QTabWidget*>(p))
            for (int i = 0; i < abas->count(); ++i)
                if (abas->widget(i)->isAncestorOf(c)) abas->setCurrentIndex(i);
    c->setFocus();
}

bool TformFormularioBase::validarCampos()
{
    for (const Campo& c : std::as_const(m_campos)) {
        const CampoFormulario& d = c.definicao;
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
        if (d.obrigatorio && vazio(c.alvo->valor(d.coluna))) {
            mensagens().avisar(d.mensagem.isEmpty() ? "Informe " + d.rotulo + "." : d.mensagem);
            mostrarCampo(c.controle);
            return false;
        }
        // An edit is held to its size as it is typed; a memo is told here.
        const int tamanho = tamanhoColuna(c.alvo->tabela(), d.coluna);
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

bool TformFormularioBase::gravar()
{
    if (m_registro.estado() == RegistroBuffer::Estado::Fechado) return false;
    if (!validarCampos() || !validar()) return false;
    QString erro;
    if (!gravarRegistro(&erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao salvar o registro."), erro));
        return false;
    }
    return aposGravar();
}

bool TformFormularioBase::gravarRegistro(QString* erro)
{
    QList<RegistroFilho*> filhos;
    for (const Filho& f : std::as_const(m_filhos)) filhos << f.filho;
    return gravarMestreDetalhe(formBanco().Banco(), m_registro, filhos, erro);
}

bool TformFormularioBase::salvar()
{
    if (!gravar()) return false;
    accept();
    return true;
}

void TformFormularioBase::cancelar() { reject(); }

QWidget* TformFormularioBase::controle(const QString& coluna, const RegistroFilho* filho) const
{
    const RegistroBuffer* alvo = filho ? &filho->registro() : &m_registro;
    for (const Campo& c : m_campos)
        if (c.alvo == alvo && c.definicao.coluna == coluna) return c.controle;
    return nullptr;
}

QButtonGroup* TformFormularioBase::grupo(const QString& coluna, const RegistroFilho* filho) const
{
    const RegistroBuffer* alvo = filho ? &filho->registro() : &m_registro;
    for (const Campo& c : m_campos)
        if (c.alvo == alvo && c.definicao.coluna == coluna) return c.grupo;
    return nullptr;
}

QWidget* TformFormularioBase::criarCampo(QWidget* pai, const CampoFormulario& d, RegistroFilho* filho)
{
    RegistroBuffer* alvo = filho ? &filho->registro() : &m_registro;
    const int tamanho = tamanhoColuna(alvo->tabela(), d.coluna);
    QWidget* w = nullptr;
    QButtonGroup* grupoRadios = nullptr;
    if (d.tipo == TipoCampo::Radios) {
        auto* caixa = new QGroupBox(d.rotulo, pai);
        auto* l = new QHBoxLayout(caixa);
        grupoRadios = new QButtonGroup(caixa);
        int posicao = 0;
        for (const OpcaoCombo& o : d.opcoes) {
            auto* b = new QRadioButton(o.texto, caixa);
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
        c->setCurrentIndex(-1);
        vincular(c, d.coluna, alvo);
        w = c;
    } else if (d.formato == FormatoEdicao::Data || d.formato == FormatoEdicao::DataHora) {
        QDateTimeEdit* e = nullptr;
        if (d.formato == FormatoEdicao::Data) {
            e = new CampoData(QDate(), pai, true);
        } else {
            e = new QDateTimeEdit(pai);
            e->setCalendarPopup(true);
            e->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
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
    if (d.foraDaTabulacao) w->setFocusPolicy(Qt::ClickFocus);
    m_campos << Campo{d, w, alvo, grupoRadios};
    return w;
}

QFormLayout* TformFormularioBase::montarCampos(QWidget* pagina, const QList<CampoFormulario>& campos, RegistroFilho* filho)
{
    auto* layout = new QFormLayout;
    if (auto* caixa = qobject_cast<QBoxLayout*>(pagina->layout()))
        caixa->addLayout(layout);
    else
        pagina->setLayout(layout);
    for (const CampoFormulario& d : campos) {
        QWidget* w = criarCampo(pagina, d, filho);
        // Boxes and check boxes carry their caption themselves.
        if (d.rotulo.isEmpty() || d.tipo == TipoCampo::Radios || d.tipo == TipoCampo::Marcar)
            layout->addRow(w);
        else
            layout->addRow(d.rotulo, w);
    }
    return layout;
}

void TformFormularioBase::carregarOpcoes()
{
    // Filling a box moves its choice: that is no change of the row.
    const QScopedValueRollback<bool> exibindo(m_exibindo, true);
    for (const Campo& c : std::as_const(m_campos)) {
        const ConsultaSQL& consulta = c.definicao.opcoesConsulta;
        auto* combo = qobject_cast<QComboBox*>(c.controle);
        if (!combo || consulta.texto.isEmpty()) continue;
        QSqlQuery q(formBanco().Banco());
        q.setForwardOnly(true);
        bool ok = q.prepare(consulta.texto);
        for (const QVariant& v : consulta.valores) q.addBindValue(v);
        if (!ok || !q.exec()) {
            mensagens().erro(comDetalheTecnico("Erro ao carregar as opções de " + c.definicao.rotulo + ".", q.lastError().text()));
            continue;
        }
        combo->clear();
        for (const OpcaoCombo& o : c.definicao.opcoes) combo->addItem(o.texto, o.valor);
        while (q.next()) combo->addItem(q.value(1).toString(), q.value(0));
        combo->setCurrentIndex(-1);
    }
}

void TformFormularioBase::colocarAoLado(const QString& coluna, QWidget* w)
{
    QWidget* c = controle(coluna);
    if (!c || !c->parentWidget()) return;
    for (QFormLayout* f : c->parentWidget()->findChildren<QFormLayout*>()) {
        int linha = -1;
        QFormLayout::ItemRole papel;
        f->getWidgetPosition(c, &linha, &papel);
        if (linha < 0 || papel != QFormLayout::FieldRole) continue;
        const QFormLayout::TakeRowResult r = f->takeRow(linha);
        auto* caixa = new QHBoxLayout;
        caixa->setContentsMargins(0, 0, 0, 0);
        caixa->addWidget(c, 1);
        caixa->addWidget(w);
        QWidget* rotulo = r.labelItem ? r.labelItem->widget() : nullptr;
        delete r.labelItem;
        delete r.fieldItem;
        if (rotulo) f->insertRow(linha, rotulo, caixa);
        else f->insertRow(linha, caixa);
        return;
    }
}

QLabel* TformFormularioBase::rotuloCopiarId(QWidget* pai, const QString& nome, const QString& coluna)
{
    auto* r = new RotuloCopiar([this] { return id; }, pai);
    r->setObjectName(nome);
    m_vinculos << Vinculo{&m_registro, coluna, [r](const QVariant& v) { r->setText(v.toString()); }};
    return r;
}

void TformFormularioBase::vincular(QLineEdit* c, const QString& campo, FormatoEdicao formato, Mascara mascara,
                                   RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvo ? alvo : &m_registro;
    if (mascara == Mascara::Nenhuma)
        if (QValidator* v = validadorDe(formato, c)) c->setValidator(v);
    m_vinculos << Vinculo{b, campo, [c, formato, mascara](const QVariant& v) { c->setText(textoDoValor(formato, mascara, v)); }};
    if (mascara != Mascara::Nenhuma)
        connect(c, &QLineEdit::textEdited, c, [c, mascara](const QString& t) {
            const QString m = aplicarMascara(mascara, t);
            if (m != t) c->setText(m);
        });
    // An unfinished number ("-", ",") stores NULL, never the value typed before it; the save
    // refuses it (validarCampos).
    connect(c, &QLineEdit::textChanged, this, [this, b, campo, formato, mascara](const QString& t) {
        definir(b, campo, valorDoTexto(formato, mascara, t).value_or(QVariant()));
    });
}

void TformFormularioBase::vincular(QPlainTextEdit* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvo ? alvo : &m_registro;
    m_vinculos << Vinculo{b, campo, [c](const QVariant& v) { c->setPlainText(v.toString()); }};
    connect(c, &QPlainTextEdit::textChanged, this, [this, b, c, campo] { definir(b, campo, c->toPlainText()); });
}

void TformFormularioBase::vincular(QSpinBox* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvo ? alvo : &m_registro;
    m_vinculos << Vinculo{b, campo, [c](const QVariant& v) { c->setValue(v.toInt()); }};
    connect(c, &QSpinBox::valueChanged, this, [this, b, campo](int v) { definir(b, campo, v); });
}

void TformFormularioBase::vincular(QCheckBox* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvo ? alvo : &m_registro;
    m_vinculos << Vinculo{b, campo, [c](const QVariant& v) { c->setChecked(v.toInt() == 1); }};
    connect(c, &QCheckBox::toggled, this, [this, b, campo](bool marcado) { definir(b, campo, marcado ? 1 : 0); });
}

void TformFormularioBase::vincular(QButtonGroup* g, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvo ? alvo : &m_registro;
    m_vinculos << Vinculo{b, campo, [g](const QVariant& v) {
                              QAbstractButton* botao = botaoDoValor(g, v);
                              if (botao) {
                                  botao->setChecked(true);
                              } else if (QAbstractButton* marcado = g->checkedButton()) {
                                  // A value no button stands for: none is ticked.
                                  const bool exclusivo = g->exclusive();
                                  g->setExclusive(false);
                                  marcado->setChecked(false);
                                  g->setExclusive(exclusivo);
                              }
                          }};
    connect(g, &QButtonGroup::buttonToggled, this, [this, b, campo](QAbstractButton* botao, bool marcado) {
        if (marcado) definir(b, campo, valorDoBotao(botao));
    });
}

void TformFormularioBase::vincular(QComboBox* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvo ? alvo : &m_registro;
    m_vinculos << Vinculo{b, campo, [c](const QVariant& v) { c->setCurrentIndex(vazio(v) ? -1 : c->findData(v)); }};
    connect(c, &QComboBox::currentIndexChanged, this,
            [this, b, c, campo](int i) { definir(b, campo, i < 0 ? QVariant() : c->itemData(i)); });
}

void TformFormularioBase::vincular(QDateTimeEdit* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvo ? alvo : &m_registro;
    const bool soData = qobject_cast<QDateEdit*>(c) != nullptr;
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
        if (quando.date() <= kDataVazia)
            definir(b, campo, QVariant());
        else if (soData)
            definir(b, campo, quando.date());
        else
            definir(b, campo, valorDataHora(formBanco().Banco(), quando));
    });
}

void TformFormularioBase::vincular(CampoPesquisa* c, const QString& campo, RegistroBuffer* alvo)
{
    RegistroBuffer* b = alvo ? alvo : &m_registro;
    m_vinculos << Vinculo{b, campo, [c](const QVariant& v) { c->definirId(v.toString()); }};
    connect(c, &CampoPesquisa::idEscolhido, this, [this, b, campo](const QString& escolhido) { definir(b, campo, escolhido); });
}
