#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "finance/pagamentos/stone/funcaoStone.h"

#include <QList>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// The shop's terminals of an acquirer: managed (modoPesquisa 0: new, save, remove) or picked
// (modoPesquisa 1: "OK" with DeviceSerial, and for Stone the payment's terminal serial).
class TformStoneMaquininha : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformStoneMaquininha(QWidget* pai = nullptr);

    int modoPesquisa = 0;
    QString itemSelecionado; // the picked machine's serial, as a picker answers it
    QString DeviceSerial;
    QString nomeAdquirente = QStringLiteral("stone");

    QListWidget* lbMaquinas;
    QWidget* painelTopo;
    QLineEdit* edNome;
    QLineEdit* edSerial;
    QPushButton* btnNova;
    QPushButton* btnSalvar;
    QPushButton* btnRemover;
    QPushButton* btnSelecionar;

    void nova();
    void salvar();
    void remover();
    void selecionar();
    void recarregar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void preencher(int selecionada);
    void mostrarSelecionada();
    QList<TStoneMaquina> FMaquinas;
};
