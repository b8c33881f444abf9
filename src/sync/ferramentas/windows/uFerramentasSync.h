#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

#include <atomic>
#include <memory>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTabWidget;
class QWidget;

// The cloud sync tools and the account tools. Every one that changes or deletes data refuses
// anyone but the administrator (the account owner), and its network work runs in pool tasks
// whose lines come back to the window by queued calls.

// "Status da Sincronização em Nuvem...": push and pull everything, and the technical buttons.
class TformSincronicaoStatus : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformSincronicaoStatus(QWidget* pai = nullptr);
    QPushButton* btnEnviarDadosPendentes;
    QPushButton* bntLimpar;
    QPushButton* btnReceberDados;
    QPushButton* btnFecharJanela;
    QPushButton* btnUnificarEmpresas;
    QPlainTextEdit* log;
    QLineEdit* edTabela;
    QPushButton* btnFuncaoNovaEnviaTabela;
    QPushButton* btnFuncaoNovaRecebeTabela;
    QPushButton* btnRecebeTabelaAntigo; // "recebe Tabel Antigo": a failure reaches the user
    QPushButton* btnReiniciarSync;      // "REICINAR SYNC": mode 0
    QPushButton* btnMarcarSincronizado; // "Sincronizado = 1 para tudo": mode 1
    QPushButton* btnSincronizacaoManual;
    void adicionarLog(const QString& linha);
    void reiniciarSync(int modo);
    // Pool tasks started by the window and not finished yet.
    int tarefas() const { return m_tarefas; }

private:
    void emTarefa(std::function<QString()> trabalho);
    int m_tarefas = 0;
};

// Moves every row to one company.
class TformUnificarEmpresa : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformUnificarEmpresa(QWidget* pai = nullptr);
    QTableWidget* grade;
    QLineEdit* edSelecionada;
    QLineEdit* edNovaId;
    QPushButton* btnAplicar;
    QPlainTextEdit* log;
    void aplicar();

protected:
    void showEvent(QShowEvent* e) override;
};

// Downloads again every document of a period.
class TformSincronizacaoManual : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformSincronizacaoManual(QWidget* pai = nullptr);
    QDateEdit* dataInicial;
    QDateEdit* dataFinal;
    QPushButton* btnIniciar;
    QPushButton* btnAbortar;
    QProgressBar* progresso;
    QPlainTextEdit* log;
    int syncReceberEmAndamento = 0;
    void iniciar();
    void abortar();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::shared_ptr<std::atomic_bool> m_abortar;
};

// The fiscal operations and their CFOP rules to and from a JSON file.
class TformExportarOperacoesFiscais : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformExportarOperacoesFiscais(QWidget* pai = nullptr);
    QPushButton* btnImportar;
    QPushButton* btnExportar;
    QPlainTextEdit* log;
    QPlainTextEdit* json;
    // The buttons ask for the file; these do the rest (an empty name: the dialog was cancelled).
    void exportar();
    void exportarPara(const QString& arquivo);
    void importarDe(const QString& arquivo);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QJsonObject montarExportacao();
    void gravarExportacao(const QJsonObject& arquivo, QString destino);
    struct Carregadas;
    std::shared_ptr<Carregadas> m_carregadas;
};

// "Meus Dados": the owner's contact data at the account-data service.
class TformMeusDados : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformMeusDados(QWidget* pai = nullptr);
    QLineEdit* email;
    QLineEdit* nome;
    QLineEdit* telefone;
    QLabel* lbdocfin;
    QLineEdit* docfin;
    QLineEdit* chavepix;
    QDateEdit* nascimento;
    QComboBox* uf;
    QLineEdit* municipio;
    QPushButton* btnSalvar;
    bool carregado = false;
    void salvar();
    // The CPF/CNPJ check on leaving the field; false when it refused the text.
    bool conferirDocumento();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void carregar();
    bool m_iniciado = false;
};

// Deletes every row of one table, or of all, in the cloud and then here.
class TformLimparDados : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformLimparDados(QWidget* pai = nullptr);
    QComboBox* colecao;
    QPushButton* btnExcluirColecao;
    QPushButton* btnExcluirTudo;
    QPushButton* btnAbortar;
    QPushButton* btnFechar;
    QWidget* painelSuperior;
    QPlainTextEdit* relatorio;
    bool executando = false;
    void carregarColecoes();
    void excluirColecao();
    void excluirTudo();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void executar(const QStringList& tabelas, bool tudo);
    std::shared_ptr<std::atomic_bool> m_abortar;
};

// Copies another account's data, present on this PC, into this account.
class TformTransferenciaConta : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformTransferenciaConta(QWidget* pai = nullptr);
    QButtonGroup* transferir; // ids: the EscolhaTransferencia values
    QLineEdit* edEmail;
    QLineEdit* edSenha;
    QComboBox* empresa;
    QPushButton* btnAutorizar;
    QPushButton* btnComecar;
    QTabWidget* paginas;
    QWidget* botoes;
    QPlainTextEdit* info;
    QPlainTextEdit* erros;
    QString BancoID1;
    bool executando = false;
    void autorizar();
    void comecar();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
};
