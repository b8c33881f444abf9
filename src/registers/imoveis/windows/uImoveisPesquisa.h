#pragma once
#include "core/windows/base/uPesquisaBase.h"

class CampoPesquisa;
class QPushButton;

// The properties of the selected company: the register, the property picker
// (modoPesquisa = 1) and the switcher of the program's property (modoTroca = 1), which picks
// at once when the company has one property only.
class TformImoveisPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformImoveisPesquisa(QWidget* pai = nullptr);

    QString proprietarioid; // only this owner's properties; set by the owner box too

    CampoPesquisa* edEmpresa;
    CampoPesquisa* edProprietario;
    QPushButton* btnFiltrar;

protected:
    ConsultaSQL consulta() override;
    void definirModo() override;
    bool aoSelecionar() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void showEvent(QShowEvent* e) override;

private:
    // In the switcher, a list of one row picks it.
    void filtrarETrocar();
};

// The switcher as a picker: the picked property becomes the program's selected one. Its id,
// empty when nothing was picked.
QString trocarImovel(QWidget* pai);
