#pragma once
#include <QString>
#include <QVariant>
#include <QStringList>
#include <QVariantList>

class QWidget;

// What the modules' windows open in the windows of the sales, the finance and the registers.
// Those libraries are not linked here: each window is reached by the name its library
// registered in ganchosMenu(), and these typed openers are the only place that knows the names
// and the presets each window reads. A window nobody registered opens nothing, and its
// ...Disponivel() answers false so the command stays disabled.

// The sale window on a document. The window is kept for the whole run, so every field it reads
// is set on each opening.
struct AberturaVenda
{
    QString id;
    int tipo = 0; // comercios.tipo
    int subtipo = 0;
    QString comanda;
    QString identificacao;
    QString pessoaid;
    QString contratoid;
    QString projetoid;
};
bool vendaDisponivel();
void abrirVenda(QWidget* pai, const AberturaVenda& venda);
// A new sale document of that kind for a contract or a project.
void abrirNovaNegociacao(QWidget* pai, int tipo, const QString& contratoid, const QString& projetoid);

// The financial entry window on an entry; for a new one (a new id), the record it belongs to.
struct AberturaLancamento
{
    QString id;
    QString caixaid;
    QString pessoaid;
    QString pessoaidPagar; // the person of a payable, when it differs (a contract's provider)
    QString comercioid;
    QString contratoid;
    QString projetoid;
    QString osid;
    QString animalid;
};
bool lancamentoDisponivel();
void abrirLancamento(QWidget* pai, const AberturaLancamento& lancamento);

// The entries search of one record's entries, every operation ticked.
struct ExtratoLancamentos
{
    QString comercioid; // a document or a task
    QString osid;       // a service order, with its documents' entries
    QStringList documentos;
    QString contratoid;
    QString projetoid;
    QVariant datainicial; // the period shown, when valid dates
    QVariant datafinal;
};
bool extratoDisponivel();
void abrirExtrato(QWidget* pai, const ExtratoLancamentos& extrato);
// The entries search as a picker; the picked entry's id (empty: none).
QString escolherLancamentoNaPesquisa(QWidget* pai);

// The settlement of one entry, made only when the entry may be settled.
bool quitacaoDisponivel();
void quitarLancamento(QWidget* pai, const QString& lancamentoId, int operacao, double valor);

// The booklets of a query's entries.
bool carnesDisponivel();
void abrirCarnes(QWidget* pai, const QString& sql, const QVariantList& valores);

// The receipt of a document, its totals as given, printed for origem.
bool cupomDisponivel();
void abrirCupom(QWidget* pai, const QString& comercioId, double total, double totalLancado, const QString& origem);

// The line without register of a document.
void abrirLinhaSemCadastro(QWidget* pai, const QString& linhaId, const QString& comercioId);

// The lodging tariffs.
void abrirTarifasHospedagem(QWidget* pai);
