#pragma once
#include "core/windows/base/uPesquisaBase.h"

#include <functional>

class CampoVinculo;
class QButtonGroup;
class QDateEdit;
class QLineEdit;

// The gatehouse passages of a period, by property, room, person, employee, kind and
// observation: registers entries and exits, opens the code reader, edits, removes and prints.
// An employee without the right over everybody's passages sees only his own.
class TformPortariaPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformPortariaPesquisa(QWidget* pai = nullptr);

    QString imovelid, localid, pessoaid, funcionarioid; // the filters; empty: none

    QDateEdit* datainicial;
    QDateEdit* datafinal;
    CampoVinculo* edEmpresa;
    CampoVinculo* edImovel;
    CampoVinculo* edComodo;
    CampoVinculo* edPessoa;
    CampoVinculo* edFuncionario;
    QButtonGroup* grupoTipo; // 0 Tudo, 1 Entrada, 2 Saída; none at start
    QLineEdit* edObs;
    QPushButton* btnPesquisar;
    QPushButton* btnEntrada;
    QPushButton* btnSaida;
    QPushButton* btnLeitor;

    std::function<QString(QWidget*)> escolherImovel, escolherComodo, escolherPessoa;

    void novaPassagem(int tipo);
    void abrirLeitor();

protected:
    ConsultaSQL consulta() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void cadastrar() override; // F2: an entry, as F9
    void editar() override;
    void excluir() override;
    QString tituloRelatorio() const override;
    bool aoMostrar() override;
    void teclaF3() override { editar(); }

private:
    bool m_todosFuncionarios = true;
};
