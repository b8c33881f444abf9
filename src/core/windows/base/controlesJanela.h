#pragma once
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class CampoData;
class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// Controls that dialogs build the same way.

// A button with its objectName (empty: none) and caption. It is never auto-default: Enter acts
// on the focused control only (TformDialogoBase), so it clicks on Enter only with the focus.
QPushButton* botaoJanela(QWidget* pai, const QString& nome, const QString& legenda);
// The same whose click runs aoClicar.
QPushButton* botaoJanela(QWidget* pai, const QString& nome, const QString& legenda, std::function<void()> aoClicar);
// A check box with its objectName and caption.
QCheckBox* caixaSelecao(QWidget* pai, const QString& nome, const QString& legenda);
// A line of controls pushed to the right: a stretch, then the controls in order.
QHBoxLayout* linhaBotoesDireita(const QList<QWidget*>& controles);
// A line with a control at each end.
QHBoxLayout* linhaNasPontas(QWidget* esquerda, QWidget* direita);
// A read-only edit that shows a value of the window (its objectName nome).
QLineEdit* campoSomenteLeitura(QWidget* pai, const QString& nome);
// A page of abas with a box layout, added as it is made.
QWidget* novaPagina(QTabWidget* abas, const QString& titulo);

// The two dates of a period filter, with their objectNames. aoMudar runs when either date
// changes: with aoConfirmar once its editing is finished (leaving it, Enter), otherwise on
// every change of the date.
struct CamposPeriodo
{
    CampoData* inicial;
    CampoData* final;
};
CamposPeriodo camposPeriodo(QWidget* pai, const QString& nomeInicial, const QDate& inicial, const QString& nomeFinal,
                            const QDate& final, std::function<void()> aoMudar, bool aoConfirmar = false);

// The one window of its kind the program keeps: made with pai on the first call, and again
// after it was deleted.
template <class Janela>
Janela* janelaUnica(QWidget* pai)
{
    static QPointer<Janela> janela;
    if (!janela) janela = new Janela(pai);
    return janela;
}
