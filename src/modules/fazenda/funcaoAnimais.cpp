/*
 * Holds the rules and the SQL of the animal register, apart from its windows. The valores
 * functions give the starting fields of a new row, the validar functions answer the first refusal
 * with the field to go back to, and the consulta functions only build a query for the caller to
 * run. The balance is read by saldoAnimal and turned into text by textoSaldoAnimal, which tells an
 * absent row from a side without entries. gerarLoteAnimais writes many members in one transaction
 * and relies on validarLoteAnimais having checked the range beforehand.
 */
#include "modules/fazenda/funcaoAnimais.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Turns an empty id into a null of string type, so that the column gets NULL and not an empty
// text.
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
}

const QStringList& especiesPadrao()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const QStringList l{"AVES", "BOVINOS", "CAPRINOS", "EQUINOS", "OUTROS", "OVINOS", "SUÍNOS"};
    return l;
}

const QStringList& racasPadrao()
{
    static const QStringList l{"NELORE", "PÊGA"};
    return l;
}

const QStringList& manejosPadrao()
{
    static const QStringList l{"APARAGEM DE PÊLO",  "EXAME DE PRENHEZ", "MUDANÇA DE PASTAGEM", "OUTRAS ATIVIDADES",
                               "REGISTRO DE PESAGEM", "TRANSPORTE",      "VACINAÇÃO"};
    return l;
}

QVariantMap valoresNovoAnimal(const QString& empresaId)
{
    return {{QStringLiteral("empresaid"), textoOuNulo(empresaId)},
            {QStringLiteral("sexo"), kSexoIndefinido},
            {QStringLiteral("tipolote"), kAnimalUnico},
            {QStringLiteral("status"), kAnimalAtivo}};
}

// Stops at the first failing check, so one message is given at a time. Text of spaces counts as
// missing. The empty answer at the end has campo Nenhum, which makes recusada() false.
RecusaAnimal validarAnimal(const QString& empresaid, const QString& especie, const QString& nome)
{
    if (empresaid.trimmed().isEmpty()) return {QStringLiteral("Informe a empresa!"), CampoAnimal::Empresa};
    if (especie.trimmed().isEmpty()) return {QStringLiteral("Informe a espécie"), CampoAnimal::Especie};
    if (nome.trimmed().isEmpty()) return {QStringLiteral("Informe o nome"), CampoAnimal::Nome};
    return {};
}

AbasAnimal abasAnimal(int sexo, int tipolote)
{
    // The sex matters only for a single animal: a female group shows the members and not the
    // breeding dates, and a generic batch shows neither.
    return {sexo == kSexoFemea && tipolote == kAnimalUnico, tipolote == kAnimalGrupo};
}

ConsultaSQL consultaMembrosLote(const QString& loteId)
{
    return FiltroSQL()
        .igual(QStringLiteral("a.loteid"), loteId)
        .montar(QStringLiteral("SELECT a.* FROM \"animais\" a"), QStringLiteral(" ORDER BY a.\"nome\""));
}

ConsultaSQL consultaManejosAnimal(const QString& animalId)
{
    // Cancelled is -1 and pending is 0, so this lower bound drops the cancelled rows and keeps
    // every higher status, including one the CASE can only call 'Desconhecido'.
    return FiltroSQL()
        .maiorOuIgual(QStringLiteral("t.status"), kManejoPendente)
        .igual(QStringLiteral("t.animalid"), animalId)
        .montar(QStringLiteral("SELECT t.\"id\", t.\"animalid\", t.\"categoria\", t.\"descricao\", t.\"inicio\", "
                               "t.\"conclusaoefetiva\", t.\"peso\", t.\"status\", TRIM(CASE t.\"status\" "
                               "WHEN -1 THEN 'Cancelado' WHEN 0 THEN 'Pendente' WHEN 1 THEN 'Concluído' "
                               "ELSE 'Desconhecido' END) AS \"statusnome\" FROM \"tarefas\" t"),
                QStringLiteral(" ORDER BY t.\"inicio\" DESC"));
}

