/*
 * Implements the small controls that record windows build their fields from: combo sizing, radio
 * buttons carrying a stored value, a read-only lookup box and a label that copies text. In the
 * lookup box, picking and clearing go through trocar, which stores the id and emits idEscolhido,
 * while definirId alone stores it silently. A window can thus load a row without the load looking
 * like a user's change.
 */
#include "core/windows/base/campos/camposFormulario.h"

#include "core/records/funcaoObterNomeID.h"
#include "core/windows/base/acoesControle.h"
#include "platform/areaTransferencia.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QMouseEvent>

QList<OpcaoCombo> opcoesDeTextos(const QStringList& textos)
{
    QList<OpcaoCombo> r;
    for (const QString& t : textos) r << OpcaoCombo{t, t};
    return r;
}

void comboDeTextosLongos(QComboBox* combo, int caracteres)
{
    // Takes the closed box's width from the minimum length set next instead of from its longest
    // choice.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(caracteres);
    combo->setSizePolicy(QSizePolicy::Expanding, combo->sizePolicy().verticalPolicy());
    QAbstractItemView* lista = combo->view();
    // Measures the choices present now, so the combo must be filled before this is called.
    lista->setMinimumWidth(lista->sizeHintForColumn(0) + lista->verticalScrollBar()->sizeHint().width());
}

namespace {
const char* const kValorDoBotao = "valorCampo";
}

void definirValorDoBotao(QAbstractButton* botao, const QVariant& valor) { botao->setProperty(kValorDoBotao, valor); }

QVariant valorDoBotao(const QAbstractButton* botao) { return botao ? botao->property(kValorDoBotao) : QVariant(); }

QAbstractButton* botaoDoValor(const QButtonGroup* grupo, const QVariant& valor)
{
    bool ok = false;
    const int procurado = valor.toInt(&ok);
    // NULL and values that do not convert to an integer select no button.
    if (!grupo || valor.isNull() || !ok) return nullptr;
    for (QAbstractButton* b : grupo->buttons()) {
        const QVariant v = valorDoBotao(b);
        // A button with no stored value yields an invalid variant, whose toInt is 0; without
        // isValid it would match a search for 0.
        if (v.isValid() && v.toInt() == procurado) return b;
    }
    return nullptr;
}

QVariant valorMarcado(const QButtonGroup* grupo) { return grupo ? valorDoBotao(grupo->checkedButton()) : QVariant(); }

CampoPesquisa::CampoPesquisa(const PesquisaCampo& pesquisa, QWidget* pai)
    : QLineEdit(pai)
    , m_pesquisa(pesquisa)
{
    setReadOnly(true);
    setToolTip(QStringLiteral("Duplo clique ou F9 para escolher; Delete para limpar"));
    // The size hints depend on the text, so each change asks the layout to measure again; moving
    // the cursor to 0 shows a long name from its start.
    connect(this, &QLineEdit::textChanged, this, [this] {
        setCursorPosition(0);
        updateGeometry();
    });
    setText(m_pesquisa.textoVazio);
}

int CampoPesquisa::larguraDoTexto() const
{
    QStyleOptionFrame opcao;
    initStyleOption(&opcao);
    // A trial rectangle 200 wide reveals what the style's frame takes. If the contents come back
    // 194 wide, the frame is 6, and a text of 100 without text margins needs 100 + 4 + 6 = 110.
    opcao.rect = QRect(0, 0, 200, std::max(height(), 20));
    // The field's frame, and the line edit's own margin of 2 on each side.
    const int moldura = 200 - style()->subElementRect(QStyle::SE_LineEditContents, &opcao, this).width();
    const QMargins m = textMargins();
    const int texto = std::min(fontMetrics().horizontalAdvance(text()), 60 * fontMetrics().averageCharWidth());
    return texto + m.left() + m.right() + 4 + std::max(moldura, 0);
}

QSize CampoPesquisa::sizeHint() const
{
    QSize s = QLineEdit::sizeHint();
    s.setWidth(std::max(s.width(), larguraDoTexto()));
    return s;
}

QSize CampoPesquisa::minimumSizeHint() const
{
    QSize s = QLineEdit::minimumSizeHint();
    s.setWidth(std::max(s.width(), larguraDoTexto()));
    return s;
}

void CampoPesquisa::definirId(const QString& id)
{
    // Skips the lookup only when the same id is stored, its name was found and the box still shows
    // it. A null m_textoLido forces a new read.
    if (!id.isEmpty() && id == m_id && !m_textoLido.isNull() && text() == m_textoLido) return;
    m_id = id;
    if (!id.isEmpty() && m_pesquisa.texto) setText(m_pesquisa.texto(id));
    else
        setText(id.isEmpty() ? m_pesquisa.textoVazio
                             : obterNomeID(m_pesquisa.tabela, m_pesquisa.colunaNome, id, m_pesquisa.textoVazio));
    // A name not found (or not read) is asked again next time.
    m_textoLido = id.isEmpty() || text() == m_pesquisa.textoVazio ? QString() : text();
}

void CampoPesquisa::trocar(const QString& id)
{
    definirId(id);
    emit idEscolhido(id);
}

void CampoPesquisa::escolher()
{
    if (!m_pesquisa.escolher) return;
    const QString escolhido = m_pesquisa.escolher(window());
    if (!escolhido.isEmpty()) trocar(escolhido);
    else if (m_pesquisa.cancelarLimpa) limpar();
}

void CampoPesquisa::limpar()
{
    // Clearing a field that is already empty emits no signal.
    if (!m_id.isEmpty()) trocar(QString());
}

void CampoPesquisa::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The base handler is not called, so the double click does not select a word.
    e->accept();
    escolher();
}

void CampoPesquisa::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_F9) {
        e->accept();
        escolher();
        return;
    }
    if (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace)) {
        e->accept();
        limpar();
        return;
    }
    const bool enter = ehEnter(e);
    // isPrint rejects control characters, so a key such as Esc still reaches QLineEdit, while a
    // letter or the space opens the picker.
    if (m_pesquisa.teclaAbre && !enter && !e->text().isEmpty() && e->text().at(0).isPrint()) {
        e->accept();
        escolher();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

RotuloCopiar::RotuloCopiar(std::function<QString()> texto, QWidget* pai)
    : QLabel(pai)
    , m_texto(std::move(texto))
{
    setToolTip(QStringLiteral("Clique para copiar o código do registro"));
    setCursor(Qt::PointingHandCursor);
}

void RotuloCopiar::mouseReleaseEvent(QMouseEvent* e)
{
    // The text is asked for at the moment of the click, so the label copies the current value, not
    // the one at construction.
    if (e->button() == Qt::LeftButton && m_texto) copiarTextoAreaTransferencia(m_texto());
    QLabel::mouseReleaseEvent(e);
}
