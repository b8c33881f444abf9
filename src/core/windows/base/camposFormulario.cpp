/*
 * Supplies a read-only edit that holds a record id but shows its name, a label that copies text
 * when clicked, and a helper that turns texts into combo choices. In the edit, a double click or
 * F9 leads to escolher and Delete or Backspace to limpar. Both end in trocar, which stores the id
 * before it emits idEscolhido. Calling definirId directly changes the id and text without that
 * signal.
 */
#include "core/windows/base/camposFormulario.h"

#include "core/records/funcaoObterNomeID.h"
#include "platform/areaTransferencia.h"

#include <QKeyEvent>
#include <QMouseEvent>

QList<OpcaoCombo> opcoesDeTextos(const QStringList& textos)
{
    QList<OpcaoCombo> r;
    for (const QString& t : textos) r << OpcaoCombo{t, t};
    return r;
}

CampoPesquisa::CampoPesquisa(const PesquisaCampo& pesquisa, QWidget* pai)
    : QLineEdit(pai)
    , m_pesquisa(pesquisa)
{
    setReadOnly(true);
    setToolTip(QStringLiteral("Duplo clique ou F9 para escolher; Delete para limpar"));
    setText(m_pesquisa.textoVazio);
}

void CampoPesquisa::definirId(const QString& id)
{
    // An empty id shows textoVazio without any lookup.
    m_id = id;
    setText(id.isEmpty() ? m_pesquisa.textoVazio
                         : obterNomeID(m_pesquisa.tabela, m_pesquisa.colunaNome, id, m_pesquisa.textoVazio));
}

void CampoPesquisa::trocar(const QString& id)
{
    // The id is set first so that a slot on idEscolhido already reads the new one.
    definirId(id);
    emit idEscolhido(id);
}

void CampoPesquisa::escolher()
{
    if (!m_pesquisa.escolher) return;
    // An empty answer keeps the current id. Choosing the id already held still emits idEscolhido.
    const QString escolhido = m_pesquisa.escolher(window());
    if (!escolhido.isEmpty()) trocar(escolhido);
}

void CampoPesquisa::limpar()
{
    if (!m_id.isEmpty()) trocar(QString());
}

void CampoPesquisa::mouseDoubleClickEvent(QMouseEvent* e)
{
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
    // Only the bare keys clear the field; Ctrl+Delete, for instance, goes on to QLineEdit.
    if (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace)) {
        e->accept();
        limpar();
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
    if (e->button() == Qt::LeftButton && m_texto) copiarTextoAreaTransferencia(m_texto());
    QLabel::mouseReleaseEvent(e);
}
