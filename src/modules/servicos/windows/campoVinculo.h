#pragma once
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QButtonGroup;
class RegistroBuffer;
class QDate;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QWidget;
class TGradeConsulta;
struct ColunaGrade;

// A read-only box that shows a linked row's name and runs its picker on a double click (the
// record windows of this module save their row before a pick, and clear the link when the
// picker is closed without one, which the shared lookup field does not do).
class CampoVinculo : public QLineEdit
{
public:
    CampoVinculo(const QString& nome, QWidget* pai)
        : QLineEdit(pai)
    {
        setObjectName(nome);
        setReadOnly(true);
        setToolTip(QStringLiteral("Duplo clique para escolher"));
    }
    std::function<void()> aoEscolher;
    // Any typed character but Enter opens the picker too (the character is dropped).
    bool teclaAbre = false;

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (aoEscolher) aoEscolher();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (teclaAbre && aoEscolher && !e->text().isEmpty() && e->text().at(0).isPrint()) {
            aoEscolher();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

// The item search as a picker of services (servicos) or of equipment: the search is kept for
// the whole run, each pick clears its filters and ticks that kind. The picked id, empty when none.
QString escolherItemServicos(QWidget* pai, bool servicos);

// The administrative structure (groups of tipo 1) as a picker of departments; the picked id.
QString escolherDepartamento(QWidget* pai);
// The company search that switches the program's company when a row is picked; the picked id.
QString trocarEmpresa(QWidget* pai);

// The period of a search ("Data Inicial", "Data Final": a month before and after today) in the
// first two columns of the filter grid's rows 0 and 1.
struct PeriodoFiltro
{
    QDateEdit* inicial;
    QDateEdit* final;
};
PeriodoFiltro criarPeriodoFiltro(QWidget* pai, QGridLayout* grade, int coluna);

// A "Status" box of radios, one per text (ids in that order, the first ticked), in the filter
// grid at that row and column over two rows.
QButtonGroup* criarStatusFiltro(QWidget* pai, QGridLayout* grade, int linha, int coluna, const QStringList& textos);

// A button with its object name; a flat one (rotulo) stands for a caption the user clicks
// ("Data de Início" fills the date when empty).
QPushButton* criarBotao(const QString& texto, const QString& nome, QWidget* pai);
QPushButton* criarRotuloClicavel(const QString& texto, const QString& nome, QWidget* pai);

// The tabs of the records with a tab for each list that hangs on the row (their pages from the
// kit's novaPagina): a row of controls, and a sub-grid of these columns, each put at the foot
// of the page's layout so far.
QHBoxLayout* barraNaPagina(QWidget* pagina);
TGradeConsulta* gradeNaPagina(QWidget* pagina, const QString& nome, const QList<ColunaGrade>& colunas);

// The columns of the entries linked to a contract, project, service order or task: operation,
// term, due date, value, settled value and the person (its caption and width by record).
QList<ColunaGrade> colunasLancamentosVinculados(const QString& tituloPessoa = QStringLiteral("Pessoa"),
                                                int larguraPessoa = 250);
