// Quotes, orders, purchases, stock, order-tab cards and service orders of the legacy database.
#include "core/data/funcaoCarimbo.h"
#include "core/text/codigos/funcaoUUID.h"
#include "sync/migracao/migracaoInterno.h"

namespace migracao {
namespace {

// Maps rows of the legacy tables to column maps for the target. Quotes, orders and purchases all
// become rows of comercios told apart by tipo, and their lines go to comerciositens; stock, cards
// and service orders have tables of their own. Every z function returns at once when its main
// table is absent from the source, then hands copiar a row's ID, a label and a lambda that builds
// the map. Documents must be copied before their lines, because line builders look the document up
// in the target and throw Erro when it is missing. zPEDIDOS alone inserts its lines itself.
// Contexto carries the source, the target, the options and the log through all of them.
QString idDe(const QSqlRecord& l) { return textoCodigo(l.value(QStringLiteral("ID"))); }

// A line is written only under a document that is in the target: a line without its document
// would be a sale nobody can open, counted in no total.
void exigirDocumento(const Contexto& c, const QString& tabela, const QString& id)
{
    // The empty ID is tested first, so the target is not queried for it, and the message shows
    // "(sem ID)" in its place. Throwing from inside a builder lambda means no map is returned for
    // that line.
    if (id.isEmpty() || !c.existeDestino(tabela, id))
        throw Erro("o documento " + (id.isEmpty() ? QStringLiteral("(sem ID)") : id) +
                   " da linha não está no destino; a linha não foi migrada");
}

// Default for the entrega column of a line; zPEDIDOS does not use it and takes the value from
// IPED_STATUS instead.
const QString kEntregue = QStringLiteral("ENTREGUE");

// What every migrated document has unless its mapping says otherwise: no password, table,
// delivery, invoice key or links, one person, no service charge or freight.
QVariantMap documento(QVariantMap proprios)
{
    // Only columns that some document kind can do without belong here. Columns such as tipo, total
    // and status have no default, so every caller of documento must name them itself.
    const QVariantMap base{{"senha", QString()},
                           {"subtipo", 0},
                           {"comanda", 0},
                           {"servico", 0},
                           {"frete", 0},
                           {"entregastatus", 0},
                           {"entregacontatos", QString()},
                           {"entregatipo", 0},
                           {"totalpessoas", 1},
                           {"chavenfe", QString()},
                           {"contratoid", QString()},
                           {"projetoid", QString()},
                           {"entregadorid", QString()}};
    // Fills gaps only, so a value named by the mapping wins. The test is on the key, not the
    // value: a column named with an empty or zero value keeps it. For example, an order with
    // PED_PESSOAS 4 keeps totalpessoas 4, while a quote, which does not name it, gets 1.
    for (auto it = base.cbegin(); it != base.cend(); ++it)
        if (!proprios.contains(it.key())) proprios.insert(it.key(), it.value());
    return proprios;
}

// And every migrated line: a product line, delivered and printed, active, without commission,
// grouping, animal or equipment, and no purchase or sale amounts it does not name.
QVariantMap linhaDocumento(QVariantMap proprios)
{
    // The four amounts default to 0 so that a quote line can name only its sale prices and a
    // purchase line only its costs, while a service order line names both pairs.
    const QVariantMap base{{"tipo", 0},
                           {"entrega", kEntregue},
                           {"impresso", 1},
                           {"comissao", 0},
                           {"agrupamento", QString()},
                           {"animalid", QString()},
                           {"equipamentoid", QString()},
                           {"status", 1},
                           {"compraunitario", 0},
                           {"compratotal", 0},
                           {"vendaunitario", 0},
                           {"vendatotal", 0}};
    // Same rule as in documento: a service order line keeps the commission it names, and a quote
    // line, which names none, gets 0.
    for (auto it = base.cbegin(); it != base.cend(); ++it)
        if (!proprios.contains(it.key())) proprios.insert(it.key(), it.value());
    return proprios;
}

} // namespace

// Works in two passes, all quotes first and then all their lines, since the second pass checks
// each line's quote against the target.
void zORCAMENTOS(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("ORCAMENTOS"))) return;
    const Copia copia{QStringLiteral("ORCAMENTOS"), QStringLiteral("comercios"),
                      QStringLiteral("Erro Insert ORCAMENTOS: ")};
    // The builder lambda captures the row by reference, so it has to run during the copiar call
    // and must not be kept for later. The same holds for every copiar loop below.
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"ORCAMENTOS\"")))
        c.copiar(
            copia, idDe(l), textoCodigo(l.value(QStringLiteral("ORC_CODIGO"))),
            [&]() {
                const QString codigo = textoCodigo(l.value(QStringLiteral("ORC_CODIGO")));
                // Tipo 2 marks a quote within comercios; orders use 0 and purchases 1. The source
                // gives a single date, ORC_DATA, which serves as both opening and closing.
                return documento({{"identificacao", codigo},
                                  {"numero", codigo},
                                  {"pessoaid", texto(l, "ORC_CLIENTEID")},
                                  {"tipo", 2},
                                  {"origem", QStringLiteral("IMPORTACAO")},
                                  {"abertura", dataHora(l, "ORC_DATA")},
                                  {"fechamento", dataHora(l, "ORC_DATA")},
                                  {"subtotal", numero(l, "ORC_SUBTOTAL")},
                                  {"desconto", numero(l, "ORC_DESCONTO")},
                                  {"acrescimo", numero(l, "ORC_ACRESCIMO")},
                                  {"total", numero(l, "ORC_TOTAL")},
                                  {"obs", texto(l, "ORC_OBS")},
                                  {"funcionarioid", texto(l, "ORC_VENDEDORID")},
                                  {"status", 1}});
            },
            true);

    // Tested only after the quotes are copied, so a source without the lines table still gets its
    // quotes migrated.
    if (!detalheExiste(c, QStringLiteral("ORCAMENTOS"), QStringLiteral("ORCAMENTOS_ITENS"))) return;
    const Copia copiaLinha{QStringLiteral("ORCAMENTOS_ITENS"), QStringLiteral("comerciositens"),
                           QStringLiteral("Erro Insert ORCAMENTOS_ITENS: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"ORCAMENTOS_ITENS\"")))
        c.copiar(
            copiaLinha, idDe(l), textoCodigo(l.value(QStringLiteral("ORCI_CODIGO"))),
            [&]() {
                const QString comercio = texto(l, "ORCI_ORCAMENTOID");
                // Runs before the map is built: a line whose ORCI_ORCAMENTOID is empty, or whose
                // quote did not reach the target, ends here with an Erro.
                exigirDocumento(c, QStringLiteral("comercios"), comercio);
                // The employee is the user set in the migration options, not a column of the
                // source line. No purchase amounts are named, so linhaDocumento sets them to 0.
                return linhaDocumento({{"comercioid", comercio},
                                       {"descricao", texto(l, "ORCI_DESCRICAO")},
                                       {"precoid", texto(l, "ORCI_PRECOID")},
                                       {"quantidade", numero(l, "ORCI_QUANTIDADE")},
                                       {"vendaunitario", numero(l, "ORCI_P_VAREJO")},
                                       {"vendatotal", numero(l, "ORCI_P_TOTAL")},
                                       {"funcionarioid", c.opcoes.usuarioId},
                                       {"datainclusao", dataHora(l, "ORCI_TIMECREATE")}});
            },
            true);
}

