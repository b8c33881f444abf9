#pragma once
#include "core/reports/funcaoRelatorio.h"

#include "core/windows/base/uDialogoBase.h"
#include <QList>
#include <QString>

class ModeloConsulta;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class TGradeConsulta;

// Prints a search grid: lists the grid's columns so the user may tick, rename, resize or drop them,
// builds the report for exactly those columns from relatorios/modeloGenerico.html and shows
// it in the preview, from which it is printed or saved as PDF.
//
// The caller creates the window, sets the fields and shows it modally.
class TformRelatorioGenerico : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformRelatorioGenerico(QWidget* pai = nullptr);

    QString titulorelatorio;                // company name + " - " + report name
    QTableView* dbgridRecebida = nullptr;   // its shown columns, in screen order
    ModeloConsulta* queryRecebida = nullptr; // its rows are printed (those the grid shows) and copied
    // Rows that no query holds (a summary computed in memory), printed when queryRecebida is
    // not set; the caller gives the columns with definirColunas.
    const FonteRelatorio* fonteRecebida = nullptr;
    QString conteudorodape;                 // optional HTML after the rows ({{soma:campo}}, {{linhas}})
    QString campototalmoeda;                // optional money field: "Total: R$ <sum>"

    // The columns to print (title, field, width, ticked); width 0 or no tick leaves a column out.
    const QList<ColunaRelatorio>& colunas() const { return m_colunas; }
    void definirColunas(const QList<ColunaRelatorio>& colunas);
    // Takes the columns from dbgridRecebida.
    void carregarColunas();

    // Builds the report of the current columns and rows (also writes modeloGenericoGerado.html
    // in the program's folder). False with a message in Portuguese in erro.
    bool prepararRelatorio(RelatorioPronto* relatorio, QString* erro);
    // The rows of the report prepared last, titles first, for the preview's spreadsheet and text.
    const QList<QStringList>& tabela() const { return m_tabela; }
    // "Imprimir": prepares and shows the preview.
    void imprimir();
    // "Copiar Dados no Formato Tabular (Excel)...".
    void copiarDadosTabular();

    // The column editor (double click on a column).
    void editarColuna(int indice);
    void confirmarColuna();
    void removerColuna();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void atualizarLista();
    void aoMostrar();

    QList<ColunaRelatorio> m_colunas;
    QList<QStringList> m_tabela;
    int m_colunaEditada = -1;
    bool m_mostrado = false;
    QCheckBox* m_checkImprimirAutomatico;
    QListWidget* m_listaTitulos;
    QGroupBox* m_grupoEditar;
    QLabel* m_rotuloTitulo;
    QLineEdit* m_edTitulo;
    QLineEdit* m_edLargura;
    QPushButton* m_btnImprimir;
};

// The report of a grid's rows as the grid shows them (its shown columns, in screen order),
// opened modally: titulo over the rows, then the sum of the money field campoTotalMoeda and
// the HTML footer rodape, each when given.
void imprimirGrade(QWidget* pai, const QString& titulo, TGradeConsulta* grade, const QString& campoTotalMoeda = QString(),
                   const QString& rodape = QString());
