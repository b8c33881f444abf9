#pragma once
#include "core/windows/base/uPesquisaBase.h"

#include <functional>

class CampoVinculo;
class QDateEdit;
class QLineEdit;

// The egg batches started in a period, by name or note, incubator and bird: opens, creates,
// removes and prints them.
class TformIncubacoesPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformIncubacoesPesquisa(QWidget* pai = nullptr);

    QString equipamentoid, animalid; // the incubator and bird filters; empty: none

    QDateEdit* datainicial;
    QDateEdit* datafinal;
    QLineEdit* edEmpresa;
    QLineEdit* edTexto;
    CampoVinculo* edChocadeira;
    QLineEdit* edAve;
    QPushButton* btnFiltrar;

    std::function<QString(QWidget*)> escolherChocadeira;

protected:
    ConsultaSQL consulta() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override;
    QString tituloRelatorio() const override;
};
