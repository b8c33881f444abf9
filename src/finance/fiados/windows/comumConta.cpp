#include "finance/fiados/windows/comumConta.h"

#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"

#include <QLineEdit>

DelegadoCoresLinha::DelegadoCoresLinha(TGradeConsulta* grade, std::function<QString(int)> corDaLinha)
    : QStyledItemDelegate(grade)
    , m_grade(grade)
    , m_cor(std::move(corDaLinha))
{
}

void DelegadoCoresLinha::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const
{
    QStyledItemDelegate::initStyleOption(opcao, indice);
    int linha = indice.row();
    if (ModeloFiltroMemoria* f = m_grade->filtroMemoria(); f && indice.model() == f) linha = f->mapToSource(indice).row();
    if (opcao->state & QStyle::State_Selected) {
        opcao->backgroundBrush = QColor(0x00, 0x80, 0xFF);
        opcao->palette.setColor(QPalette::HighlightedText, Qt::black);
        opcao->palette.setColor(QPalette::Highlight, QColor(0x00, 0x80, 0xFF));
        return;
    }
    const QString cor = m_cor ? m_cor(linha) : QString();
    if (!cor.isEmpty()) opcao->backgroundBrush = QColor(cor);
}

QString escolherPessoaConta(QWidget* pai) { return escolherNaPesquisa<TformPessoasPesquisa>(pai); }

bool trocarPessoaConta(QWidget* pai, QString* pessoaid, QLineEdit* nome)
{
    const QString id = escolherPessoaConta(pai);
    if (id.isEmpty()) return false;
    *pessoaid = id;
    nome->setText(obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), id, {}));
    return true;
}

void imprimirGradeConta(QWidget* pai, const QString& titulo, TGradeConsulta* grade, const QString& campoTotalMoeda,
                        const QString& rodape)
{
    TformRelatorioGenerico r(pai);
    r.titulorelatorio = titulo;
    r.queryRecebida = grade->modelo();
    r.dbgridRecebida = grade;
    r.campototalmoeda = campoTotalMoeda;
    r.conteudorodape = rodape;
    r.exec();
}
