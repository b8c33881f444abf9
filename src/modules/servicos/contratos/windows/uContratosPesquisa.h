#pragma once
#include "core/windows/base/uPesquisaBase.h"

class QAction;
class QButtonGroup;
class QDateEdit;
class QLineEdit;

// The contracts of the selected company (and the shared ones) by status, number, name or
// description, value, period and link, narrowed in memory by the client's name as it is
// typed; opens, creates, cancels and removes them, prints the list and opens a contract's
// statement. With modoPesquisa = 1 it is the program's contract picker.
class TformContratosPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformContratosPesquisa(QWidget* pai = nullptr);

    // The menu filters' ids (empty: no filter).
    QString contratadoid, contratanteid, imovelid, localid, servicoid, equipamentoid;

    QButtonGroup* grupoStatus; // ids: 0 Todos, 1 Ativo, 2 Inativo, 3 Cancelado
    QLineEdit* edNumero;
    QLineEdit* edDescricao;
    QLineEdit* edValorMinimo;
    QLineEdit* edValorMaximo;
    QDateEdit* datainicial;
    QDateEdit* datafinal;
    QLineEdit* edContratante; // the in-memory filter by the client's name
    QPushButton* btnFiltrar;
    QPushButton* btnExtrato;
    QHash<QString, QAction*> filtrosMenu; // by the field they fill ("servicoid")

    // The person picker (tests replace it); answers the id, empty when closed without a pick.
    std::function<QString(QWidget*)> escolherPessoa;

    // "Extrato": the entries search on the current contract over its period.
    void extrato();

protected:
    ConsultaSQL consulta() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override;
    QString tituloRelatorio() const override;
    bool aoMostrar() override;

private:
    void filtroMenu(const QString& campo, const QString& legenda, const QString& prefixo, const QString& tabela,
                    const std::function<QString()>& escolher);
};
