// The generator's "Editar": an instalment's value changed in the result grid itself.
#include "finance/lancamentos/windows/uLancamentosGerar.h"

#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/lancamentos/funcaoLancamentosGerarEditar.h"

#include <QLineEdit>

// Opens a text box over the value cell of one row of the result grid. A call is ignored while
// another editor is open, for a row outside the model, or when the grid has no "valor" column.
void TformLancamentosGerar::editarParcela(int linha)
{
    if (m_editor || linha < 0 || linha >= grade->modelo()->linhas()) return;
    int coluna = -1;
    for (int i = 0; i < grade->modelo()->colunas().size(); ++i)
        if (grade->modelo()->colunas()[i].campo == QLatin1String("valor")) coluna = i;
    if (coluna < 0) return;
    grade->definirLinhaAtual(linha);
    // The key is taken now and captured by the Enter handler, so the edit goes to this instalment
    // even if the current row changes meanwhile.
    const QString id = grade->chaveAtual();
    const QModelIndex celula = grade->model()->index(linha, coluna);
    m_editor = new QLineEdit(grade->viewport());
    m_editor->setObjectName(QStringLiteral("edValorParcela"));
    m_editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editor->setText(localeBR().toString(arredondarDinheiro(grade->valorAtual(QStringLiteral("valor")).toDouble()), 'f', 2));
    m_editor->setGeometry(grade->visualRect(celula));
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
    // Enter applies; leaving the box any other way drops the edit.
    connect(m_editor, &QLineEdit::returnPressed, this, [this, id] { aplicarEdicaoParcela(id); });
    // Enter emits this signal too, after returnPressed. By then aplicarEdicaoParcela has set
    // m_editor to null, so the guard stops a second deletion.
    connect(m_editor, &QLineEdit::editingFinished, this, [this] {
        if (!m_editor) return;
        m_editor->deleteLater();
        m_editor = nullptr;
    });
}

void TformLancamentosGerar::aplicarEdicaoParcela(const QString& id)
{
    if (!m_editor) return;
    const QString texto = m_editor->text();
    // Deletion is deferred because this runs inside the editor's own signal.
    m_editor->deleteLater();
    m_editor = nullptr;
    const auto valor = moedaDigitada(texto);
    QString erro;
    if (!valor) mensagens().avisar(QStringLiteral("Você deve informar o valor"));
    else if (!alterarValorParcelaSerie(id, *valor, &erro)) mensagens().avisar(erro);
    // Reloading after a refused value as well puts the stored amounts back on screen.
    recarregarGrade();
}
