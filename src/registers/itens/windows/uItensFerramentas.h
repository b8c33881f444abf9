#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "registers/itens/funcaoItensFerramentas.h"

#include <functional>

class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class TformItensPesquisa;

// The batch tools of the items: fiscal codes, category, barcode and manufacturer of the items
// the item search lists now, and the codes of every price of the company chosen by another
// code. Each run asks first ("Isso vai afetar N registros..."), is written whole or not at all
// and tells its progress in the log.
class TformItensFerramentas : public TformDialogoBase
{
    Q_OBJECT
public:
    TformItensFerramentas(TformItensPesquisa* pesquisa, QWidget* pai = nullptr);

    QLineEdit *ncm, *cest, *compraunidade, *icmsorigem, *icmscsosn;
    QLineEdit *NCM_FOR, *aplicarCSOSN, *forCSOSN, *aplicarNCM;
    QPushButton *btnAlterarFiltrados, *btnAplicarCSOSN, *btnAplicarNCM, *btnFechar;
    QPlainTextEdit* log;
    QMenuBar* menu;

    // The tools, as their buttons and menu entries run them.
    void alterarFiltrados();
    void alterarCategoria();
    void removerCodigoBarras();
    void removerFabricante();
    void aplicarCSOSNPeloNCM();
    void aplicarNCMPeloCSOSN();
    void relatorioFiscal();

    // The category picker of tool "Categoria" (the category search by default).
    std::function<QString(QWidget*)> escolherCategoria;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Leaving a code's box: the box keeps its digits only, and a code the check refuses is
    // told and keeps the focus.
    void conferirCodigo(QLineEdit* caixa, QString (*validar)(const QString& digitos));
    void avisarSeRecusado(QLineEdit* caixa, const QString& aviso);
    bool confirmar(int n);
    void registrar(const QString& linha);
    void concluir(const ResultadoFerramenta& r, const QString& sucesso);
    QString empresa() const;

    TformItensPesquisa* m_pesquisa;
};
