/*
 * Builds and fills the small tables meant only for display. A grid starts with its headings and no
 * rows; the caller sets the row count first, and only then can a row's texts be written into its
 * cells.
 */
#include "sales/documento/windows/gradesLinhas.h"

#include "core/text/formato/funcaoMoeda.h"

#include <QHeaderView>
#include <QTableWidget>

QTableWidget* gradeSomenteLeitura(const QString& nome, const QStringList& titulos, QWidget* pai)
{
    auto* g = new QTableWidget(0, titulos.size(), pai);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void preencherLinhaGrade(QTableWidget* grade, int linha, const QStringList& textos)
{
    // The table takes ownership of the item and deletes the one it replaces.
    for (int c = 0; c < textos.size(); ++c) grade->setItem(linha, c, new QTableWidgetItem(textos[c]));
}

QString moedaOuVazio(double valor) { return moedaParaExibir(valor, QString()); }
