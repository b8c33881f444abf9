#pragma once
#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QHBoxLayout;

// Controls and layout pieces the finance windows build the same way.

// A new control of pai named nome (its objectName); argumentos go before the parent, as Qt's
// constructors take them.
template <typename Controle, typename... Argumentos>
Controle* controleNomeado(QWidget* pai, const char* nome, Argumentos&&... argumentos)
{
    auto* c = new Controle(std::forward<Argumentos>(argumentos)..., pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

// A control and the caption shown before it; esticar is its share of the line's spare width.
struct ControleRotulado
{
    QString rotulo;
    QWidget* controle;
    int esticar = 0;
};
// The captions and their controls side by side, in order; each caption is a label of pai.
QHBoxLayout* linhaRotulada(QWidget* pai, const QList<ControleRotulado>& controles);