ConsultaSQL consultaProducaoAnimal(const QString& animalId)
{
    // The join is an inner one: a line whose document is not stored does not appear, as it would
    // have no dates to show or sort by.
    return FiltroSQL()
        .igual(QStringLiteral("i.animalid"), animalId)
        .montar(QStringLiteral("SELECT i.\"id\", i.\"comercioid\", i.\"descricao\", i.\"quantidade\", "
                               "c.\"abertura\", c.\"fechamento\" FROM \"comerciositens\" i "
                               "JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\""),
                QStringLiteral(" ORDER BY c.\"abertura\" DESC"));
}

ConsultaSQL consultaLancamentosAnimal(const QString& animalId)
{
    return consultaLancamentosDoVinculo(QStringLiteral("animalid"), animalId, true);
}

double SaldoAnimal::diferenca() const { return arredondarDinheiro(credito - debito); }

// Both sums are subqueries of the animal's own row, so a stored animal without entries still
// yields one row with two nulls. No row at all means the animal is not stored: the answer is then
// empty and erro is left untouched, which is how a caller tells it from a failed read.
std::optional<SaldoAnimal> saldoAnimal(const QSqlDatabase& db, const QString& animalId, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT (SELECT SUM(l.\"valor\") FROM \"lancamentos\" l WHERE l.\"animalid\" = a.\"id\" AND l.\"operacao\" = ? "
        "AND l.\"status\" = ?), (SELECT SUM(l.\"valor\") FROM \"lancamentos\" l WHERE l.\"animalid\" = a.\"id\" "
        "AND l.\"operacao\" = ? AND l.\"status\" = ?) FROM \"animais\" a WHERE a.\"id\" = ?"));
    // The order follows the question marks: operation and status of the credits, the same for the
    // debits, then the animal.
    for (const QVariant& v : {QVariant(kOperacaoCredito), QVariant(kStatusLancamentoAtivo), QVariant(kOperacaoDebito),
                              QVariant(kStatusLancamentoAtivo), QVariant(animalId)})
        q.addBindValue(v);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return std::nullopt;
    }
    if (!q.next()) return std::nullopt;
    SaldoAnimal s;
    s.temCredito = !q.value(0).isNull();
    s.temDebito = !q.value(1).isNull();
    s.credito = arredondarDinheiro(q.value(0).toDouble());
    s.debito = arredondarDinheiro(q.value(1).toDouble());
    return s;
}

QString textoSaldoAnimal(const std::optional<SaldoAnimal>& saldo)
{
    if (!saldo) return QStringLiteral("Não calculado!");
    const QString r = simboloMoeda() + ' ';
    // r already carries the symbol, so it is cut off the formatted amount together with the space
    // after it: with "R$", "R$ 10,00" loses 3 characters and leaves "10,00". A side without
    // entries keeps its label and symbol with nothing after them.
    const auto valor = [](bool tem, double v) { return tem ? floatParaMoeda(v).mid(simboloMoeda().size() + 1) : QString(); };
    return "Crédito: " + r + valor(saldo->temCredito, saldo->credito) + " | Débito: " + r +
           valor(saldo->temDebito, saldo->debito) + " | Diferença: " + r + valor(true, saldo->diferenca());
}

bool vincularLancamentoAnimal(const QSqlDatabase& db, const QString& lancamentoId, const QString& animalId, QString* erro)
{
    return atualizarLinha(db, QStringLiteral("lancamentos"), lancamentoId, {{QStringLiteral("animalid"), animalId}},
                          erro);
}

bool definirLoteAnimal(const QSqlDatabase& db, const QString& animalId, const QString& loteId, QString* erro)
{
    return atualizarLinha(db, QStringLiteral("animais"), animalId, {{QStringLiteral("loteid"), loteId}}, erro);
}

QVariantMap valoresNovoManejo(const QString& animalId, const QDateTime& agora)
{
    // The actual conclusion is filled in from the start, so a handling is pending by its status
    // and not by a missing date.
    return {{QStringLiteral("animalid"), animalId},       {QStringLiteral("inicio"), agora},
            {QStringLiteral("conclusaoprevista"), agora}, {QStringLiteral("conclusaoefetiva"), agora},
            {QStringLiteral("peso"), 0},                  {QStringLiteral("status"), kManejoPendente}};
}