// Unlike quotes and purchases, lines are read order by order and inserted here rather than through
// copiar. A source line whose IPED_PEDIDO matches no order is therefore never read, and it leaves
// no message.
void zPEDIDOS(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("PEDIDOS"))) return;
    // Asked once before the loop because the answer is needed for each order; without the lines
    // table the orders are still copied.
    const bool comLinhas = detalheExiste(c, QStringLiteral("PEDIDOS"), QStringLiteral("PEDIDOS_ITENS"));
    const Copia copia{QStringLiteral("PEDIDOS"), QStringLiteral("comercios"), QStringLiteral("Erro Insert PEDIDOS: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"PEDIDOS\""))) {
        const QString pedidoId = idDe(l);
        c.copiar(
            copia, pedidoId, textoCodigo(l.value(QStringLiteral("PED_CODIGO"))),
            [&]() {
                // Orders name senha, servico, frete and totalpessoas themselves, overriding the
                // defaults of documento. The obs text is fixed, so no note is carried over from
                // the source row.
                return documento({{"identificacao", textoCodigo(l.value(QStringLiteral("PED_CODIGO")))},
                                  {"numero", texto(l, "PED_NUMERO")},
                                  {"senha", texto(l, "PED_SENHA")},
                                  {"pessoaid", texto(l, "PED_CLIENTEID")},
                                  {"tipo", 0},
                                  {"origem", texto(l, "PED_ORIGEM")},
                                  {"abertura", dataHora(l, "PED_ABERTURA")},
                                  {"fechamento", dataHora(l, "PED_FECHAMENTO")},
                                  {"subtotal", numero(l, "PED_SUBTOTAL")},
                                  {"desconto", numero(l, "PED_DESCONTO")},
                                  {"acrescimo", numero(l, "PED_ACRESCIMO")},
                                  {"servico", numero(l, "PED_SERVICO")},
                                  {"frete", numero(l, "PED_ENTREGA")},
                                  {"total", numero(l, "PED_TOTAL")},
                                  {"status", inteiro(l, "PED_STATUS")},
                                  {"totalpessoas", inteiro(l, "PED_PESSOAS")},
                                  {"obs", QStringLiteral("Pedido importado de do Bravacor 2.0")},
                                  {"funcionarioid", texto(l, "PED_FUNCIONARIOID")}});
            },
            true);
        if (!comLinhas) continue;
        // Must come after copiar, so that an order written a moment ago counts as present. An
        // order already in the target from before counts too, which lets its remaining lines be
        // added on a later run. Asking once per order spares a query per line.
        const bool pedidoNoDestino = !pedidoId.isEmpty() && c.existeDestino(QStringLiteral("comercios"), pedidoId);
        // Lines point to their order by its code, not by its ID, so the query binds PED_CODIGO,
        // while the target row is linked through pedidoId.
        for (const QSqlRecord& i : c.ler(QStringLiteral("SELECT * FROM \"PEDIDOS_ITENS\" WHERE \"IPED_PEDIDO\" = ?"),
                                         {l.value(QStringLiteral("PED_CODIGO"))})) {
            const QString linhaId = idDe(i);
            const QString codigo = textoCodigo(i.value(QStringLiteral("IPED_CODIGO")));
            // The try block covers a single line, so an Erro is logged and the loop goes on with
            // the next line of the same order.
            try {
                if (linhaId.isEmpty()) throw Erro("linha Cod.:#" + codigo + " sem ID na origem");
                // A line already in the target is left as it is and only logged as a warning, so a
                // repeated run neither duplicates nor updates it.
                if (c.existeDestino(QStringLiteral("comerciositens"), linhaId)) {
                    c.log("AVISO: Registro PEDIDOS_ITENS#" + linhaId + " Cod.:#" + codigo + " já existe no destino.");
                    continue;
                }
                // Has to precede the pedidoNoDestino test: that flag is also false for an empty
                // ID, and the more general message would hide the actual cause.
                if (pedidoId.isEmpty()) {
                    c.erro(QStringLiteral("Erro PEDIDOS_ITENS: ComercioID em vazio!"));
                    continue;
                }
                if (!pedidoNoDestino) {
                    c.erro("Erro PEDIDOS_ITENS: o pedido #" + pedidoId + " não está no destino; a linha Cod.:#" +
                           codigo + " não foi migrada.");
                    continue;
                }
                // This map goes straight to inserirLinha, without copiar or linhaDocumento, so it
                // must spell out id, empresaid and every fixed value. A default added to
                // linhaDocumento does not reach order lines unless it is added here as well.
                const QVariantMap v{{"id", linhaId},
                                    {"empresaid", c.empresaDestinoId},
                                    {"comercioid", pedidoId},
                                    {"tipo", 0},
                                    {"descricao", texto(i, "IPED_DESCRICAO")},
                                    {"precoid", texto(i, "IPED_PRECOID")},
                                    {"quantidade", numero(i, "IPED_QUANTIDADE")},
                                    {"compraunitario", numero(i, "IPED_P_COMPRA")},
                                    {"compratotal", numero(i, "IPED_COMPRA_TOTAL")},
                                    {"vendaunitario", numero(i, "IPED_P_VAREJO")},
                                    {"vendatotal", numero(i, "IPED_VENDA_TOTAL")},
                                    {"status", 1},
                                    {"impresso", inteiro(i, "IPED_IMPRESSO")},
                                    {"funcionarioid", texto(i, "IPED_FUNCIONARIOID")},
                                    {"comissao", numero(i, "IPED_COMISSAO")},
                                    {"agrupamento", texto(i, "IPED_AGRUPAMENTO")},
                                    {"animalid", QString()},
                                    {"equipamentoid", QString()},
                                    {"entrega", texto(i, "IPED_STATUS")}};
                QString motivo;
                // An empty return means the insert failed, with the reason in motivo; it is turned
                // into an Erro so that the catch below reports it like a missing ID.
                if (inserirLinha(c.destino, QStringLiteral("comerciositens"), v, &motivo).isEmpty()) throw Erro(motivo);
                // The line has already been written at this point. A missing price ID is reported
                // but does not undo or block the insert.
                if (texto(i, "IPED_PRECOID").isEmpty())
                    c.erro(QStringLiteral("Erro PEDIDOS_ITENS: IPED_PRECOID em vazio!"));
            } catch (const Erro& e) {
                // Receives both the missing ID and the failed insert. The skips above log their
                // own message and use continue, so they do not pass through here.
                c.erro("Erro Insert PEDIDOS_ITENS: " + e.texto());
            }
        }
    }
}

