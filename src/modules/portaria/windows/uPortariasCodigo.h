#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QTimer>

#include <functional>

class CampoVinculo;
class QLabel;
class QLineEdit;

// The gatehouse's code reader: each code read (a barcode reader types it and ends with Enter)
// registers an entry of the person with that code at the chosen property and room. The
// opener sets imovelid; the label tells the gate keeper what happened for ten seconds.
class TformPortariasCodigo : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformPortariasCodigo(QWidget* pai = nullptr);

    QString imovelid, localid;

    CampoVinculo* edImovel;
    CampoVinculo* edComodo;
    QLineEdit* edCodigo;
    QLabel* lbStatus;
    QTimer Timer1;

    std::function<QString(QWidget*)> escolherImovel, escolherComodo;

    // Registers the code in the code box.
    void registrarLeitura();
    // The label back to waiting.
    void aguardarLeitura();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostrarNomes();
    void pintar(bool verde);

    bool m_permitido = false;
};
