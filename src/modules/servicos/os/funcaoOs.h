#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Service orders (os): a client's order with its tasks, its four item documents (one sale, one
// purchase, one production record and one stock issue, comercios rows under ids the order
// reserves when it is created) and the entries of the order and of those documents.

inline constexpr int kOsAberta = 0;
inline constexpr int kOsFechada = 1;
inline constexpr int kOsCancelada = -1;
inline constexpr int kOsExcluida = -2;

// "ABERTA", "FECHADA", "CANCELADA", "EXCLUÍDA"; empty for another value.
QString rotuloStatusOs(int status);

// The four documents of an order, in the order the closing checks them.
enum class DocumentoOs { Venda, Compra, Producao, Saida };
struct DefinicaoDocumentoOs
{
    DocumentoOs documento;
    QString coluna;         // the order's column holding the document's id ("vendaid")
    int tipoComercio;       // comercios.tipo of the document
    QString mensagemAberta; // why the order cannot be closed while the document is open
};
const QList<DefinicaoDocumentoOs>& documentosOs();
inline size_t qHash(DocumentoOs d, size_t semente = 0) { return ::qHash(static_cast<int>(d), semente); }
const DefinicaoDocumentoOs& documentoOs(DocumentoOs d);

// What an opener presets for a new order.
struct PredefinicoesOs
{
    QString pessoaid, contratoid, projetoid, chamadoid, descricao;
};
// The columns a new order starts with: open now, of the session's company and employee, with
// four new document ids drawn for the purchase, sale, production and stock issue.
QVariantMap valoresNovaOs(const PredefinicoesOs& p, const QString& empresaId, const QString& usuarioId,
                          const QDateTime& agora);

enum class CampoOs { Nenhum, Abertura, Descricao };
struct RecusaOs
{
    QString mensagem;
    CampoOs campo = CampoOs::Nenhum;
    bool recusada() const { return campo != CampoOs::Nenhum; }
};
RecusaOs validarOs(const QVariant& abertura, const QString& descricao);

// The order's tasks whatever their status, with statusnome, responsavelnome, imovelnome,
// comodonome and serviconome, by start.
ConsultaSQL consultaTarefasOs(const QString& osId);
// The same list of the tasks whose link column (osid, chamadoid) holds that id.
ConsultaSQL consultaTarefasPor(const QString& colunaVinculo, const QString& id);
// The lines of one document.
ConsultaSQL consultaItensDocumentoOs(const QString& comercioId);
// The order's statement: entries not cancelled or removed that were booked on the order or on
// one of its documents.
ConsultaSQL consultaExtratoOs(const QString& osId, const QStringList& documentos);

enum class ResultadoTarefaOs { Gravada, NaoLocalizada, Falhou };
// "Concluída" (done, ending now unless it has an end) or "Pendente" (pending, the end kept).
ResultadoTarefaOs marcarTarefaOs(const QSqlDatabase& db, const QString& tarefaId, bool concluida,
                                 const QDateTime& agora, QString* erro = nullptr);

// Why an order cannot be closed yet: a pending task, or an open document (the first in the
// order of documentosOs).
struct BloqueioEncerramento
{
    enum class Motivo { Nenhum, TarefaPendente, DocumentoAberto, Falhou } motivo = Motivo::Nenhum;
    DocumentoOs documento = DocumentoOs::Venda;
    QString mensagem;
};
// ids: the order's document ids by DocumentoOs (an empty id blocks nothing).
BloqueioEncerramento bloqueioEncerramentoOs(const QSqlDatabase& db, const QString& osId,
                                            const QHash<DocumentoOs, QString>& ids);

// What the service-order search lists.
struct FiltroOs
{
    QDate inicio, fim;         // of the opening, whole days
    QString empresaId;         // its own and the shared orders; empty: every company's
    std::optional<int> status; // none: every status, removed orders too
    QString pessoaid;          // the client
    QString funcionarioid;     // the employee who created the order
    QString texto;             // found in the description
};
// The orders with pessoanome, newest opening first.
ConsultaSQL consultaOs(const FiltroOs& f);