// Same two passes as the quotes: purchases first, then the lines that are checked against them.
void zCOMPRAS(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("COMPRAS"))) return;
    const Copia copia{QStringLiteral("COMPRAS"), QStringLiteral("comercios"), QStringLiteral("Erro Insert COMPRAS: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"COMPRAS\"")))
        c.copiar(
            copia, idDe(l), textoCodigo(l.value(QStringLiteral("COM_CODIGO"))),
            [&]() {
                // Tipo 1 marks a purchase. The supplier's document goes to identificacao and the
                // legacy code to numero, whereas a quote puts its code in both. This is the only
                // mapping that names chavenfe; orders and quotes get it empty from documento.
                return documento({{"identificacao", texto(l, "COM_DOCUMENTO")},
                                  {"numero", textoCodigo(l.value(QStringLiteral("COM_CODIGO")))},
                                  {"pessoaid", texto(l, "COM_FORNECEDORID")},
                                  {"tipo", 1},
                                  {"origem", QStringLiteral("IMPORTACAO")},
                                  {"abertura", dataHora(l, "COM_TIME_CREATE")},
                                  {"fechamento", dataHora(l, "COM_TIME_UPDATE")},
                                  {"subtotal", numero(l, "COM_SUBTOTAL")},
                                  {"desconto", numero(l, "COM_DESCONTO")},
                                  {"acrescimo", numero(l, "COM_ACRESCIMO")},
                                  {"total", numero(l, "COM_TOTAL")},
                                  {"chavenfe", texto(l, "COM_CHAVENFE")},
                                  {"obs", texto(l, "COM_OBS")},
                                  {"funcionarioid", texto(l, "COM_FUNCIONARIO_CREATEID")},
                                  {"status", inteiro(l, "COM_STATUS")}});
            },
            true);

    if (!detalheExiste(c, QStringLiteral("COMPRAS"), QStringLiteral("COMPRAS_ITENS"))) return;
    const Copia copiaLinha{QStringLiteral("COMPRAS_ITENS"), QStringLiteral("comerciositens"),
                           QStringLiteral("Erro Insert COMPRAS_ITENS: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"COMPRAS_ITENS\"")))
        c.copiar(
            copiaLinha, idDe(l), textoCodigo(l.value(QStringLiteral("ICOM_CODIGO"))),
            [&]() {
                const QString comercio = texto(l, "ICOM_COMPRAID");
                exigirDocumento(c, QStringLiteral("comercios"), comercio);
                // Only costs are named, so the sale amounts become 0, the reverse of a quote line.
                // As there, the employee comes from the migration options.
                return linhaDocumento({{"comercioid", comercio},
                                       {"descricao", texto(l, "ICOM_DESCRICAO")},
                                       {"precoid", texto(l, "ICOM_CODPRECOID")},
                                       {"quantidade", numero(l, "ICOM_QUANTIDADE")},
                                       {"compraunitario", numero(l, "ICOM_CUSTO_UNITARIO")},
                                       {"compratotal", numero(l, "ICOM_CUSTO_TOTAL")},
                                       {"funcionarioid", c.opcoes.usuarioId},
                                       {"datainclusao", dataHora(l, "ICOM_TIME_UPDATE")}});
            },
            true);
}

