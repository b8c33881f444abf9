/*
 * Builds the buttons, check boxes, lines, pages and period dates that dialogs share. Widgets are
 * created under the parent passed in, which then deletes them. The two line helpers return a
 * layout without a parent, so the caller must place it in a window or in another layout.
 */
#include "core/windows/base/controlesJanela.h"

#include "core/windows/base/campos/camposValor.h"

#include <QCheckBox>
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

QPushButton* botaoJanela(QWidget* pai, const QString& nome, const QString& legenda, std::function<void()> aoClicar)
{
    QPushButton* b = botaoJanela(pai, nome, legenda);
    // The lambda drops the checked flag that clicked carries. aoClicar must hold a function, since
    // calling an empty one throws.
    QObject::connect(b, &QPushButton::clicked, b, [aoClicar] { aoClicar(); });
    return b;
}

QCheckBox* caixaSelecao(QWidget* pai, const QString& nome, const QString& legenda)
{
    auto* c = new QCheckBox(legenda, pai);
    c->setObjectName(nome);
    return c;
}

QHBoxLayout* linhaBotoesDireita(const QList<QWidget*>& controles)
{
    auto* l = new QHBoxLayout;
    l->addStretch(1);
    // A widget without a parent gets one only when this layout is installed in a window.
    for (QWidget* c : controles) l->addWidget(c);
    return l;
}

QHBoxLayout* linhaNasPontas(QWidget* esquerda, QWidget* direita)
{
    auto* l = new QHBoxLayout;
    l->addWidget(esquerda);
    l->addStretch();
    l->addWidget(direita);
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
    // The constructor installs the layout on p, so callers reach it through p->layout().
    new QVBoxLayout(p);
    abas->addTab(p, titulo);
    return p;
}

CamposPeriodo camposPeriodo(QWidget* pai, const QString& nomeInicial, const QDate& inicial, const QString& nomeFinal,
                            const QDate& final, std::function<void()> aoMudar, bool aoConfirmar)
{
    // The dates are given before the signals are connected, so the initial values don't run
    // aoMudar.
    const CamposPeriodo p{new CampoData(inicial, pai), new CampoData(final, pai)};
    p.inicial->setObjectName(nomeInicial);
    p.final->setObjectName(nomeFinal);
    for (CampoData* d : {p.inicial, p.final}) {
        // With pai as the context, the connections end when it is destroyed; it must not be null.
        // editingFinished also comes when the date was left as it was, so aoMudar may run again
        // for the same period.
        if (aoConfirmar)
            QObject::connect(d, &QDateEdit::editingFinished, pai, aoMudar);
        else
            QObject::connect(d, &QDateEdit::dateChanged, pai, [aoMudar] { aoMudar(); });
    }
    return p;
}
