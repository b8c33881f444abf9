#pragma once
#include "core/cloud/httpCliente.h"
#include "sync/contextoSync.h"

#include <QMap>
#include <QString>

// How the last push and the last pull of each table went, kept in sync.ini (section
// "estado<uid>", shared by the programs of the folder) so that the status screen and the
// order-tab server's window can tell it, also after a restart:
//   envio_<table>, recebimento_<table>: when the last run of that kind ended well (local
//   date and time, dd/MM/yyyy hh:mm:ss);
//   falhaenvio_<table>, falharecebimento_<table>: when and why the last run failed; cleared by
//   the next run that ends well.
struct EstadoTabelaSync
{
    QString envioOk, recebimentoOk;
    QString falhaEnvio, falhaRecebimento; // "dd/MM/yyyy hh:mm:ss - motivo"; empty: no failure
};

// Why an exchange with the cloud did not give a usable answer, in the user's words: the store
// unreachable, a time-out, or a refusal (the login, or the store's own message).
QString motivoFalhaNuvem(const RespostaHttp& r);

// Whether a failure (a reason, or a recorded "time - reason") is the cloud out of reach or not
// answering in time (the next table would meet the same).
bool falhaDeConexaoSync(const QString& falha);

// Records the outcome of one table's run; motivo empty: it ended well.
void registrarEstadoSync(const ContextoSync& c, const QString& tabela, bool envio, const QString& motivo = {});

// The reason last recorded on this thread; empty when that run ended well.
QString ultimoMotivoSync();

// While one lives on a thread, the outcomes recorded there are kept and written in one go
// when it ends (a run over every table would otherwise rewrite the file once per table).
class LoteEstadoSync
{
public:
    explicit LoteEstadoSync(const ContextoSync& c);
    ~LoteEstadoSync();
    LoteEstadoSync(const LoteEstadoSync&) = delete;
    LoteEstadoSync& operator=(const LoteEstadoSync&) = delete;

private:
    friend void registrarEstadoSync(const ContextoSync&, const QString&, bool, const QString&);
    ContextoSync m_c;
    QList<QPair<QString, QString>> m_valores;
    LoteEstadoSync* m_anterior = nullptr;
};
QMap<QString, EstadoTabelaSync> lerEstadoSync(const ContextoSync& c);
// One line per table that has a state, failures first: for a log or a status label.
QStringList resumoEstadoSync(const ContextoSync& c);