// Each movement is independent and has no parent document, so a single pass is enough. The
// source's textual kind is turned into a numeric operacao, and an unrecognised kind is refused.
void zESTOQUE(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("ESTOQUE"))) return;
    const Copia copia{QStringLiteral("ESTOQUE"), QStringLiteral("estoques"), QStringLiteral("Erro Insert ESTOQUE: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"ESTOQUE\"")))
        c.copiar(
            copia, idDe(l), textoCodigo(l.value(QStringLiteral("EST_CODIGO"))),
            [&]() {
                const QString tipo = texto(l, "EST_TIPO");
                const double qtd = numero(l, "EST_QTD_MOVIMENTADA");
                // The 0 is only a starting value: each branch below either sets 1 or -1 or throws,
                // so no row leaves this builder with operacao 0.
                int operacao = 0;
                double quantidade = qtd;
                // The match is exact, including case. For ENTRADA and SAIDA the direction comes
                // from the kind alone and the quantity is passed on unchanged. CORREÇÃO is
                // compared through fromUtf8 because its accented letters take several bytes in
                // UTF-8, which QLatin1String would read as separate characters.
                if (tipo == QLatin1String("ENTRADA"))
                    operacao = 1;
                else if (tipo == QLatin1String("SAIDA"))
                    operacao = -1;
                else if (tipo == QString::fromUtf8("CORREÇÃO")) {
                    // A correction carries its direction in its sign, which moves to operacao and
                    // leaves the quantity without one: -3 becomes operacao -1 with quantity 3, and
                    // 5 becomes operacao 1 with quantity 5. Zero takes the negative branch, with
                    // no effect on the amount. Both lines test qtd, which stays unmodified, so
                    // their order does not matter.
                    operacao = qtd <= 0 ? -1 : 1;
                    quantidade = qtd <= 0 ? -qtd : qtd;
                } else
                    // A movement of an unknown kind taken as a count would replace the
                    // item's balance with its quantity.
                    throw Erro("tipo de movimento desconhecido \"" + tipo + "\"; o movimento não foi migrado");
                // The target company is written to imovelid here. The value stored is the purchase
                // price from EST_P_COMPRA, not a total for the movement.
                return QVariantMap{{"imovelid", c.empresaDestinoId},
                                   {"precoid", texto(l, "EST_PRECOID")},
                                   {"operacao", operacao},
                                   {"quantidade", quantidade},
                                   {"datahora", dataHora(l, "EST_DATAHORA")},
                                   {"valor", numero(l, "EST_P_COMPRA")},
                                   {"descricao", texto(l, "EST_OBS")},
                                   {"funcionarioid", texto(l, "EST_FUNCIONARIOID")},
                                   {"status", 1}};
            },
            true);
}

