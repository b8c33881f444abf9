#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sales/relatorios/funcaoItensNegociados.h"

#include <QTimer>

class QAction;
class QDateEdit;
class QLineEdit;
class QMenuBar;
class QPushButton;
class TGradeConsulta;

// The lines of the documents of one type over a period (items sold, bought, quoted, requested,
// issued or produced), filtered by person, employee, priced item, property and description,
// printed with their totals; a double click opens the line's document.
class TformItensNegociados : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformItensNegociados(QWidget* pai = nullptr);

    QString tipo; // "0".."5"; empty: every type the user may search
    QString imovelid, pessoaid, funcionarioid, precoid;

    QDateEdit* dataInicial;
    QDateEdit* dataFinal;
    QLineEdit* edPessoa;
    QLineEdit* edFuncionario;
    QLineEdit* edPreco;
    QLineEdit* edDescricao;
    QPushButton* btnPesquisar;
    TGradeConsulta* grade;
    QMenuBar* menu;
    QAction* acaoImovel;
    QAction* acaoTodosTipos;
    QAction* acaoPendentes;
    QAction* acaoExcluidos;

    FiltroItensNegociados filtroAtual() const;
    void carregar();
    void imprimir();
    void abrirDocumento();
    void mostrarTodosTipos();
    void escolherPessoa(bool funcionario);
    void escolherPreco();
    void filtrarPorImovel();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;

private:
    QTimer m_carga;
    bool m_mostrado = false;
};
