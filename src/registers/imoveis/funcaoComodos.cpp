/*
 * Builds the room list query, changes the tariff of many rooms at once, keeps the ticket settings
 * of each place and generates numbered rooms. The list query is only assembled here and returned
 * for the caller to run, while the two database writes run inside Transacao and report through its
 * error text. Ticket settings live only in the INI file, keyed by the place's id, and are checked
 * when read, so stale values in the file do no harm to the reader. Generation passes through
 * validarGeracaoComodos first, and its later number conversions depend on that.
 */
#include "registers/imoveis/funcaoComodos.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/records/statusRegistro.h"
#include "registers/imoveis/funcaoImoveis.h"

#include <QSet>
#include <optional>
#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kArquivoImpressoras = QStringLiteral("impressoracupom.ini");
// The place's id ends the section name, so places never share settings. Printer and width share
// this section, and the font has its own in secaoFonte.
QString secaoPadrao(const QString& localId) { return "ImpressoraTermicaPadrao" + localId; }
QString secaoFonte(const QString& localId) { return "ImpressoraTermicaFonte" + localId; }

// The number a code stands for, when it is a number.
std::optional<qint64> numeroDoCodigo(const QString& codigo)
{
    const QString t = codigo.trimmed();
    // A code that soNumeros would change, or an empty one, has no number. gerarComodos then
    // compares it as text only.
    if (t.isEmpty() || soNumeros(t) != t) return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // Digits too long for a qint64 make the conversion fail, and the code counts as having no
    // number instead of a wrong one.
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
}

ConsultaSQL consultaComodos(const FiltroComodos& f)
{
    FiltroSQL filtro;
    // The table also holds areas, so the kind must be part of the filter.
    filtro.igual("l.tipo", kLocalComodo).igual("l.empresaid", f.empresaId);
    if (!f.imovelId.isEmpty()) filtro.igual("l.imovelid", f.imovelId);
    filtro.igual("l.status", f.status);
    if (f.uso == UsoComodo::Entrega) filtro.igual("l.entrega", 1);
    if (f.uso == UsoComodo::Locacao) filtro.igual("l.locacao", 1);
    filtro.contem({"l.codigo", "l.nome", "l.descricao"}, f.texto);
    // Builds one column that turns a 1/0 flag into text; null or another value falls to the blank.
    // The column name is spliced into the SQL, so pass fixed names only: "entrega" gives a column
    // called "entreganome".
    auto simNao = [](const char* coluna) {
        return QStringLiteral("CASE WHEN l.\"%1\" = 1 THEN CAST('Sim' AS VARCHAR(10)) WHEN l.\"%1\" = 0 "
                              "THEN CAST('Não' AS VARCHAR(10)) ELSE CAST(' ' AS VARCHAR(10)) END AS \"%1nome\"")
            .arg(QLatin1String(coluna));
    };
    // The subquery leaves "tarifanome" null when the room has no matching tariff. expressaoEstado
    // goes into the SQL as it is, not as a bound value, so it must come from code and refer to the
    // alias l.
    return filtro.montar(
        "SELECT " + simNao("entrega") + ", " + simNao("locacao") +
            ", CASE WHEN l.\"status\" = 1 THEN CAST('Ativo' AS VARCHAR(10)) WHEN l.\"status\" = 0 "
            "THEN CAST('Inativo' AS VARCHAR(10)) ELSE CAST(' ' AS VARCHAR(10)) END AS \"statusnome\", "
            "(SELECT t.\"nome\" FROM \"ocupacoestarifas\" t WHERE t.\"id\" = l.\"tarifaid\") AS \"tarifanome\", " +
            (f.expressaoEstado.isEmpty() ? QString() : f.expressaoEstado + QStringLiteral(" AS \"statuscomodo\", ")) +
            "l.* FROM \"locais\" l",
        QStringLiteral(" ORDER BY l.\"codigo\", l.\"nome\""));
}

bool alterarTarifaComodos(const QSqlDatabase& db, const QStringList& ids, const QString& tarifaId, QString* erro)
{
    return Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& t, QString* motivo) {
        for (const QString& id : ids) {
            // A room removed meanwhile on another PC is left as it is.
            QString e;
            // A false result with an empty text means that no row was updated, and the loop goes
            // on. Only a false result with a text ends the transaction and undoes the rooms
            // already changed.
            if (!atualizarLinha(t, QStringLiteral("locais"), id, {{"tarifaid", tarifaId}}, &e) && !e.isEmpty()) {
                if (motivo) *motivo = e;
                return false;
            }
        }
        return true;
    }, erro);
}

