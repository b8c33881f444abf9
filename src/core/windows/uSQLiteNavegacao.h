#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class ModeloConsulta;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

// The database browser, a tool of the account's administrator: opens a SQLite or Firebird
// file on a connection of its own (the program's main connection is never re-pointed), lists
// its tables, shows a table's rows (filtered by the company when the table has empresaid),
// generates statements, field lists and the insert block, and runs typed SQL. Dropping or
// emptying a table asks first. The window is shown without blocking; the last path is kept
// in config-local.ini [formSQLiteNavegacao] Database.
class TformSQLiteNavegacao : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformSQLiteNavegacao(QWidget* pai = nullptr);
    ~TformSQLiteNavegacao() override;

    // The company of the filter (the opener passes the session's company).
    QString empresa_id;

    // Connects to the path in edCaminhoDB and lists its tables (errors go to the log memo).
    void carregar();
    // Shows the selected table's rows.
    void exibirTabela();
    // "Executar SQL": true when the statement ran.
    bool executarSQL();
    // Table commands of the list's pop-up menu.
    void gerarSelect();
    void gerarDelete();
    void excluirTabela();
    void limparTabela();
    void listarCampos(int tabs); // 0, 2 or 3
    void gerarInsert();
    void copiarTabular();

    QString nomeConexao() const { return m_conexao; }

    QLineEdit* edCaminhoDB;
    QPushButton* btnFiltrar;
    QButtonGroup* FiltrarEmpresa; // id 0 "Sim", 1 "Não"
    QListWidget* ListBox1;
    QLabel* lbqtd;
    QTabWidget* PageControl1;
    QTableView* ExibeDados;
    QPlainTextEdit* sql;
    QPushButton* btnExecutarSQL;
    QCheckBox* mostraResultado;
    QPlainTextEdit* log;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void escolherArquivo();
    void escreverLog(const QString& linha);
    QString tabelaSelecionada() const;
    void mostrarLinhas();
    bool executarComando(const QString& comando);
    void salvarCaminho();

    QString m_conexao;
    ModeloConsulta* m_dados;
    bool m_liberado = false;
};
