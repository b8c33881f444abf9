#include "core/windows/base/controlesJanela.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Runs an action for one kind of mouse event of the control it watches.
class AcaoDoMouse : public QObject
{
public:
    AcaoDoMouse(QWidget* controle, QEvent::Type tipo, std::function<void()> acao, std::function<bool()> quando)
        : QObject(controle)
        , m_tipo(tipo)
        , m_acao(std::move(acao))
        , m_quando(std::move(quando))
    {
        controle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        if (e->type() != m_tipo || (m_quando && !m_quando())) return QObject::eventFilter(alvo, e);
        m_acao();
        return true;
    }

private:
    QEvent::Type m_tipo;
    std::function<void()> m_acao;
    std::function<bool()> m_quando;
};
}

void aoClicarDuasVezes(QWidget* controle, std::function<void()> acao, std::function<bool()> quando)
{
    new AcaoDoMouse(controle, QEvent::MouseButtonDblClick, std::move(acao), std::move(quando));
}

void aoClicar(QWidget* controle, std::function<void()> acao)
{
    new AcaoDoMouse(controle, QEvent::MouseButtonRelease, std::move(acao), {});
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