ImpressoraLocal lerImpressoraLocal(const QString& localId, const QStringList& impressoras)
{
    ImpressoraLocal r;
    const QString secao = secaoPadrao(localId);
    // A missing key and a text that is not an integer both end as -1, which the range check below
    // turns into no printer.
    const int indice = textoINIParaInteger(lerINIString(secao, "PrinterIndex", kArquivoImpressoras, "-1"), -1);
    if (indice >= 0 && indice < impressoras.size()) {
        r.indice = indice;
        r.nome = impressoras[indice];
    }
    // The name is looked up after the position because positions shift when printers are installed
    // or removed. With position 0 and name "CAIXA" stored, the list "Bar", "Caixa" gives index 1.
    // If no printer has the stored name, the result of the position stands.
    const QString nome = lerINIString(secao, "PrinterNome", kArquivoImpressoras, QString()).trimmed().toUpper();
    if (!nome.isEmpty()) {
        for (int i = 0; i < impressoras.size(); ++i)
            if (impressoras[i].trimmed().toUpper() == nome) {
                r.indice = i;
                r.nome = impressoras[i];
                break;
            }
    }
    bool ok = false;
    // Nine digits at most always fit an int (999999999), so a long damaged value cannot overflow
    // the conversion.
    const int colunas =
        soNumeros(lerINIString(secao, "TamanhoColuna", kArquivoImpressoras, QString::number(kColunasImpressaoPadrao)))
            .left(9)
            .toInt(&ok);
    // A stored 15 or 100 is ignored and leaves 42, while 90 is accepted and lowered to 80.
    if (ok && colunas >= kColunasImpressaoMinimo && colunas < 100) r.colunas = qMin(colunas, kColunasImpressaoMaximo);
    return r;
}

// Writes position and name together. For any negative index the name is emptied too; otherwise
// lerImpressoraLocal would find the old printer by its name and bring it back.
bool gravarImpressoraLocal(const QString& localId, int indice, const QString& nome)
{
    // Without an id the section name would be the bare prefix, belonging to no place.
    if (localId.isEmpty()) return false;
    return gravarINIValores(secaoPadrao(localId),
                            {{"PrinterIndex", QString::number(indice < 0 ? -1 : indice)},
                             {"PrinterNome", indice < 0 ? QString() : nome}},
                            kArquivoImpressoras);
}

// The width is stored as given; lerImpressoraLocal applies the limits when it reads.
bool gravarColunasImpressaoLocal(const QString& localId, int colunas)
{
    if (localId.isEmpty()) return false;
    return gravarINIString(secaoPadrao(localId), "TamanhoColuna", QString::number(colunas), kArquivoImpressoras);
}

// Each key falls back to padrao separately, so a section with only some of the keys gives a mix of
// stored and default values.
FonteLocal lerFonteLocal(const QString& localId, const FonteLocal& padrao)
{
    const QString s = secaoFonte(localId);
    FonteLocal f;
    f.nome = lerINIString(s, "Name", kArquivoImpressoras, padrao.nome);
    f.conjunto = lerINIInteger(s, "CharSet", kArquivoImpressoras, padrao.conjunto);
    f.cor = lerINIInteger(s, "Color", kArquivoImpressoras, padrao.cor);
    f.tamanho = lerINIInteger(s, "Size", kArquivoImpressoras, padrao.tamanho);
    f.estilo = lerINIInteger(s, "Style", kArquivoImpressoras, padrao.estilo);
    return f;
}

bool gravarFonteLocal(const QString& localId, const FonteLocal& f)
{
    if (localId.isEmpty()) return false;
    return gravarINIValores(secaoFonte(localId),
                            {{"Name", f.nome},
                             {"CharSet", QString::number(f.conjunto)},
                             {"Color", QString::number(f.cor)},
                             {"Size", QString::number(f.tamanho)},
                             {"Style", QString::number(f.estilo)}},
                            kArquivoImpressoras);
}