// A single pass with no dependence on other tables. The label passed to copiar is the card's name,
// where the other tables pass their code.
void zCOMANDAS(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("COMANDAS"))) return;
    const Copia copia{QStringLiteral("COMANDAS"), QStringLiteral("comandas"), QStringLiteral("Erro Insert COMANDAS: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"COMANDAS\"")))
        c.copiar(
            copia, idDe(l), l.value(QStringLiteral("COM_NOME")).toString(),
            [&]() {
                // The legacy code is kept as the card's numero, read as an integer. Every card
                // arrives with status 1, whatever the source row holds.
                return QVariantMap{{"numero", inteiro(l, "COM_CODIGO")},
                                   {"barras", texto(l, "COM_BARRAS")},
                                   {"nome", texto(l, "COM_NOME")},
                                   {"obs", texto(l, "COM_OBS")},
                                   {"status", 1}};
            },
            true);
}

// Runs three passes: the orders, then the employees' tasks, then the item lines. The orders must
// come first, because both later passes look them up in os.
void zORDENS_SERVICO(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("ORDENS_SERVICO"))) return;
    const Copia copia{QStringLiteral("ORDENS_SERVICO"), QStringLiteral("os"),
                      QStringLiteral("Erro Insert ORDENS_SERVICO: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"ORDENS_SERVICO\"")))
        c.copiar(
            copia, idDe(l), textoCodigo(l.value(QStringLiteral("OS_CODIGO"))),
            [&]() {
                // The order's own ID is reused as vendaid, which is what lets the item lines below
                // set comercioid without a lookup. The purchase, production and consumption links
                // get new IDs each time the builder runs, so they differ between runs. Summary and
                // conclusion are joined by a carriage return, which is present even when one of
                // them is empty.
                return QVariantMap{{"pessoaid", texto(l, "OS_CLIENTEID")},
                                   {"categoria", QStringLiteral("IMPORTADA")},
                                   {"abertura", dataHora(l, "OS_ABERTURA")},
                                   {"fechamento", dataHora(l, "OS_FECHAMENTO")},
                                   {"descricao", texto(l, "OS_RESUMO") + QChar(13) + texto(l, "OS_CONCLUSAO")},
                                   {"compraid", novoId()},
                                   {"vendaid", idDe(l)},
                                   {"producaoid", novoId()},
                                   {"consumoid", novoId()},
                                   {"contratoid", QString()},
                                   {"projetoid", QString()},
                                   {"chamadoid", QString()},
                                   {"status", inteiro(l, "OS_STATUS")}};
            },
            true);

    // A nested block rather than an early return, so that a source without the tasks table still
    // goes on to the item lines.
    if (detalheExiste(c, QStringLiteral("ORDENS_SERVICO"), QStringLiteral("ORDENS_FUNCIONARIOS"))) {
        const Copia copiaTarefa{QStringLiteral("ORDENS_FUNCIONARIOS"), QStringLiteral("tarefas"),
                                QStringLiteral("Erro Insert ORDENS_FUNCIONARIOS: ")};
        // Tasks refer to the order and the employee by code, while the target links by ID, so the
        // subselects translate both. Each must find at most one row, which relies on OS_CODIGO and
        // FUN_CODIGO being unique. A code without a match gives NULL.
        for (const QSqlRecord& l : c.ler(QStringLiteral(
                 "SELECT F.*, (SELECT \"ID\" FROM \"ORDENS_SERVICO\" WHERE \"OS_CODIGO\" = F.\"OSF_OS\") AS OSID, "
                 "(SELECT \"ID\" FROM \"FUNCIONARIOS\" WHERE \"FUN_CODIGO\" = F.\"OSF_FUNCIONARIO\") AS FUNCIONARIOID "
                 "FROM \"ORDENS_FUNCIONARIOS\" F")))
            c.copiar(
                copiaTarefa, idDe(l), textoCodigo(l.value(QStringLiteral("OSF_CODIGO"))),
                [&]() {
                    const QString os = texto(l, "OSID");
                    // An order code with no match in the source ends here, since OSID is then
                    // empty. An unmatched employee is not checked and the task is still built.
                    exigirDocumento(c, QStringLiteral("os"), os);
                    // Start and planned end both take the creation time; only the actual end uses
                    // OSF_UPDATE.
                    return QVariantMap{{"osid", os},
                                       {"responsavelid", texto(l, "FUNCIONARIOID")},
                                       {"inicio", dataHora(l, "OSF_CREATE")},
                                       {"conclusaoprevista", dataHora(l, "OSF_CREATE")},
                                       {"conclusaoefetiva", dataHora(l, "OSF_UPDATE")},
                                       {"descricao", QString()},
                                       {"obs", QString()},
                                       {"status", 1}};
                },
                true);
    }

    if (!detalheExiste(c, QStringLiteral("ORDENS_SERVICO"), QStringLiteral("ORDENS_ITENS"))) return;
    // The lines belong to the order's sale document, whose id is the order's own.
    const Copia copiaLinha{QStringLiteral("ORDENS_ITENS"), QStringLiteral("comerciositens"),
                           QStringLiteral("Erro Insert ORDENS_ITENS: ")};
    // Adds a third translation to those used for tasks: the price code becomes the ID from
    // PRODUTOS_PRECOS. That table and FUNCIONARIOS must exist in the source for the query to run,
    // even though only the lines table is tested above.
    for (const QSqlRecord& l : c.ler(QStringLiteral(
             "SELECT I.*, (SELECT \"ID\" FROM \"ORDENS_SERVICO\" WHERE \"OS_CODIGO\" = I.\"OSI_OS\") AS OSID, "
             "(SELECT \"ID\" FROM \"FUNCIONARIOS\" WHERE \"FUN_CODIGO\" = I.\"OSI_FUNCIONARIO\") AS FUNCIONARIOID, "
             "(SELECT \"ID\" FROM \"PRODUTOS_PRECOS\" WHERE \"PRP_CODIGO\" = I.\"OSI_PRECO\") AS PRECOID "
             "FROM \"ORDENS_ITENS\" I")))
        c.copiar(
            copiaLinha, idDe(l), textoCodigo(l.value(QStringLiteral("OSI_CODIGO"))),
            [&]() {
                const QString os = texto(l, "OSID");
                exigirDocumento(c, QStringLiteral("os"), os);
                // These lines name both cost and sale amounts as well as a commission, so few
                // defaults remain in effect. The employee is the one recorded on the line,
                // translated by the query, not the user from the options as in quotes and
                // purchases.
                return linhaDocumento({{"comercioid", os},
                                       {"descricao", texto(l, "OSI_DESCRICAO")},
                                       {"precoid", texto(l, "PRECOID")},
                                       {"quantidade", numero(l, "OSI_QUANTIDADE")},
                                       {"compraunitario", numero(l, "OSI_P_COMPRA")},
                                       {"compratotal", numero(l, "OSI_COMPRA_TOTAL")},
                                       {"vendaunitario", numero(l, "OSI_P_VAREJO")},
                                       {"vendatotal", numero(l, "OSI_VENDA_TOTAL")},
                                       {"funcionarioid", texto(l, "FUNCIONARIOID")},
                                       {"comissao", numero(l, "OSI_COMISSAO")},
                                       {"datainclusao", dataHora(l, "OSI_DATAHORA")}});
            },
            true);
}

} // namespace migracao