// Each criterion left empty adds no condition, except the status, which then falls back to hiding
// the removed rows. Kind, sex and status are tested for presence and not for value, because 0 is a
// real choice: a single animal, an undefined sex.
ConsultaSQL consultaAnimais(const FiltroAnimais& f)
{
    FiltroSQL w;
    w.diferente(QStringLiteral("a.id"), QString());
    // Rows without a company are let through too, as they are shared by all of them.
    if (!f.empresaId.isEmpty()) w.igualOuVazio(QStringLiteral("a.empresaid"), f.empresaId);
    if (f.tipolote) w.igual(QStringLiteral("a.tipolote"), *f.tipolote);
    if (!f.especie.trimmed().isEmpty()) w.contem({QStringLiteral("a.especie")}, f.especie.trimmed());
    if (!f.raca.trimmed().isEmpty()) w.contem({QStringLiteral("a.raca")}, f.raca.trimmed());
    if (f.sexo) w.igual(QStringLiteral("a.sexo"), *f.sexo);
    if (f.status)
        w.igual(QStringLiteral("a.status"), *f.status);
    else
        w.maior(QStringLiteral("a.status"), kAnimalRemovido);
    const QString texto = f.texto.trimmed();
    if (!texto.isEmpty()) {
        // Three separate filters, because one of them is enough for a match. The code must be
        // equal while the others may contain the text: "12" does not find code 120, but it does
        // find an animal named "BOI 120".
        FiltroSQL nome, codigo, descricao;
        nome.contem({QStringLiteral("a.nome")}, texto);
        codigo.igual(QStringLiteral("a.codigo"), texto);
        descricao.contem({QStringLiteral("a.descricao")}, texto);
        w.algum({nome, codigo, descricao});
    }
    // Mother and father are rows of the same table. The left joins keep the animals that have
    // neither recorded.
    return w.montar(QStringLiteral("SELECT a.*, m.\"nome\" AS \"maenome\", p.\"nome\" AS \"painome\", TRIM(CASE "
                                   "a.\"tipolote\" WHEN 0 THEN 'Único' WHEN 1 THEN 'Genérico' WHEN 2 THEN 'Grupo' "
                                   "ELSE '' END) AS \"tipolotenome\", TRIM(CASE a.\"status\" WHEN 1 THEN 'Ativo' "
                                   "WHEN 2 THEN 'Vendido' WHEN 3 THEN 'Abatido' WHEN 4 THEN 'Desaparecido' ELSE '' "
                                   "END) AS \"statusnome\" FROM \"animais\" a "
                                   "LEFT JOIN \"animais\" m ON m.\"id\" = a.\"maeid\" "
                                   "LEFT JOIN \"animais\" p ON p.\"id\" = a.\"paiid\""),
                    QStringLiteral(" ORDER BY a.\"nome\""));
}

// Checks in the order of the fields and answers the first refusal. Equal numbers are accepted and
// stand for a single animal.
RecusaLote validarLoteAnimais(const QString& nome, const QString& inicial, const QString& final)
{
    if (nome.trimmed().isEmpty()) return {QStringLiteral("Informe o nome."), CampoLote::Nome};
    if (inicial.trimmed().isEmpty()) return {QStringLiteral("Informe a Numeração Inicial."), CampoLote::Inicial};
    if (final.trimmed().isEmpty()) return {QStringLiteral("Informe a Numeração Final."), CampoLote::Final};
    const qint64 i = inicial.trimmed().toLongLong();
    const qint64 f = final.trimmed().toLongLong();
    // Both ends are included, hence the + 1: 1 to 100 counts 100 and passes, 1 to 101 counts 101
    // and is refused. A reversed range such as 5 to 3 counts -1, gets past this test and is caught
    // by the next one.
    if (f - i + 1 > kLimiteLoteAnimais)
        return {QStringLiteral("O limite máximo de animais por vez é 100."), CampoLote::Inicial};
    if (f < i) return {QStringLiteral("A numeração final deve ser maior que a numeração inicial."), CampoLote::Final};
    return {};
}

