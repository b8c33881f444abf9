#include "core/windows/base/controlesJanela.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

QPushButton* botaoJanela(QWidget* pai, const QString& nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, pai);
    if (!nome.isEmpty()) b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* linhaBotoesDireita(const QList<QWidget*>& controles)
{
    auto* l = new QHBoxLayout;
    l->addStretch(1);
    for (QWidget* c : controles) l->addWidget(c);
    return l;
}

QLineEdit* campoSomenteLeitura(QWidget* pai, const QString& nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    return e;
}

QWidget* novaPagina(QTabWidget* abas, const QString& titulo)
{
    auto* p = new QWidget(abas);
    new QVBoxLayout(p);
    abas->addTab(p, titulo);
    return p;
}