QString codigoComodo(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// Stops at the first problem, so the caller gets one field to point at and one message. Empty
// codes are caught before the conversion, which would otherwise report them as invalid numbers.
RecusaGeracao validarGeracaoComodos(const GeracaoComodos& g)
{
    using C = CampoGeracao;
    if (g.empresaId.isEmpty()) return {C::Empresa, QStringLiteral("Escolha uma empresa antes de continuar...")};
    if (g.imovelId.isEmpty()) return {C::Imovel, QStringLiteral("Escolha um imóvel antes de continuar...")};
    const QString ini = g.codigoInicial.trimmed();
    const QString fim = g.codigoFinal.trimmed();
    if (ini.isEmpty()) return {C::CodigoInicial, QStringLiteral("Informe o Código Inicial antes de continuar...")};
    if (fim.isEmpty()) return {C::CodigoFinal, QStringLiteral("Informe o Código Final antes de continuar...")};
    bool okIni = false, okFim = false;
    // toInt also fails on numbers beyond the range of an int, so those get the invalid number
    // message.
    const int a = ini.toInt(&okIni);
    const int b = fim.toInt(&okFim);
    if (!okIni) return {C::CodigoInicial, QStringLiteral("O código inicial não é um número válido.")};
    if (!okFim) return {C::CodigoFinal, QStringLiteral("O código final não é um número válido.")};
    if (a < 0) return {C::CodigoInicial, QStringLiteral("O código inicial não pode ser um número negativo.")};
    if (b < 0) return {C::CodigoFinal, QStringLiteral("O código final não pode ser um número negativo.")};
    if (b < a) return {C::CodigoInicial, QStringLiteral("O código inicial não pode ser mairo que o código final.")};
    // The limit is on the difference, not on the count: 1 to 101 passes and covers 101 codes, 1 to
    // 102 is refused.
    if (qint64(b) - a > kLimiteGeracaoComodos)
        return {C::CodigoInicial,
                QStringLiteral("O limite para inclusão de uma única vez é de 100 Cômodos. A diferença entre o número "
                               "inicial e final está maior que isso!\rCaso seu número de cômodos seja superior a 100. "
                               "Você pode usar essa ferramenta outras vezes.")};
    if (g.nome.trimmed().isEmpty()) return {C::Nome, QStringLiteral("Informe o Nome antes de continuar...")};
    return {};
}

// Collects the codes in use, then walks the range, inserting the free codes and listing the taken
// ones in existentes. Taken codes are no error: the result can be ok with criados at 0.
ResultadoGeracao gerarComodos(const QSqlDatabase& db, const GeracaoComodos& g)
{
    ResultadoGeracao r;
    const RecusaGeracao recusa = validarGeracaoComodos(g);
    if (recusa.recusada()) {
        r.erro = recusa.mensagem;
        return r;
    }
    // The lambda adds to criados and existentes without clearing them first, so it counts
    // correctly only when it runs once. Reset both at its start before raising tentativas.
    r.ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase&, QString* motivo) {
        // Read inside the transaction, so the check and the writes see the same rooms.
        QSqlQuery q(db);
        // Removed rooms are left out, so their codes can be generated again. The company is not
        // part of the check: a code is taken once per property.
        q.prepare("SELECT \"codigo\" FROM \"locais\" WHERE \"tipo\" = ? AND \"imovelid\" = ? AND \"status\" > ?");
        q.addBindValue(kLocalComodo);
        q.addBindValue(g.imovelId);
        q.addBindValue(kStatusExcluido);
        if (!q.exec()) {
            *motivo = q.lastError().text();
            return false;
        }
        // Numbers catch codes that differ only in padding: an existing "7" or "07" blocks "007".
        // Codes created by the loop need not be added to the sets, because n only grows and cannot
        // repeat.
        QSet<qint64> numeros;
        QSet<QString> textos;
        while (q.next()) {
            const QString c = q.value(0).toString();
            if (auto n = numeroDoCodigo(c)) numeros.insert(*n);
            textos.insert(c.trimmed().toUpper());
        }
        const QString nome = g.nome.trimmed();
        const QString descricao = g.descricao.trimmed();
        // Converted without a check because validarGeracaoComodos has already accepted both codes.
        const int fim = g.codigoFinal.trimmed().toInt();
        for (int n = g.codigoInicial.trimmed().toInt(); n <= fim; ++n) {
            const QString codigo = codigoComodo(n);
            if (numeros.contains(n) || textos.contains(codigo)) {
                r.existentes << codigo;
                continue;
            }
            // A missing tariff is stored as null, not as an empty text, and the flags as 1 or 0,
            // the values that consultaComodos filters on.
            QVariantMap campos{{"id", novoId()},
                               {"empresaid", g.empresaId},
                               {"imovelid", g.imovelId},
                               {"nome", g.codigoNoNome ? nome + " " + codigo : nome},
                               {"codigo", codigo},
                               {"largura", g.largura},
                               {"comprimento", g.comprimento},
                               {"altura", g.altura},
                               {"entrega", g.entrega ? 1 : 0},
                               {"locacao", g.locacao ? 1 : 0},
                               {"tipo", kLocalComodo},
                               {"status", kStatusAtivo},
                               {"descricao", descricao},
                               {"tarifaid", g.tarifaId.isEmpty() ? QVariant() : QVariant(g.tarifaId)}};
            // An empty id from inserirLinha means failure; returning false undoes the rooms
            // already inserted in this run.
            if (inserirLinha(db, QStringLiteral("locais"), campos, motivo).isEmpty()) return false;
            ++r.criados;
        }
        return true;
    }, &r.erro);
    // Rooms counted before the failure were undone, so the counts must not reach the caller.
    if (!r.ok) {
        r.criados = 0;
        r.existentes.clear();
    }
    return r;
}
