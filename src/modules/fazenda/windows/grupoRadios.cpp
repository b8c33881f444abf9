/*
 * Builds two small pieces of form: a titled row of radio buttons, and a pair of labelled date
 * boxes for a search period. The widgets are created under the parent given and the caller gets
 * back the objects it needs to read the choice.
 */
#include "modules/fazenda/windows/grupoRadios.h"

#include "core/windows/base/campos/camposValor.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

QButtonGroup* grupoRadios(QWidget* pai, const QString& titulo, const QStringList& textos, int marcado, const QString& nome)
{
    auto* caixa = new QGroupBox(titulo, pai);
    auto* l = new QHBoxLayout(caixa);
    // The group is a child of the box, which is what lets caixaDoGrupo find the box again through
    // parent().
    auto* grupo = new QButtonGroup(caixa);
    grupo->setObjectName(nome);
    int i = 0;
    for (const QString& t : textos) {
        auto* r = new QRadioButton(t, caixa);
        // The id is the position in textos, so checkedId() answers the index of the chosen text,
        // or -1 when none is marked.
        grupo->addButton(r, i++);
        l->addWidget(r);
    }
    // A negative or too large marcado leaves all the buttons unmarked.
    if (marcado >= 0 && grupo->button(marcado)) grupo->button(marcado)->setChecked(true);
    return grupo;
}

QWidget* caixaDoGrupo(QButtonGroup* grupo) { return qobject_cast<QWidget*>(grupo->parent()); }

DatasFiltro criarDatasFiltro(QWidget* pai, QGridLayout* grade, int coluna, const QDate& inicial, const QDate& final,
                             const std::function<void()>& aoEscolher)
{
    DatasFiltro d{new CampoData(inicial, pai), new CampoData(final, pai)};
    int c = coluna;
    for (const auto& [edicao, nome, rotulo] : {std::tuple{d.inicial, "datainicial", "Data Inicial"},
                                               std::tuple{d.final, "datafinal", "Data Final"}}) {
        edicao->setObjectName(QString::fromLatin1(nome));
        // Must come before calendarWidget() is used below, which answers null while the popup is
        // off.
        edicao->setCalendarPopup(true);
        edicao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        grade->addWidget(new QLabel(QString::fromLatin1(rotulo), pai), 0, c);
        grade->addWidget(edicao, 1, c++);
        // clicked comes from the user picking a day in the calendar, so setting a date from code
        // or typing it does not call aoEscolher.
        if (aoEscolher) QObject::connect(edicao->calendarWidget(), &QCalendarWidget::clicked, pai, aoEscolher);
    }
    return d;
}
