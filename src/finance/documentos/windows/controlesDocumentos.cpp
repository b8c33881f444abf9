/*
 * Builds the two pieces of layout the document windows share: the column that becomes the dialog's
 * own layout and the button row that the caller adds to it.
 */
#include "finance/documentos/windows/controlesDocumentos.h"

#include "core/windows/base/controlesJanela.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QVBoxLayout* colunaDocumento(QDialog* janela, const QString& rotulo, QWidget* controle)
{
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(rotulo, janela));
    topo->addWidget(controle, 1);
    // Constructed on the dialog, so it becomes its layout; the dialog must not have another one
    // yet.
    auto* l = new QVBoxLayout(janela);
    l->addLayout(topo);
    return l;
}

QHBoxLayout* linhaImprimirFechar(QDialog* janela, QPushButton*& btnImprimir, std::function<void()> imprimir)
{
    btnImprimir = botaoJanela(janela, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"));
    auto* btnFechar = botaoJanela(janela, QString(), QStringLiteral("Fechar [ESC]"));
    // With the dialog as context, the connection ends when the dialog is destroyed.
    QObject::connect(btnImprimir, &QPushButton::clicked, janela, [imprimir = std::move(imprimir)] { imprimir(); });
    QObject::connect(btnFechar, &QPushButton::clicked, janela, [janela] { janela->reject(); });
    return linhaBotoesDireita({btnImprimir, btnFechar});
}
