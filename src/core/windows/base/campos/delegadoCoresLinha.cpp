/*
 * Gives grid rows their background and strike-through by asking a callback for the row's look
 * while each cell's style option is prepared. Both constructors end in the same callback type, the
 * colour-text one by wrapping its function.
 */
#include "core/windows/base/campos/delegadoCoresLinha.h"

#include "core/records/modeloFiltroMemoria.h"
#include "core/windows/base/uGradeConsulta.h"

DelegadoCoresLinha::DelegadoCoresLinha(TGradeConsulta* grade, std::function<AparenciaLinha(int)> aparencia,
                                       bool selecaoAzul)
    : QStyledItemDelegate(grade)
    , m_grade(grade)
    , m_aparencia(std::move(aparencia))
    , m_selecaoAzul(selecaoAzul)
{
}

DelegadoCoresLinha::DelegadoCoresLinha(TGradeConsulta* grade, std::function<QString(int)> corDaLinha)
    : DelegadoCoresLinha(
          grade,
          [cor = std::move(corDaLinha)](int linha) {
              // An empty text becomes an invalid colour, which initStyleOption reads as leaving
              // the background alone.
              const QString texto = cor ? cor(linha) : QString();
              return AparenciaLinha{texto.isEmpty() ? QColor() : QColor(texto)};
          },
          true)
{
}

void DelegadoCoresLinha::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const
{
    QStyledItemDelegate::initStyleOption(opcao, indice);
    int linha = indice.row();
    // With the filter on, the first row shown may be row 7 of the model, and the callback expects
    // 7.
    if (ModeloFiltroMemoria* f = m_grade->filtroMemoria(); f && indice.model() == f) linha = f->mapToSource(indice).row();
    if (m_selecaoAzul && (opcao->state & QStyle::State_Selected)) {
        opcao->backgroundBrush = QColor(0x00, 0x80, 0xFF);
        opcao->palette.setColor(QPalette::HighlightedText, Qt::black);
        opcao->palette.setColor(QPalette::Highlight, QColor(0x00, 0x80, 0xFF));
        // The callback is not asked for a selected blue row, so its strike-through is left out
        // too.
        return;
    }
    const AparenciaLinha a = m_aparencia ? m_aparencia(linha) : AparenciaLinha{};
    if (a.fundo.isValid()) opcao->backgroundBrush = a.fundo;
    if (a.riscada) opcao->font.setStrikeOut(true);
}
