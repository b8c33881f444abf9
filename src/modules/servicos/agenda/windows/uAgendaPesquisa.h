#pragma once
#include "core/windows/base/uPesquisaBase.h"

#include <QHash>

#include <functional>

class CampoVinculo;
class QButtonGroup;
class QDateEdit;

// The appointments of the selected company starting in a period, by status, professional,
// user, description and links: creates, opens, removes and prints them. An employee without the
// right to every professional's appointments sees only his own and cannot change the
// professional filter.
class TformAgendaPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformAgendaPesquisa(QWidget* pai = nullptr);

    // The picked ids (empty: no filter).
    QString responsavelid, usuarioid, servicoid, equipamentoid, localid, contratoid, imovelid, animalid;

    QDateEdit* datainicial;
    QDateEdit* datafinal;
    QButtonGroup* rgStatus; // ids: 0 Todos, 1 Pendente, 2 Confirmado, 3 Executado, 4 Cancelado
    CampoVinculo* edResponsavel;
    CampoVinculo* edUsuario;
    CampoVinculo* edAnimal;
    CampoVinculo* edServico;
    CampoVinculo* edEquipamento;
    CampoVinculo* edComodo;
    CampoVinculo* edContrato;
    CampoVinculo* edImovel;

    // "Trocar Empresa".
    void trocarEmpresa();

    // The pickers by the filter they fill (tests replace it); the picked id, empty when none.
    std::function<QString(const QString& filtro)> escolherVinculo;

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override;
    QString tituloRelatorio() const override;

private:
    struct Filtro
    {
        CampoVinculo* campo;
        QString* alvo;
        QString tabela;
    };
    void escolher(const QString& filtro);
    void atualizarTitulo();

    QHash<QString, Filtro> m_filtros;
};
