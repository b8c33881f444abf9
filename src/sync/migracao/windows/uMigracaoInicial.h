#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QFutureWatcher>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <atomic>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

// The migration of a database of the older products. The user gives where the legacy database
// is and the credentials to open it, ticks the tables and starts; one pool task does the whole
// run while the window shows each step, the result list and the error list. The run can be
// stopped after the step it is in; the window does not close under it.
class TformMigracaoInicial : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformMigracaoInicial(QWidget* pai = nullptr);
    ~TformMigracaoInicial() override;

    QLineEdit* edPasta;
    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QPushButton* btnIniciarMigracao;
    QPushButton* btnParar;
    QProgressBar* progresso;
    QLabel* lblPasso;
    QTabWidget* abas;
    QPlainTextEdit* log;
    QPlainTextEdit* erros;
    QAction* MenuNuncaMigrado;
    QAction* MenuQuitarFiados;
    QCheckBox* caixa(const QString& tabela) const { return m_caixas.value(tabela); }

    bool emExecucao() const { return m_emExecucao; }
    void btnIniciarMigracaoClick();
    void btnPararClick();
    void quitarFiadosClick();
    // Esc: refused while a run goes on.
    void reject() override;

signals:
    // The run ended (normally, stopped or by an error).
    void migracaoTerminada();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // What the task reads while it runs: the boxes as they are ticked now, the option, the stop.
    struct Estado
    {
        QMutex trava;
        QSet<QString> marcadas;
        std::atomic<bool> nuncaMigrado{false};
        std::atomic<bool> parar{false};
    };
    void marcar(const QString& tabela, bool marcada);
    void corDaLista(const char* cor);
    void terminar();

    QHash<QString, QCheckBox*> m_caixas;
    std::shared_ptr<Estado> m_estado = std::make_shared<Estado>();
    QFutureWatcher<void> m_tarefa;
    bool m_emExecucao = false;
    bool m_mostrada = false;
};
