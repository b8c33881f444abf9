#pragma once
#include "core/windows/base/uPesquisaBase.h"

#include <functional>

class CampoPesquisa;
class CampoVinculo;
class QButtonGroup;
class QDateEdit;
class QGroupBox;

// The occupations and reservations of the selected company in a period, by status, property,
// room and guest: opens them in the occupation record, starts a new one for a room, prints the
// list. The room panel opens it as the list of a room's coming reservations.
class TformOcupacoesPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformOcupacoesPesquisa(QWidget* pai = nullptr);

    QString imovelid;
    QString localid;
    QString tarifaid; // handed to a new occupation
    QString pessoaid;

    QGroupBox* grupoFiltros;
    CampoPesquisa* edEmpresa;
    CampoVinculo* edImovel;
    CampoVinculo* edComodo;
    CampoVinculo* edPessoa;
    QButtonGroup* rgStatus;   // 0 Ocupado, 1 Reservado, 2 Finalizado, 3 Cancelados, 4 Todos
    QButtonGroup* rgTipoData; // 0 Reserva, 1 Entrada, 2 Saída
    QDateEdit* datainicial;
    QDateEdit* datafinal;

    // What the room panel shows: the room's reservations of a month ago to a year ahead,
    // without the filters.
    void mostrarReservasDoComodo(const QString& localId, const QString& nomeComodo, const QString& tarifaId);

    // Pickers (tests replace them): the id, empty when none.
    std::function<QString(QWidget*)> escolherPessoa;
    std::function<QString(QWidget*)> escolherComodo;
    std::function<QString(QWidget*)> escolherImovel;

protected:
    ConsultaSQL consulta() override;
    void cadastrar() override;
    void editar() override;
    QString tituloRelatorio() const override;
    void teclaF3() override { editar(); }
};
