/*
 * Lets the user pick a chart type, writes the chart page for data and hands it to the system's
 * browser. The list is filled from tiposGrafico() in order, so a row number doubles as the index
 * of its type. showEvent selects the row stored under idgrafico, gerarGrafico turns the current
 * row into a page, and done stores the row again.
 */
#include "core/windows/relatorios/uGraficosGerar.h"

#include "core/mensagens.h"
#include "core/reports/funcaoGerarGrafico.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TformGraficosGerar::TformGraficosGerar(QWidget* pai) : TformDialogoBase(QStringLiteral("formGraficosGerar"), pai)
{
    setWindowTitle(QStringLiteral(".:: Escolha do tipo de Gráfico ::."));
    resize(300, 330);
    listaTipos = new QListWidget(this);
    listaTipos->setObjectName(QStringLiteral("listaTipos"));
    for (const TipoGrafico& t : tiposGrafico()) listaTipos->addItem(t.nome);
    listaTipos->setCurrentRow(0);
    connect(listaTipos, &QListWidget::itemDoubleClicked, this, [this] { gerarGrafico(); });
    btnGerar = new QPushButton(QStringLiteral("Gerar Gráfico"), this);
    btnGerar->setObjectName(QStringLiteral("btnGerar"));
    auto* btnFechar = new QPushButton(QStringLiteral("Fechar [ESC]"), this);
    connect(btnGerar, &QPushButton::clicked, this, [this] { gerarGrafico(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    atalho(Qt::Key_Escape, [this] { reject(); });

    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Tipo de Gráfico"), this));
    l->addWidget(listaTipos, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnFechar);
    botoes->addStretch();
    botoes->addWidget(btnGerar);
    l->addLayout(botoes);
}

void TformGraficosGerar::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A later show keeps the row the user has picked instead of reading the stored one again.
    if (m_mostrado) return;
    m_mostrado = true;
    // Read here and not in the constructor, because the caller sets idgrafico after creating the
    // window.
    listaTipos->setCurrentRow(lerIndiceGrafico(idgrafico));
    listaTipos->setFocus();
}

void TformGraficosGerar::gerarGrafico()
{
    const int i = listaTipos->currentRow();
    // No row is current when the stored index lay outside the list.
    if (i < 0 || i >= tiposGrafico().size()) return;
    QString caminho;
    QString erro;
    if (!gerarPaginaGrafico(data, tiposGrafico()[i], &caminho, &erro)) {
        mensagens().erro(erro);
        return;
    }
    // The page is on disk by now, so a browser that does not open brings a warning with the path
    // and the window still closes.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)))
        mensagens().avisar(QStringLiteral("Não foi possível abrir o gráfico no navegador. O arquivo foi gravado em: ") +
                           caminho);
    accept();
}

void TformGraficosGerar::done(int resultado)
{
    // accept and reject both end in done, so the row is stored on cancelling too.
    gravarIndiceGrafico(idgrafico, listaTipos->currentRow());
    TformDialogoBase::done(resultado);
}
