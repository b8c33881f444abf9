/*
 * Generates the open slots of a schedule board from chosen weekdays, hours and a number of places.
 * gerarHorarios() validates the request, expands it with sequenciaHorarios() and inserts the
 * resulting rows inside one transaction.
 */
#include "modules/servicos/funcaoHorariosGerar.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/uBanco.h"
#include "core/records/statusRegistro.h"
#include "core/text/funcaoUUID.h"
#include "modules/servicos/funcaoHorarios.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

// Counts half hours from midnight: 0 gives "00:00", 19 gives "09:30" and 47 gives "23:30". The
// zero padding is what lets sequenciaHorarios() sort hours as text.
QStringList horasDoGerador()
{
    QStringList horas;
    for (int meiaHora = 0; meiaHora < 48; ++meiaHora)
        horas << QStringLiteral("%1:%2").arg(meiaHora / 2, 2, 10, QLatin1Char('0')).arg(meiaHora % 2 ? 30 : 0, 2, 10, QLatin1Char('0'));
    return horas;
}

// Answers an empty string when the request is accepted. Empty day or hour lists pass, and
// gerarHorarios() then returns 0.
QString validarGeracaoHorarios(const GeracaoHorarios& g)
{
    if (g.quadroId.isEmpty()) return QStringLiteral("AVISO: INFORMAR O ID DO QUADRO A SER CARREGADO");
    if (g.vagas < 1 || g.vagas > kVagasMaximas) return QStringLiteral("Número de vagas inválido: %1").arg(g.vagas);
    for (const int d : g.dias)
        if (d < 1 || d > 7) return QStringLiteral("Dia da semana inválido: %1").arg(d);
    for (const QString& h : g.horas)
        if (!horaValida(h)) return QStringLiteral("Hora inválida: ") + h;
    return {};
}

// Repeats the whole week once per place, instead of repeating each hour in a row. With 2 places,
// days 3, 1, 3 and hours 14:00, 08:00, one pass is day 1 at 08:00 and 14:00, then day 3 likewise;
// two passes give 8 slots.
QList<VagaGerada> sequenciaHorarios(const GeracaoHorarios& g)
{
    QList<int> dias = g.dias;
    std::sort(dias.begin(), dias.end());
    // unique() drops only adjacent repeats, so the sort must come first.
    dias.erase(std::unique(dias.begin(), dias.end()), dias.end());
    QStringList horas = g.horas;
    horas.sort(); // "HH:MM" sorts as text in time order
    horas.removeDuplicates();
    QList<VagaGerada> vagas;
    // A negative count can arrive when this is called without the validation; it reserves nothing
    // and the loop doesn't run.
    vagas.reserve(std::max(0, g.vagas) * dias.size() * horas.size());
    for (int passe = 0; passe < g.vagas; ++passe)
        for (const int dia : std::as_const(dias))
            for (const QString& hora : std::as_const(horas)) vagas << VagaGerada{dia, hora};
    return vagas;
}

// Returns the number of rows inserted, 0 when there is nothing to generate, or -1 on refusal or
// failure. erro may be null for a refusal.
int gerarHorarios(QSqlDatabase db, const GeracaoHorarios& g, QString* erro)
{
    if (const QString recusa = validarGeracaoHorarios(g); !recusa.isEmpty()) {
        if (erro) *erro = recusa;
        return -1;
    }
    const QList<VagaGerada> vagas = sequenciaHorarios(g);
    if (vagas.isEmpty()) return 0;

    // One stamp for the run: its rows were all written at this moment.
    QVariantMap carimbo;
    carimbarLinha(carimbo, db);
    const bool ok = emTransacao(db, [&](QSqlDatabase& banco, QString* motivo) {
        QSqlQuery q(banco);
        if (!q.prepare(QStringLiteral("INSERT INTO \"horarios\" (\"id\", \"quadroid\", \"empresaid\", \"semanadia\", "
                                      "\"hora\", \"status\", \"dataupdate\", \"sincronizado\") "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))) {
            *motivo = q.lastError().text();
            return false;
        }
        // The statement is prepared once and bound again per row; positions 0 to 7 follow its
        // column list, and each row gets its own id.
        for (const VagaGerada& v : vagas) {
            q.bindValue(0, novoId());
            q.bindValue(1, g.quadroId);
            q.bindValue(2, g.empresaId);
            q.bindValue(3, QString::number(v.dia));
            q.bindValue(4, v.hora);
            q.bindValue(5, kStatusAtivo);
            q.bindValue(6, carimbo.value(QStringLiteral("dataupdate")));
            q.bindValue(7, carimbo.value(QStringLiteral("sincronizado")));
            if (!q.exec()) {
                *motivo = q.lastError().text();
                return false;
            }
        }
        return true;
    }, erro);
    return ok ? static_cast<int>(vagas.size()) : -1;
}
