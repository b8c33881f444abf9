#include "modules/servicos/atendimentos/funcaoHorariosGerar.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/records/statusRegistro.h"
#include "core/text/codigos/funcaoUUID.h"
#include "modules/servicos/atendimentos/funcaoHorarios.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

QStringList horasDoGerador()
{
    QStringList horas;
    for (int meiaHora = 0; meiaHora < 48; ++meiaHora)
        horas << QStringLiteral("%1:%2").arg(meiaHora / 2, 2, 10, QLatin1Char('0')).arg(meiaHora % 2 ? 30 : 0, 2, 10, QLatin1Char('0'));
    return horas;
}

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

QList<VagaGerada> sequenciaHorarios(const GeracaoHorarios& g)
{
    QList<int> dias = g.dias;
    std::sort(dias.begin(), dias.end());
    dias.erase(std::unique(dias.begin(), dias.end()), dias.end());
    QStringList horas = g.horas;
    horas.sort(); // "HH:MM" sorts as text in time order
    horas.removeDuplicates();
    QList<VagaGerada> vagas;
    vagas.reserve(std::max(0, g.vagas) * dias.size() * horas.size());
    for (int passe = 0; passe < g.vagas; ++passe)
        for (const int dia : std::as_const(dias))
            for (const QString& hora : std::as_const(horas)) vagas << VagaGerada{dia, hora};
    return vagas;
}

namespace {
// Rows sent per execution of the statement. Each execution is one round trip to the server,
// so a whole run of 3,360 slots takes 42 of them instead of one per slot.
constexpr int kLinhasPorBloco = 80;

// The one statement of a run: a block that inserts up to kLinhasPorBloco slots, each given by
// its id, weekday and time; a row without an id (the end of the last block) is skipped. The
// board, company, status and stamp are the same for every row.
const QString& insercaoEmBloco()
{
    static const QString sql = [] {
        QStringList parametros{QStringLiteral("p_quadro VARCHAR(32) = ?"), QStringLiteral("p_empresa VARCHAR(32) = ?"),
                               QStringLiteral("p_status INTEGER = ?"), QStringLiteral("p_dataupdate TIMESTAMP = ?"),
                               QStringLiteral("p_sincronizado INTEGER = ?")};
        QString corpo;
        for (int i = 0; i < kLinhasPorBloco; ++i) {
            parametros << QStringLiteral("p_id%1 VARCHAR(32) = ?, p_dia%1 VARCHAR(32) = ?, p_hora%1 VARCHAR(32) = ?").arg(i);
            corpo += QStringLiteral("IF (:p_id%1 IS NOT NULL) THEN INSERT INTO \"horarios\" (\"id\", \"quadroid\", "
                                    "\"empresaid\", \"semanadia\", \"hora\", \"status\", \"dataupdate\", "
                                    "\"sincronizado\") VALUES (:p_id%1, :p_quadro, :p_empresa, :p_dia%1, :p_hora%1, "
                                    ":p_status, :p_dataupdate, :p_sincronizado); ")
                         .arg(i);
        }
        return "EXECUTE BLOCK (" + parametros.join(QStringLiteral(", ")) + ") AS BEGIN " + corpo + "END";
    }();
    return sql;
}
}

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
    const QVariant nulo(QMetaType(QMetaType::QString));
    const bool ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& banco, QString* motivo) {
        QSqlQuery q(banco);
        if (!q.prepare(insercaoEmBloco())) {
            *motivo = q.lastError().text();
            return false;
        }
        q.bindValue(0, g.quadroId);
        q.bindValue(1, g.empresaId);
        q.bindValue(2, kStatusAtivo);
        q.bindValue(3, carimbo.value(QStringLiteral("dataupdate")));
        q.bindValue(4, carimbo.value(QStringLiteral("sincronizado")));
        for (qsizetype inicio = 0; inicio < vagas.size(); inicio += kLinhasPorBloco) {
            for (int i = 0; i < kLinhasPorBloco; ++i) {
                const qsizetype n = inicio + i;
                const bool ha = n < vagas.size();
                q.bindValue(5 + 3 * i, ha ? QVariant(novoId()) : nulo);
                q.bindValue(6 + 3 * i, ha ? QVariant(QString::number(vagas.at(n).dia)) : nulo);
                q.bindValue(7 + 3 * i, ha ? QVariant(vagas.at(n).hora) : nulo);
            }
            if (!q.exec()) {
                *motivo = q.lastError().text();
                return false;
            }
        }
        return true;
    }, erro);
    return ok ? static_cast<int>(vagas.size()) : -1;
}
