#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sales/documento/funcaoComercioBotoes.h"

#include <QList>
#include <QString>

class QComboBox;
class QPushButton;

// The editor of the sale window's four main buttons for one document type (comerciotipo, set
// by the opener): one list of the offered actions per button, saved into botoes.ini. Button 1
// is required. The opener checks the right "Configuração Restrita ao Administrador".
class TformComerciosBotoes : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosBotoes(QWidget* pai = nullptr);

    QString comerciotipo;

    void carregar();
    // False when refused (button 1 empty) or not written.
    bool btnSalvarClick();

    QList<QComboBox*> listas;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QList<AcaoBotaoPrincipal> m_acoes; // the names stored, aligned with the lists
};
