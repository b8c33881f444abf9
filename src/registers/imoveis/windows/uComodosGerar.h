#pragma once
#include "core/windows/base/uDialogoBase.h"

class CampoPesquisa;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
struct GeracaoComodos;

// Creates a run of numbered rooms of one property at once (the rooms 101 to 120 of a floor),
// in one transaction; numbers the property already has are not created again.
class TformComodosGerar : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComodosGerar(QWidget* pai = nullptr);

    QString imovelid; // the property of the new rooms, preset by the opener
    QString tarifaid; // the tariff of the new rooms

    CampoPesquisa* edEmpresa;
    CampoPesquisa* edImovel;
    QLineEdit* edCodigoInicial;
    QLineEdit* edCodigoFinal;
    QLineEdit* edNome;
    QCheckBox* checkCodigoNoNome;
    QCheckBox* checkLocacao;
    QCheckBox* checkEntrega;
    QPlainTextEdit* edDescricao;
    QLineEdit* edLargura;
    QLineEdit* edAltura;
    QLineEdit* edComprimento;
    CampoPesquisa* edTarifa;

    // "Confirmar [F4]": checks, generates and closes; a refusal leaves the window as it was.
    void confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    GeracaoComodos geracao() const;
    bool m_preparado = false;
};
