#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Egg incubations (incubacoes): a batch of eggs in an incubator (an asset item) from a start
// day, with the eggs hatched and the hatch rate.

inline constexpr int kIncubacaoMonitorando = 0;
inline constexpr int kIncubacaoConcluida = 1;
inline constexpr int kIncubacaoCancelada = -1;
inline constexpr int kIncubacaoRemovida = -2;

// A new batch: the selected company, the incubator and bird preset, started today, monitored.
QVariantMap valoresNovaIncubacao(const QString& empresaId, const QString& equipamentoId, const QString& animalId,
                                 const QDate& hoje);

// Hatched over eggs, in percent to 2 places; nothing when it cannot be computed (no eggs, a
// box empty), so the rate shown stays as it was.
std::optional<double> taxaEclosao(const QVariant& quantidade, const QVariant& quantidadeEclosao);

inline const QString kMensagemNomeIncubacao = QStringLiteral("Informe o nome p/ identificação futura");

struct FiltroIncubacoes
{
    QDate inicio, fim;        // of the start day, both included
    QString empresaId;        // its own and the shared batches; empty: every company's
    QString texto;            // found in the name, or the whole note
    QString equipamentoId, animalId;
};
// equipamentonome, animalnome and every column of the batches not removed, latest start first.
ConsultaSQL consultaIncubacoes(const FiltroIncubacoes& f);