// Does not check the range itself: a final below inicial writes nothing and answers 0, and the
// limit of members is left to validarLoteAnimais.
std::optional<int> gerarLoteAnimais(const QSqlDatabase& db, const QString& loteId, const QString& nome, int inicial,
                                    int final, QString* erro)
{
    int gravados = 0;
    // One attempt only: gravados is counted inside the body and not reset, so a repeated run would
    // add to the first count.
    const bool ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& t, QString* e) {
        QSqlQuery g(t);
        g.prepare(QStringLiteral("SELECT \"especie\", \"empresaid\", \"raca\", \"sexo\", \"nascimento\", \"aquisicao\", "
                                 "\"maeid\", \"paiid\", \"status\" FROM \"animais\" WHERE \"id\" = ?"));
        g.addBindValue(loteId);
        if (!g.exec()) {
            *e = g.lastError().text();
            return false;
        }
        // The group has to be stored first, or the members would point to a row that does not
        // exist.
        if (!g.next()) {
            *e = QStringLiteral("O grupo de animais não está gravado.");
            return false;
        }
        QVariantMap base;
        // These are copied even when null, unlike the dates below, so refreshing a member hands it
        // the group's value for each of them, its status included.
        for (const char* c : {"especie", "empresaid", "raca", "sexo", "maeid", "paiid", "status"})
            base.insert(QString::fromLatin1(c), g.value(QString::fromLatin1(c)));
        // The group's dates only when it has them: a member keeps its own otherwise.
        for (const char* c : {"nascimento", "aquisicao"})
            if (!g.value(QString::fromLatin1(c)).isNull()) base.insert(QString::fromLatin1(c), g.value(QString::fromLatin1(c)));
        // The kind is not inherited: a member copied as a group would be treated as having members
        // of its own.
        base.insert(QStringLiteral("tipolote"), kAnimalUnico);
        base.insert(QStringLiteral("loteid"), loteId);

        // The members already numbered, read once: a member is found by its code as typed.
        QHash<QString, QString> existentes;
        QSqlQuery m(t);
        m.setForwardOnly(true);
        m.prepare(QStringLiteral("SELECT \"codigo\", \"id\" FROM \"animais\" WHERE \"loteid\" = ?"));
        m.addBindValue(loteId);
        if (!m.exec()) {
            *e = m.lastError().text();
            return false;
        }
        // Should a code be repeated within the group, the first row read is the one refreshed and
        // the others are left alone.
        while (m.next())
            if (!existentes.contains(m.value(0).toString())) existentes.insert(m.value(0).toString(), m.value(1).toString());
        for (int n = inicial; n <= final; ++n) {
            QVariantMap campos = base;
            // Plain decimal text without leading zeros: a range typed as 007 arrives here as 7,
            // and a member stored with code "007" is not recognised as number 7.
            const QString codigo = QString::number(n);
            campos.insert(QStringLiteral("codigo"), codigo);
            // "BOI" with number 7 becomes "BOI 7".
            campos.insert(QStringLiteral("nome"), nome.trimmed() + ' ' + codigo);
            // A code not in the hash yields an empty id, which is the sign to insert.
            const QString id = existentes.value(codigo);
            if (id.isEmpty()) {
                // Only a new row gets an id here; an updated member keeps its own, so links to it
                // still hold.
                campos.insert(QStringLiteral("id"), novoId());
                // An empty answer from inserirLinha means failure. Returning false undoes the
                // members already written in this run.
                if (inserirLinha(t, QStringLiteral("animais"), campos, e).isEmpty()) return false;
            } else if (!atualizarLinha(t, QStringLiteral("animais"), id, campos, e)) {
                return false;
            }
            ++gravados;
        }
        return true;
    }, erro);
    if (!ok) return std::nullopt;
    return gravados;
}
