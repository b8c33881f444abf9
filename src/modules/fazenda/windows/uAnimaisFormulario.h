#pragma once
#include "core/windows/base/uFormularioBase.h"

#include <functional>

class CampoVinculo;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TGradeConsulta;

// One animal, generic batch or group, with what hangs on it: a group's members, a female's
// breeding dates, its entries and their balance, its handlings and the lines it produced.
// The opener sets id (a new one for a new animal).
class TformAnimaisFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformAnimaisFormulario(QWidget* pai = nullptr);

    QTabWidget* abas;
    QWidget* TabIndividuos;
    QWidget* TabMatriz;
    QButtonGroup* grupoTipoLote;
    QButtonGroup* grupoSexo;
    QComboBox* cbEspecie;
    QComboBox* cbRaca;
    CampoVinculo* edEmpresa;
    CampoVinculo* edProprietario;
    CampoVinculo* edMae;
    CampoVinculo* edPai;
    TGradeConsulta* gridMembros;
    TGradeConsulta* gridFinanceiro;
    TGradeConsulta* gridManejos;
    TGradeConsulta* gridProducao;
    QPushButton* lbSaldo; // clicked: the balance again
    QPushButton* btnAdicionarAnimal;
    QPushButton* btnRemoverDoLote;
    QPushButton* btnGerarIndividuos;
    QPushButton* btnAssociarLancamento;
    QPushButton* btnNovoLancamento;
    QPushButton* btnRemoverAssociacao;
    QPushButton* btnAdicionarManejo;
    QPushButton* btnExcluirManejo;

    // The pickers (the tests replace them): each answers the picked id, empty when none.
    std::function<QString(QWidget*)> escolherEmpresa, escolherPessoa, escolherAnimal, escolherIndividuo,
        escolherLancamento;
    // The batch generator for this group (modal).
    std::function<void(QWidget*, const QString& loteid)> abrirGerador;

    void atualizarAbas();
    void calcularSaldo();
    void carregarLancamentos();
    void carregarMembros();
    void carregarManejos();

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool validar() override;
    bool aoMostrar() override;
    void aoCarregar() override;

private:
    void montarDadosBasicos();
    // A group's members: added, taken off, generated.
    void montarIndividuos();
    // A female's breeding dates.
    void montarMatriz();
    // The entries linked to the animal and their balance.
    void montarFinanceiro();
    void montarManejos();
    void montarProducao();

    QString coluna(const QString& nome) const;
    void mostrarNomes();
    void escolherVinculo(const QString& coluna, const std::function<QString(QWidget*)>& escolher);
    void gerarIndividuos();
    void abrirManejo(bool novo);
};
