#include "core/windows/base/controlesJanela.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <initializer_list>

namespace {
// Runs an action on some mouse events of one control; owned by the watched widget.
class FiltroCliques final : public QObject
{
public:
    FiltroCliques(QWidget* alvo, std::initializer_list<QEvent::Type> tipos, std::function<void()> acao, bool engolir)
        : QObject(alvo)
        , m_tipos(tipos)
        , m_acao(std::move(acao))
        , m_engolir(engolir)
    {
        alvo->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (!m_tipos.contains(e->type())) return false;
        m_acao();
        return m_engolir;
    }

private:
    QList<QEvent::Type> m_tipos;
    std::function<void()> m_acao;
    bool m_engolir;
};

QWidget* ondeCaemOsCliques(QWidget* controle)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(controle);
    return area ? area->viewport() : controle;
}
}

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

void aoClicar(QWidget* controle, std::function<void()> acao)
{
    if (!controle) return;
    new FiltroCliques(ondeCaemOsCliques(controle), {QEvent::MouseButtonRelease}, std::move(acao), true);
}

void aoDuploClique(QWidget* controle, std::function<void()> acao, bool engolir)
{
    if (!controle) return;
    new FiltroCliques(ondeCaemOsCliques(controle), {QEvent::MouseButtonDblClick}, std::move(acao), engolir);
}

void liberarEdicaoAoClicar(QWidget* controle, bool umClique)
{
    if (!controle) return;
    const auto liberar = [controle] {
        if (auto* l = qobject_cast<QLineEdit*>(controle)) l->setReadOnly(false);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(controle)) m->setReadOnly(false);
        else if (auto* t = qobject_cast<QTextEdit*>(controle)) t->setReadOnly(false);
    };
    auto* alvo = ondeCaemOsCliques(controle);
    if (umClique) new FiltroCliques(alvo, {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}, liberar, false);
    else new FiltroCliques(alvo, {QEvent::MouseButtonDblClick}, liberar, false);
}
