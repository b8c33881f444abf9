#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The gatehouse (portarias): each entry or exit of a person through a property is one row;
// nothing pairs an exit with its entry.

inline constexpr int kPortariaEntrada = 0;
inline constexpr int kPortariaSaida = 1;
inline constexpr int kPortariaValida = 1;
inline constexpr int kPortariaRemovida = -2;

// A new passage of that kind, registered now by the logged employee at the selected property.
QVariantMap valoresNovaPortaria(const QString& empresaId, const QString& imovelId, const QString& usuarioId, int tipo,
                                const QDateTime& agora);

enum class CampoPortaria { Nenhum, Tipo, Imovel, Pessoa, Funcionario };
struct RecusaPortaria
{
    QString mensagem;
    CampoPortaria campo = CampoPortaria::Nenhum;
    bool recusada() const { return campo != CampoPortaria::Nenhum; }
};
// The save's checks in their order, over the row's columns.
RecusaPortaria validarPortaria(const QVariantMap& campos);

struct FiltroPortarias
{
    QDate inicio, fim;        // of the moment, whole days
    QString empresaId;        // its own and the shared passages; empty: every company's
    QString imovelId, localId, pessoaId, funcionarioId;
    int tipo = -1;            // kPortariaEntrada, kPortariaSaida; any other: both
    QString obs;              // found in the observations (when not blank)
};
// Every column of the valid passages plus empresanome, imovelnome, comodonome, pessoanome,
// funcionarionome and tiponome, newest first.
ConsultaSQL consultaPortarias(const FiltroPortarias& f);

// One reading of the code reader.
enum class LeituraCodigo { SemImovel, SemCodigo, Registrada, NaoCadastrado, Falhou };
struct ResultadoLeitura
{
    LeituraCodigo resultado;
    QString rotulo; // what the status label says
    bool verde = false;
};
struct PedidoLeitura
{
    QString codigo; // as read
    QString imovelId, localId, empresaId, usuarioId;
    QDateTime agora;
};
// A property is needed and a code; the trimmed code finds the active person with it, and an
// entry of that person is written at once. Every reading of a person writes its own entry.
ResultadoLeitura registrarLeituraCodigo(const QSqlDatabase& db, const PedidoLeitura& p, QString* erro = nullptr);
