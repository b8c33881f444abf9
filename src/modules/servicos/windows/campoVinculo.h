#pragma once
#include <QLineEdit>

#include <functional>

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

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (aoEscolher) aoEscolher();
    }
};
